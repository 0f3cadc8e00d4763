#pragma once
// INI files with the Windows profile rules: section and key names match without regard to
// case, values are read into a 2048-character buffer, integers are decimal or hexadecimal
// after "0x" or "$", a missing key or a value of the wrong form gives the caller's default.
//
// TIniFile writes every change through to disk at once and always reads what is on disk now,
// so two objects on one file see each other's writes. TMemIniFile keeps the file in memory and
// writes it whole on UpdateFile. Every write replaces the file atomically.
//
// A file is read as far as it is whole (ReadWholeText). One that stands under the name but
// cannot be read (no right to read it, a folder, a pipe, no text) reads as empty and is never
// written over: every write throws Exception "Unable to read <file>" and leaves it as it is.
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The ordered image of one INI file, indexed by section and key name so that a read or a
// write costs the same however many sections the file holds.
class IniDocument
{
  public:
    struct Entry {
        std::string key;
        std::string value;
        bool raw = false; // a comment or a line without '=', kept as it stood
    };
    struct Section {
        std::string name;
        std::string headerTail; // text after the ']' of its header line, written back unchanged
        // Read from a header line. A nameless first section that was not ("key=value" lines
        // before any header) is written back without one; a "[]" header is kept.
        bool hasHeader = false;
        std::list<Entry> entries;

        Section() = default;
        Section(const Section &) = delete; // the index points into its own entries
        Section &operator=(const Section &) = delete;
        const Entry *Find(std::string_view key) const;

      private:
        friend class IniDocument;
        void Append(Entry entry);
        void Reindex();
        // The first entry of each key name (upper case), and the last key line, after which a
        // new key goes.
        std::unordered_map<std::string, std::list<Entry>::iterator> keys_;
        std::list<Entry>::iterator lastKey_;
        bool hasKey_ = false;
    };

    IniDocument() = default;
    IniDocument(const IniDocument &) = delete;
    IniDocument &operator=(const IniDocument &) = delete;

    // Lines may end in CR LF, LF or CR alone; a UTF-8 byte order mark at the start is skipped.
    void Parse(std::string_view text);
    std::string Serialize() const;

    const Section *FindSection(std::string_view name) const;
    Section *FindSection(std::string_view name);
    const Entry *FindEntry(std::string_view section, std::string_view key) const;
    bool ReadValue(std::string_view section, std::string_view key, std::string &value) const;
    // Replaces the value in its line, or adds the key after the last key of its section, or
    // adds the section after all others.
    void WriteValue(std::string_view section, std::string_view key, std::string_view value);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;
    void Clear();

  private:
    Section &AddSection(std::string name);
    std::list<Section> sections_;
    // Every section of each name (upper case) in file order: the first one answers, an erase
    // removes them all.
    std::unordered_map<std::string, std::vector<std::list<Section>::iterator>> index_;
};

// Value encodings shared by both INI classes.
namespace ini_value
{
constexpr size_t kMaxValueLength = 2047; // what a 2048-character buffer holds
int ToInt(const std::string &text, int fallback);
double ToFloat(const std::string &text, double fallback);
std::string FromFloat(double value); // the general 15-digit form
} // namespace ini_value

class TCustomIniFile
{
  public:
    explicit TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile &) = delete;
    TCustomIniFile &operator=(const TCustomIniFile &) = delete;

    const std::string &FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback);
    int ReadInteger(std::string_view section, std::string_view key, int fallback);
    bool ReadBool(std::string_view section, std::string_view key, bool fallback);
    double ReadFloat(std::string_view section, std::string_view key, double fallback);
    // A value kept in single precision: one that a float cannot hold (1e39) gives the default
    // too, as a malformed one does.
    float ReadSingle(std::string_view section, std::string_view key, float fallback);
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteFloat(std::string_view section, std::string_view key, double value);

    bool SectionExists(std::string_view section);
    bool ValueExists(std::string_view section, std::string_view key);
    std::vector<std::string> ReadSection(std::string_view section); // key names
    std::vector<std::string> ReadSections();
    // "key=value" lines of a section.
    std::vector<std::string> ReadSectionValues(std::string_view section);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);
    virtual void UpdateFile() = 0;

  protected:
    virtual const IniDocument &ForRead() = 0;
    virtual IniDocument &BeginWrite() = 0;
    virtual void EndWrite() = 0;

  private:
    std::string fileName_;
};

class TIniFile : public TCustomIniFile
{
  public:
    // The name is resolved in its folder without regard to case.
    explicit TIniFile(const std::string &fileName);
    void UpdateFile() override {}
    // Why the file cannot be read, as UnreadableReason says it; empty when it can be, or when
    // there is none.
    const std::string &Unreadable();

  protected:
    const IniDocument &ForRead() override;
    IniDocument &BeginWrite() override;
    void EndWrite() override;

  private:
    void Refresh();
    IniDocument doc_;
    std::string unreadable_;
    struct Stamp {
        bool exists = false;
        unsigned long long inode = 0, size = 0;
        long long mtimeNs = 0;
        bool operator==(const Stamp &) const = default;
    } stamp_;
    bool loaded_ = false;
    static Stamp StampOf(const std::string &path);
};

class TMemIniFile : public TCustomIniFile
{
  public:
    explicit TMemIniFile(const std::string &fileName);
    // Writes the whole image to the file; throws Exception when it cannot, and the file then
    // keeps its old content.
    void UpdateFile() override;
    const IniDocument &Document() const { return doc_; }
    // Why the file could not be read; empty when it could be, or when there was none.
    const std::string &Unreadable() const { return unreadable_; }

  protected:
    const IniDocument &ForRead() override { return doc_; }
    IniDocument &BeginWrite() override { return doc_; }
    void EndWrite() override {}

  private:
    IniDocument doc_;
    std::string unreadable_;
};
