// The INI layer fed any text as an INI file: it must read without a crash, and a file written
// back must read as the same keys and values, whatever line ends, marks and stray text the
// input holds. A write and an erase must show at once in the lookups.
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{

void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "INI fuzz: %s\n", what);
        std::abort();
    }
}

// Every section name (the nameless one first) with its keys and values as reads give them.
std::vector<std::string> Image(const IniDocument &doc)
{
    std::vector<std::string> out;
    std::vector<std::string> sections = doc.SectionNames();
    sections.insert(sections.begin(), "");
    for (const std::string &section : sections) {
        out.push_back("[" + section + "]");
        for (const std::string &key : doc.KeyNames(section)) {
            std::string value;
            Check(doc.ReadValue(section, key, value), "a listed key does not read");
            out.push_back(key + "=" + value);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    IniDocument doc;
    doc.Parse(text);
    const std::vector<std::string> image = Image(doc);

    const std::string written = doc.Serialize();
    IniDocument reread;
    reread.Parse(written);
    Check(Image(reread) == image, "a file written back reads differently");
    Check(reread.Serialize() == written, "a second write changes the file");

    // A new key goes into the first section of its name, and reads back; an erase removes
    // every section of the name.
    const std::vector<std::string> names = doc.SectionNames();
    const std::string section = names.empty() ? std::string("Fuzz") : names.front();
    const bool existed = doc.FindEntry(section, "FuzzKey") != nullptr;
    doc.WriteValue(section, "FuzzKey", "value");
    std::string value;
    Check(doc.ReadValue(section, "fuzzkey", value) && value == "value", "a written key is lost");
    Check(existed || doc.KeyNames(section).back() == "FuzzKey",
          "a new key is not the last of its section");
    doc.EraseSection(section);
    Check(doc.FindSection(section) == nullptr, "an erased section is still found");
    for (const std::string &name : doc.SectionNames())
        Check(!SameText(name, section), "an erased section is still listed");

    // The whole part of a damaged text is whole: taken again it loses nothing more, and every
    // line of it is a line of the text.
    TextDamage damage, again;
    const std::string whole = WholeText(text, damage);
    Check(WholeText(whole, again) == whole && !again.Any(), "the whole part is damaged");
    // Longer only by the line end a last line used is given (and a blank line before a first
    // line that begins with the bytes of a byte order mark).
    Check(whole.size() <= text.size() + 4, "the whole part is longer than the text");
    Check(damage.Any() || whole == text, "an intact text is changed");
    // Of the whole part every line is a header, a key, a comment or blank: nothing is read as
    // part of the section above.
    IniDocument wholeDoc;
    wholeDoc.Parse(whole);
    for (const std::string &name : wholeDoc.SectionNames())
        if (const IniDocument::Section *s = wholeDoc.FindSection(name))
            for (const IniDocument::Entry &e : s->entries)
                Check(!e.raw || Trim(e.key).starts_with(';'), "a stray line is read");
    // The same text as an item list.
    TextDamage listDamage, listAgain;
    const std::string list = WholeText(text, listDamage, TextKind::ItemList);
    Check(WholeText(list, listAgain, TextKind::ItemList) == list && !listAgain.Any(),
          "the whole part of an item list is damaged");
    Check(listDamage.Any() || list == text, "an intact item list is changed");
    return 0;
}
