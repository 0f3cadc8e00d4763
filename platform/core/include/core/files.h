#pragma once
// The program folder and file names. Names in the program come in Windows form
// ("zarvo\", "Data\Qmaster"); folders copied from Windows come in any letter case, so every
// lookup below matches names without regard to case.
#include "core/error.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The folder of the running executable, with a trailing '/'. Tests point it elsewhere.
std::string ProgramFolder();
void SetProgramFolder(const std::string &folder);

// Backslashes to '/', as a relative path.
std::string WinToPosix(std::string_view name);
// folder + relative name, each existing component matched without regard to case; the
// components that do not exist keep the case given.
std::string ResolvePath(std::string_view folder, std::string_view relativeName);
// ResolvePath(ProgramFolder(), name).
std::string ProgramFile(std::string_view name);
// A path that may name an absolute file in Windows or POSIX form, resolved case-insensitively.
std::string ResolveAnyPath(std::string_view path);

bool FileExists(const std::string &path);
bool DirectoryExists(const std::string &path);
// Whether the file (or the one a link leads to) is protected from writes: one this user may not
// write, or for root, whom the system lets write any file, one whose owner may not write it
// (mode 0444). A file replaced by a rename needs no right to the file itself, only to its
// folder: a write that must respect the protection looks at it first.
bool WriteProtected(const std::string &path);
// Removes the file; false when there is none or it cannot be removed (or it is kept unchanged,
// below).
bool DeleteFile(const std::string &path);

// Why the file a name stands for cannot be read, as a phrase that follows "cannot be read: "
// ("it is a folder"); empty when it can be read, and when nothing stands under the name (no
// file, or a link to nothing: a write makes the file).
std::string UnreadableReason(const std::string &path);
// Moves whatever stands under `path` (a file, a folder, a link) aside to the first free name of
// `path` followed by ".bad", ".bad2", ".bad3" and so on, and returns that name. Throws Exception
// when it cannot (FolderNotWritable when its folder refuses the change).
std::string KeepAside(const std::string &path);
std::string ExtractFilePath(std::string_view path); // with trailing '/'
std::string ExtractFileName(std::string_view path);
std::string IncludeTrailingSlash(std::string_view folder);

// A write refused because the folder takes no new file (read-only, or no right to it): every
// other file of that folder will be refused too. Its message names the file, as any failed
// write's does.
class FolderNotWritable : public Exception
{
  public:
    FolderNotWritable(const std::string &folder, const std::string &path);
    const std::string &Folder() const { return folder_; } // with a trailing '/'

  private:
    std::string folder_;
};

// Replaces the file as a whole: the new content goes to a temporary file beside it, which is
// renamed over the old one only when every byte is written. Throws Exception on failure
// (FolderNotWritable when the folder refuses the new file), and the old file is left as it was.
// A link is followed: the file it leads to is replaced (or made) and the link stays; a link
// into a folder that does not exist is refused, and left as it is.
void AtomicWriteFile(const std::string &path, std::string_view content);
// The same whole-or-nothing replacement for a scratch file that no one needs after a crash:
// the data is not forced to the disk first, which makes a write of it cheap.
void WriteScratchFile(const std::string &path, std::string_view content);
// The bytes of a regular file (or of the one a link leads to). Anything else (a folder, a pipe,
// a device) is refused without waiting for it, and so is a file that cannot be opened: false,
// and `content` is then empty.
bool ReadWholeFile(const std::string &path, std::string &content);

// What the bytes of a text file show of damage: NUL bytes after the text (a crash leaves a
// file so), lines holding a byte that no text holds, lines of an INI file that are neither a
// section header, a key, a comment nor blank (a bit flipped in a header), a last line without
// its line end (a cut).
struct TextDamage {
    size_t nulTail = 0;               // NUL bytes after the text
    std::vector<size_t> foreignLines; // numbers (from 1) of the lines left out for such a byte
    std::vector<size_t> strayLines;   // numbers of the INI lines left out for what they are
    // A section whose header was lost with a damaged line, or may have been: its lines up to
    // the next whole header are left out with it (sectionLines of them in all, blank lines not
    // counted), so that none of its keys is read, or written back, under the section above.
    struct LostSection {
        size_t line = 0;  // the damaged line
        std::string name; // as the damaged header still shows it; empty when it does not
        std::vector<std::string> lines; // the lines left out with it, trimmed
    };
    std::vector<LostSection> sectionsLeftOut;
    size_t sectionLines = 0;
    size_t cutLine = 0;       // the number of a last line without its line end; 0 when none
    bool cutLineUsed = false; // that line is used (it can store no wrong value)
    std::string cutLineText, cutLineSection; // that line, trimmed, and the section it stood in
    size_t wholeLines = 0;                   // lines kept
    bool Any() const
    {
        return nulTail > 0 || !foreignLines.empty() || !strayLines.empty() || cutLine > 0;
    }
    // So damaged that nothing of it is a text: more lines left out for their bytes than kept.
    bool NoText() const;
    // "its last line (line 57) is cut short; it ends in 4096 NUL bytes"
    std::string Describe() const;
};
// What a text file holds: an INI file (sections of keys) or an item list (one item line a line).
enum class TextKind { Ini, ItemList };
// Whether the last line of an item list, which lacks its line end, is a whole item line: it ends
// where a line the program writes for the list's data type ends. `longestBefore` is the length
// of the longest line kept before it. Without one, a line is whole when it ends after all the
// columns of the common item lines: a contract month of five, or no month where no line before
// it holds one.
using ItemLineShape = std::function<bool(std::string_view line, size_t longestBefore)>;
// The part of `text` that is whole: the NUL bytes at its end and every line holding a byte
// below a blank other than a tab (or the end-of-text mark 0x1A) are left out. In an INI file a
// line that is neither a header, a key, a comment nor blank is left out too, and a damaged line
// that was, or may have been, a section header takes the lines after it with it, up to the next
// whole header; only damage inside a key's value too short to hold a line end leaves the lines
// after it in their section. A whole header at the end of a damaged line is kept in its place.
// A last line without its line end is told, and used (with a line end) only where it can store
// no wrong value: an INI header or comment, an item line that ends with its columns; a key's
// line is left out, as a cut value cannot be told from a whole one. The text itself when
// nothing is told.
std::string WholeText(std::string_view text, TextDamage &damage, TextKind kind = TextKind::Ini,
                      const ItemLineShape &itemLine = {});

