#include "core/ini.h"

#include "core/error.h"
#include "core/files.h"
#include "core/numfmt.h"
#include "core/text.h"

#include <sys/stat.h>

namespace {
std::string_view TrimLeftView(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    return s;
}

std::string_view StripCr(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}
} // namespace

void IniDocument::Parse(std::string_view text)
{
    sections_.clear();
    size_t pos = 0;
    Section *current = nullptr;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        pos = (nl == std::string_view::npos) ? text.size() + 1 : nl + 1;
        line = StripCr(line);
        std::string trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed.front() == '[') {
            size_t close = trimmed.find(']');
            std::string name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            sections_.push_back(Section{name, {}});
            current = &sections_.back();
            continue;
        }
        if (!current) {
            sections_.push_back(Section{"", {}}); // lines before the first section
            current = &sections_.back();
        }
        size_t eq = trimmed.find('=');
        if (trimmed.front() == ';' || eq == std::string::npos || eq == 0) {
            current->entries.push_back(Entry{std::string(line), "", true});
            continue;
        }
        // The value keeps its text as it stands, so that rewriting the file for another key
        // changes nothing else; readers get it trimmed.
        std::string_view rest = TrimLeftView(line);
        size_t rawEq = rest.find('=');
        current->entries.push_back(Entry{Trim(rest.substr(0, rawEq)), std::string(rest.substr(rawEq + 1)), false});
    }
}

std::string IniDocument::Serialize() const
{
    std::string out;
    for (const Section &s : sections_) {
        if (!(s.name.empty() && &s == &sections_.front()))
            out += "[" + s.name + "]\r\n";
        for (const Entry &e : s.entries) {
            if (e.raw)
                out += e.key + "\r\n";
            else
                out += e.key + "=" + e.value + "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

const IniDocument::Section *IniDocument::FindSection(std::string_view name) const
{
    for (const Section &s : sections_)
        if (SameText(s.name, name))
            return &s;
    return nullptr;
}

IniDocument::Section *IniDocument::FindSection(std::string_view name)
{
    for (Section &s : sections_)
        if (SameText(s.name, name))
            return &s;
    return nullptr;
}

const IniDocument::Entry *IniDocument::FindEntry(std::string_view section, std::string_view key) const
{
    const Section *s = FindSection(section);
    if (!s)
        return nullptr;
    for (const Entry &e : s->entries)
        if (!e.raw && SameText(e.key, key))
            return &e;
    return nullptr;
}

bool IniDocument::ReadValue(std::string_view section, std::string_view key, std::string &value) const
{
    const Entry *e = FindEntry(section, key);
    if (!e)
        return false;
    value = Trim(e->value).substr(0, ini_value::kMaxValueLength);
    return true;
}

void IniDocument::WriteValue(std::string_view section, std::string_view key, std::string_view value)
{
    Section *s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        s = &sections_.back();
    }
    for (Entry &e : s->entries) {
        if (!e.raw && SameText(e.key, key)) {
            e.value = std::string(value);
            return;
        }
    }
    // After the last key: trailing comment lines stay after it.
    auto insertAt = s->entries.end();
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
        if (!it->raw)
            insertAt = it + 1;
    if (insertAt == s->entries.end() || s->entries.empty())
        s->entries.push_back(Entry{std::string(key), std::string(value), false});
    else
        s->entries.insert(insertAt, Entry{std::string(key), std::string(value), false});
}

void IniDocument::EraseSection(std::string_view section)
{
    for (auto it = sections_.begin(); it != sections_.end();) {
        if (SameText(it->name, section))
            it = sections_.erase(it);
        else
            ++it;
    }
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    Section *s = FindSection(section);
    if (!s)
        return;
    std::erase_if(s->entries, [&](const Entry &e) { return !e.raw && SameText(e.key, key); });
}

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

namespace ini_value {
int ToInt(const std::string &text, int fallback) { return StrToIntDef(text, fallback); }
double ToFloat(const std::string &text, double fallback) { return StrToFloatDef(text, fallback); }
std::string FromFloat(double value) { return FloatToStr(value); }
} // namespace ini_value

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view key,
                                       std::string_view fallback)
{
    std::string v;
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
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(std::string_view section, std::string_view key, double fallback)
{
    std::string v;
    if (!ForRead().ReadValue(section, key, v))
        return fallback;
    return ini_value::ToFloat(v, fallback);
}

void TCustomIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value)
{
    // A value is one line: a line break would split it into a key of its own.
    std::string clean(value);
    for (char &c : clean)
        if (c == '\r' || c == '\n')
            c = ' ';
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

std::vector<std::string> TCustomIniFile::ReadSections() { return ForRead().SectionNames(); }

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
    struct stat st {};
    Stamp s;
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.inode = st.st_ino;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

TIniFile::TIniFile(const std::string &fileName) : TCustomIniFile(ResolveAnyPath(fileName)) {}

void TIniFile::Refresh()
{
    Stamp now = StampOf(FileName());
    if (loaded_ && now == stamp_)
        return;
    doc_.Clear();
    std::string text;
    if (now.exists && ReadWholeFile(FileName(), text))
        doc_.Parse(text);
    stamp_ = now;
    loaded_ = true;
}

const IniDocument &TIniFile::ForRead()
{
    Refresh();
    return doc_;
}

IniDocument &TIniFile::BeginWrite()
{
    Refresh();
    return doc_;
}

void TIniFile::EndWrite()
{
    try {
        AtomicWriteFile(FileName(), doc_.Serialize());
    } catch (...) {
        loaded_ = false; // what is on disk is the truth again
        throw;
    }
    stamp_ = StampOf(FileName());
}

// --- TMemIniFile --------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const std::string &fileName) : TCustomIniFile(ResolveAnyPath(fileName))
{
    std::string text;
    if (ReadWholeFile(FileName(), text))
        doc_.Parse(text);
}

void TMemIniFile::UpdateFile() { AtomicWriteFile(FileName(), doc_.Serialize()); }
