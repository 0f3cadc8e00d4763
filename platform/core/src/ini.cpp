/*
 * Holds INI text as an ordered list of sections, each with an ordered list of entries, so that
 * comment lines and unknown text survive a rewrite. Indexes of upper-cased names point into those
 * lists and must change together with them. Parse fills the document and Serialize turns it back
 * into text. The typed reads and writes of TCustomIniFile go through ForRead or through a
 * BeginWrite and EndWrite pair. TIniFile reloads when the file's stamp changes and saves at each
 * EndWrite, while TMemIniFile loads once in its constructor and saves in UpdateFile.
 */
#include "core/ini.h"

#include "core/error.h"
#include "core/files.h"
#include "core/numfmt.h"
#include "core/text.h"

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace
{
std::string_view TrimLeftView(std::string_view s)
{
    // The cast keeps UTF-8 bytes from 0x80 up from turning negative where char is signed, which
    // would strip them as blanks.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    return s;
}

// Names match without regard to ASCII case: the index holds them in upper case.
std::string Folded(std::string_view name)
{
    return UpperCase(name);
}

// Calls f with each line of text. Files edited on other systems end their lines in CR LF, LF or
// a lone CR, and all three are line ends here.
template <class F> void ForEachLine(std::string_view text, F f)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            f(text.substr(pos));
            return;
        }
        f(text.substr(pos, end - pos));
        // CR LF is skipped as one break: in "a\r\nb" the break is at 1 and the next line starts at
        // 3. Skipping one byte would hand f an extra empty line.
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        pos = end + (crLf ? 2 : 1);
    }
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
} // namespace

// --- IniDocument::Section ----------------------------------------------------------------

const IniDocument::Entry *IniDocument::Section::Find(std::string_view key) const
{
    auto it = keys_.find(Folded(key));
    return it == keys_.end() ? nullptr : &*it->second;
}

void IniDocument::Section::Append(Entry entry)
{
    const bool raw = entry.raw;
    entries.push_back(std::move(entry));
    // Raw lines live only in the list, so lookups and the insertion point for new keys pass over
    // them.
    if (raw)
        return;
    lastKey_ = std::prev(entries.end());
    hasKey_ = true;
    // try_emplace keeps the first of duplicate keys: after a=1 and A=2, Find gives a=1, while
    // lastKey_ already stands at A=2.
    keys_.try_emplace(Folded(lastKey_->key), lastKey_);
}

// Needed after entries are removed, since keys_ and lastKey_ may still point at them. With no key
// left, lastKey_ is not reset, so hasKey_ has to be tested before it is used.
void IniDocument::Section::Reindex()
{
    keys_.clear();
    hasKey_ = false;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->raw)
            continue;
        keys_.try_emplace(Folded(it->key), it);
        lastKey_ = it;
        hasKey_ = true;
    }
}

// --- IniDocument -------------------------------------------------------------------------

IniDocument::Section &IniDocument::AddSection(std::string name)
{
    Section &s = sections_.emplace_back();
    s.name = std::move(name);
    // Sections of the same name share one index slot in the order they were added. Lookups take
    // the first, and EraseSection removes the whole group.
    index_[Folded(s.name)].push_back(std::prev(sections_.end()));
    return s;
}

void IniDocument::Clear()
{
    sections_.clear();
    index_.clear();
}

void IniDocument::Parse(std::string_view text)
{
    Clear();
    // Left in place, the mark would hide a '[' at the start of the first line, and that header
    // would not be recognised.
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    Section *current = nullptr;
    ForEachLine(text, [&](std::string_view line) {
        std::string trimmed = Trim(line);
        if (trimmed.empty())
            return;
        if (trimmed.front() == '[') {
            // Text after the ']' is no key of the section; it stays in the file as it stood.
            const size_t close = trimmed.find(']');
            const bool closed = close != std::string::npos;
            // For "[ab] ;x" close is 3, so two characters from position 1 give "ab" and the tail
            // is " ;x". Without a ']' the name runs to the end of the line, and Serialize adds the
            // bracket.
            current = &AddSection(Trim(trimmed.substr(1, closed ? close - 1 : std::string::npos)));
            current->hasHeader = true;
            if (closed)
                current->headerTail = trimmed.substr(close + 1);
            return;
        }
        if (!current)
            current = &AddSection(""); // lines before the first section
        size_t eq = trimmed.find('=');
        // Comments, lines without '=' and lines with nothing before it become raw entries, whose
        // key field holds the whole line.
        if (trimmed.front() == ';' || eq == std::string::npos || eq == 0) {
            current->Append(Entry{std::string(line), "", true});
            return;
        }
        // The value keeps its text as it stands, so that rewriting the file for another key
        // changes nothing else; readers get it trimmed.
        std::string_view rest = TrimLeftView(line);
        // Only the first '=' splits the line: "a=b=c" gives key "a" and value "b=c". The search
        // cannot fail, because the trimmed line was found to hold one.
        size_t rawEq = rest.find('=');
        current->Append(
            Entry{Trim(rest.substr(0, rawEq)), std::string(rest.substr(rawEq + 1)), false});
    });
}