// What a damaged file costs its user beyond its lines ("the charts of the last session will
// not reopen"), as its reader knows from the damage and the whole part; empty for nothing more.
using DamageCost = std::function<std::string(const TextDamage &damage, std::string_view whole)>;
// Reads a text file the program keeps (an INI file, an item list) as far as it is whole. A file
// that cannot be read, or that holds no text at all, gives false and, in `why`, the reason
// as a phrase that follows "cannot be read: ". A damaged one gives what is whole of it; the
// first time it is met so, the file as found is copied aside (to the first free name of
// KeepAside, with the file's modification time) and the damaged-file reporter is told, by name,
// what was left out, what that costs (`cost`) and where the copy is. A file met at a later start
// as it was copied, unchanged since, is not told again. Where no copy can be made, the file is
// kept unchanged (KeepUnchanged), so that what was left out is never written over.
bool ReadWholeText(const std::string &path, std::string &text, std::string *why = nullptr,
                   TextKind kind = TextKind::Ini, const DamageCost &cost = {},
                   const ItemLineShape &itemLine = {});
// Test hook: forgets the damaged files told so far, as a new start of the program would.
void ForgetToldDamageForTesting();
// For a link that leads, maybe through other links, to a file in a folder that does not exist
// (a drive not mounted at the moment), where no write can make the file: "it is a link to
// <file>, in a folder that does not exist". Empty for anything else.
std::string LinkIntoMissingFolder(const std::string &path);
// Whether something stands under the name that a reader would read: a file, a folder, a pipe,
// a link that leads to something or round in a loop; not a link to nothing, which a write
// turns into its file.
bool SomethingToRead(const std::string &path);
// Where the report of a damaged file goes (a message box in the program); without one it goes
// to standard error.
void SetDamagedFileReporter(std::function<void(const std::string &message)> reporter);

// From now on nothing under `path` is written, replaced, moved or deleted by this process: a
// folder (named with a trailing '/') and everything in it, or one file. The writes are refused
// with Exception, and in a folder with FolderNotWritable, as in a read-only folder. A second
// copy of the program keeps so off the files of the copy that runs on the folder, and the
// program off a file it could not read and could not move aside.
void KeepUnchanged(const std::string &path);
void StopKeepingUnchanged(const std::string &path);
// Whether a write of `path` is refused so.
bool KeptUnchanged(const std::string &path);

// Held while this process works on a folder: a second claim of the same folder, by this process
// or another, is not granted while the first is held. The claim goes with the object (or the
// process).
class FolderClaim
{
  public:
    explicit FolderClaim(const std::string &folder);
    ~FolderClaim();
    FolderClaim(const FolderClaim &) = delete;
    FolderClaim &operator=(const FolderClaim &) = delete;
    // False when another claim holds the folder; true also where the file system keeps no
    // claims (nothing can be told there).
    bool Granted() const { return granted_; }

  private:
    int fd_ = -1;
    bool granted_ = true;
};
// This process's claim of `folder`, held from the first call that is granted until the process
// ends (each main window of one run is the same copy): false while another copy holds it.
bool ClaimFolderForThisProcess(const std::string &folder);

// Test hook: each open of a file for reading asks `fail` with the path as given; a nonzero
// answer fails the open with that error number (EACCES: as for a file without the right to read
// it). An empty function turns it off.
void SetFileOpenFailureForTesting(std::function<int(const std::string &path)> fail);
// Test hook: the next atomic writes fail after `bytes` bytes (negative turns it off).
void SetAtomicWriteFailureForTesting(long long bytes);
// Test hook: called with the path after each atomic write has replaced its file, the moment a
// kill would leave the files as they then are (an empty function turns it off).
void SetAtomicWriteObserverForTesting(std::function<void(const std::string &path)> observer);
// Test hook: atomic writes into the folder (and the folders below it) are refused as by a
// read-only file system, whatever rights the test runs with (an empty name turns it off).
void SetReadOnlyFolderForTesting(const std::string &folder);