std::string IniDocument::Serialize() const
{
    std::string out;
    for (const Section &s : sections_) {
        // Only a nameless first section that had no header is written without one. A nameless
        // section further down gets "[]", or its keys would join the section above.
        if (s.hasHeader || !(s.name.empty() && &s == &sections_.front()))
            out += "[" + s.name + "]" + s.headerTail + "\r\n";
        for (const Entry &e : s.entries) {
            if (e.raw)
                out += e.key + "\r\n";
            else
                out += e.key + "=" + e.value + "\r\n";
        }
        // Parse drops blank lines, so this separator does not pile up over repeated saves.
        out += "\r\n";
    }
    // A first line that begins with the bytes of a byte order mark would lose them when read
    // back: a blank line before it keeps them.
    if (out.starts_with(kUtf8Bom))
        out.insert(0, "\r\n");
    return out;
}

const IniDocument::Section *IniDocument::FindSection(std::string_view name) const
{
    auto it = index_.find(Folded(name));
    // front() needs a non-empty slot: AddSection fills each slot it creates, and EraseSection
    // drops the slot with its sections.
    return it == index_.end() ? nullptr : &*it->second.front();
}

IniDocument::Section *IniDocument::FindSection(std::string_view name)
{
    auto it = index_.find(Folded(name));
    return it == index_.end() ? nullptr : &*it->second.front();
}

const IniDocument::Entry *IniDocument::FindEntry(std::string_view section,
                                                 std::string_view key) const
{
    const Section *s = FindSection(section);
    return s ? s->Find(key) : nullptr;
}

bool IniDocument::ReadValue(std::string_view section, std::string_view key,
                            std::string &value) const
{
    const Entry *e = FindEntry(section, key);
    if (!e)
        return false;
    // Only the caller's copy is trimmed and cut to the limit; the stored value stays whole for
    // Serialize. When the key is absent, value is left untouched.
    value = Trim(e->value).substr(0, ini_value::kMaxValueLength);
    return true;
}

void IniDocument::WriteValue(std::string_view section, std::string_view key, std::string_view value)
{
    Section *s = FindSection(section);
    if (!s)
        s = &AddSection(std::string(section));
    if (auto it = s->keys_.find(Folded(key)); it != s->keys_.end()) {
        // Overwriting in place keeps the key's position and its spelling in the file. Of
        // duplicates, only the first changes, the one that reads find.
        it->second->value = std::string(value);
        return;
    }
    // After the last key: trailing comment lines stay after it.
    auto at = s->hasKey_ ? std::next(s->lastKey_) : s->entries.end();
    // With a=1 followed by ";note", a new b lands between them. lastKey_ moves to the new entry,
    // so further keys follow in the order they were written.
    s->lastKey_ = s->entries.insert(at, Entry{std::string(key), std::string(value), false});
    s->hasKey_ = true;
    s->keys_.emplace(Folded(key), s->lastKey_);
}

void IniDocument::EraseSection(std::string_view section)
{
    auto it = index_.find(Folded(section));
    if (it == index_.end())
        return;
    for (auto s : it->second)
        sections_.erase(s);
    // The slot's iterators are dead once the loop has erased their sections, so it has to go too.
    index_.erase(it);
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    Section *s = FindSection(section);
    if (!s)
        return;
    // Removes duplicates as well; taking out only the first would let Reindex bring a later one to
    // light with its old value.
    if (s->entries.remove_if([&](const Entry &e) { return !e.raw && SameText(e.key, key); }))
        s->Reindex();
}

// Nameless sections are left out, and a name that occurs twice is listed twice.
std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> out;
    for (const Section &s : sections_)
        if (!s.name.empty())
            out.push_back(s.name);
    return out;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const
{
    std::vector<std::string> out;
    if (const Section *s = FindSection(section))
        for (const Entry &e : s->entries)
            if (!e.raw)
                out.push_back(e.key);
    return out;
}

namespace ini_value
{
int ToInt(const std::string &text, int fallback)
{
    return StrToIntDef(text, fallback);
}
double ToFloat(const std::string &text, double fallback)
{
    return StrToFloatDef(text, fallback);
}
std::string FromFloat(double value)
{
    return FloatToStr(value);
}
} // namespace ini_value

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view key,
                                       std::string_view fallback)
{
    std::string v;
    // A key that is present but empty yields an empty string, not the fallback.
    if (ForRead().ReadValue(section, key, v))
        return v;
    return std::string(fallback);
}

int TCustomIniFile::ReadInteger(std::string_view section, std::string_view key, int fallback)
{
    std::string v;
    if (!ForRead().ReadValue(section, key, v))
        return fallback;
    return ini_value::ToInt(v, fallback);
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback)
{
    // Any non-zero integer counts as true. The fallback travels as 1 or 0, so it comes back
    // unchanged when the key is absent.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(std::string_view section, std::string_view key, double fallback)
{
    std::string v;
    if (!ForRead().ReadValue(section, key, v))
        return fallback;
    return ini_value::ToFloat(v, fallback);
}

float TCustomIniFile::ReadSingle(std::string_view section, std::string_view key, float fallback)
{
    const double v = ReadFloat(section, key, fallback);
    // Written as a negated <= so that NaN, for which each comparison is false, also takes the
    // fallback. So do infinities and values such as 1e39, too large for a float.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
        return fallback;
    return static_cast<float>(v);
}

void TCustomIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value)
{
    // A value is one line: a line break would split it into a key of its own.
    std::string clean(value);
    for (char &c : clean)
        if (c == '\r' || c == '\n')
            c = ' ';
    // BeginWrite may throw, and then neither the document nor the file has changed.
    BeginWrite().WriteValue(section, key, clean);
    EndWrite();
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TCustomIniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    WriteString(section, key, ini_value::FromFloat(value));
}

bool TCustomIniFile::SectionExists(std::string_view section)
{
    return ForRead().FindSection(section) != nullptr;
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key)
{
    return ForRead().FindEntry(section, key) != nullptr;
}

std::vector<std::string> TCustomIniFile::ReadSection(std::string_view section)
{
    return ForRead().KeyNames(section);
}

std::vector<std::string> TCustomIniFile::ReadSections()
{
    return ForRead().SectionNames();
}

// Values come out as stored, neither trimmed nor cut to the length limit, unlike those from
// ReadString.
std::vector<std::string> TCustomIniFile::ReadSectionValues(std::string_view section)
{
    std::vector<std::string> out;
    if (const auto *s = ForRead().FindSection(section))
        for (const auto &e : s->entries)
            if (!e.raw)
                out.push_back(e.key + "=" + e.value);
    return out;
}

void TCustomIniFile::EraseSection(std::string_view section)
{
    // EndWrite runs even if no such section was found, so a TIniFile is saved either way.
    BeginWrite().EraseSection(section);
    EndWrite();
}

void TCustomIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    BeginWrite().DeleteKey(section, key);
    EndWrite();
}

// --- TIniFile -----------------------------------------------------------------------------

TIniFile::Stamp TIniFile::StampOf(const std::string &path)
{
    struct stat st {
    };
    Stamp s;
    // A file that cannot be queried gives a default Stamp, so its appearing or vanishing shows up
    // as a difference.
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    // A file replaced by renaming another over it usually has a new inode, which shows the change
    // even if size and time agree.
    s.inode = st.st_ino;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

TIniFile::TIniFile(const std::string &fileName) : TCustomIniFile(ResolveAnyPath(fileName)) {}

void TIniFile::Refresh()
{
    // Taken before reading: if the file changes during the read, the stored stamp is the older one
    // and the next Refresh loads again.
    Stamp now = StampOf(FileName());
    if (loaded_ && now == stamp_)
        return;
    doc_.Clear();
    unreadable_.clear();
    std::string text;
    if (SomethingToRead(FileName())) {
        // unreadable_ must not stay empty after a failed read, because BeginWrite takes empty as
        // leave to write. A file with nothing to read just gives an empty document.
        if (ReadWholeText(FileName(), text, &unreadable_))
            doc_.Parse(text);
        else if (unreadable_.empty())
            unreadable_ = "it cannot be read";
    }
    stamp_ = now;
    loaded_ = true;
}

const IniDocument &TIniFile::ForRead()
{
    // A reload clears doc_, so pointers to its sections or entries should not be kept across calls
    // that refresh.
    Refresh();
    return doc_;
}

IniDocument &TIniFile::BeginWrite()
{
    // Picks up changes made on disk since the last access, so that the save that follows carries
    // them along.
    Refresh();
    // An image without the keys of the file it stands for is never written over that file.
    if (!unreadable_.empty())
        throw Exception("Unable to read " + FileName());
    return doc_;
}

const std::string &TIniFile::Unreadable()
{
    Refresh();
    return unreadable_;
}

void TIniFile::EndWrite()
{
    try {
        AtomicWriteFile(FileName(), doc_.Serialize());
    } catch (...) {
        // doc_ now holds an edit that was not saved; clearing the flag makes the next Refresh
        // discard it and reload.
        loaded_ = false; // what is on disk is the truth again
        throw;
    }
    // The save itself changed the stamp; recording the new one spares a reload at the next access.
    stamp_ = StampOf(FileName());
}

// --- TMemIniFile --------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const std::string &fileName) : TCustomIniFile(ResolveAnyPath(fileName))
{
    // The file is read just this once. A failed read leaves the document empty and the reason in
    // unreadable_, which UpdateFile checks.
    std::string text;
    if (SomethingToRead(FileName())) {
        if (ReadWholeText(FileName(), text, &unreadable_))
            doc_.Parse(text);
        else if (unreadable_.empty())
            unreadable_ = "it cannot be read";
    }
}

void TMemIniFile::UpdateFile()
{
    // Saving after a failed load would replace the file's keys with an image that never held them.
    if (!unreadable_.empty())
        throw Exception("Unable to read " + FileName());
    AtomicWriteFile(FileName(), doc_.Serialize());
}
