// Files and paths of the readers: vendor folders matched without regard to case, the listing of
// a data folder, the block-buffered input file of a reader's records, and writing a new file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct stat;

namespace varnak::readers
{

// Vendor folders copied from Windows come in any letter case and with or without a trailing
// separator.
std::string JoinPath(const std::string &folder, const std::string &name);
// The path of the regular file `name` inside `folder`, matched without regard to case (an exact
// match wins); empty when there is none.
std::string FindFileNoCase(const std::string &folder, const std::string &name);
// The folder as the file system takes it: without a trailing separator, "." for the empty text.
std::string FolderPath(const std::string &folder);
// Whether `folder` ends with a path separator ('/' or the Windows '\').
bool EndsWithSeparator(const std::string &folder);

// The names of the regular files (links to regular files included) directly inside `folder`,
// in byte order, so that a listing does not depend on the file system's order; at most `limit`
// names (the rest are left out, and `truncated` says so when given).
std::vector<std::string> ListRegularFiles(const std::string &folder, std::size_t limit,
                                          bool *truncated = nullptr);
// The path of `relative` ("A/AAPL.NDX": folders and then a file) inside `folder`, every part
// matched without regard to case (an exact match wins); empty when there is no regular file.
std::string FindPathNoCase(const std::string &folder, const std::string &relative);
// The folder `name` inside `folder`, matched without regard to case; empty when there is none.
std::string FindFolderNoCase(const std::string &folder, const std::string &name);
// Whether `name` ends with "." and `extension`, without regard to case.
bool HasExtension(const std::string &name, const char *extension);

// Whether `path` is a regular file (or a link to one), and its size in bytes (-1: none).
bool IsRegularFile(const std::string &path);
long long FileSize(const std::string &path);

// The program's own folder with a trailing separator: the host's (VarnakProgramFolder, found
// by name in the host) or else the folder of the running executable.
std::string ProgramFolder();

// A data file opened read-only and read in large blocks through a buffer of its own: a record
// is copied out of the buffer (Read) or looked at in place (Next), with no call into the C
// library per record.
class InputFile
{
  public:
    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Opens a regular file; false when there is none at `path` or it is no regular file.
    bool Open(const std::string &path);
    // Whether the last Open failed because `path` is something other than a regular file (a
    // folder, a device, a FIFO): the reader reports that as a read error, not as a missing file.
    bool NotRegular() const { return notRegular_; }
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Bytes read, fewer than `size` only at the end of the file or on a read error.
    std::size_t Read(void *data, std::size_t size)
    {
        if (std::size_t(end_ - next_) >= size) {
            std::memcpy(data, next_, size);
            next_ += size;
            return size;
        }
        return ReadSlow(static_cast<unsigned char *>(data), size);
    }
    // The next `size` bytes (at most kBlock) in place, valid until the next call on the file;
    // null when fewer are left (at the end of the file or on a read error), and then `*left` is
    // how many there were. Either way the bytes are passed.
    const unsigned char *Next(std::size_t size, std::size_t *left)
    {
        if (std::size_t(end_ - next_) >= size) {
            const unsigned char *record = next_;
            next_ += size;
            return record;
        }
        return NextSlow(size, left);
    }
    // Moves to byte `offset` of the file; false when the file is not open or the move fails.
    bool Seek(long long offset);
    // The file offset of the next byte a Read or Next takes.
    long long Offset() const { return endOffset_ - (end_ - next_); }
    bool Failed() const { return fd_ >= 0 && failed_; }
    // Whether a read met the end of the file, or Size found it, before the size the file had
    // when it was opened: another program cut it (or cut it and is writing it again) while it
    // was read. Kept after Close, until the next Open.
    bool Cut() const { return cut_; }
    // Whether the file was written while it was read, so that the bytes read may be of two
    // files: an updater opens its file with truncation and writes a new history into it, and
    // once it has written past the reader's offset the size tells nothing. The file is looked
    // at after every read (its modification and change times to the nanosecond, its size; and
    // for a file changed in the last moments, when another change could leave its times as
    // they are, the kernel's notices of writes to it), and once more by Close. The read that
    // saw the change is dropped and no read follows it: the data ends with the bytes read
    // before it. With VerifyChanges, a change that left the bytes read as they were (a growth,
    // the same history written again, a cut) is not one. Kept after Close, until the next Open.
    bool Changed() const { return changed_; }
    // The look at the open file when its reading ends: Changed, with any change since the last
    // read seen (the reading is over, so nothing is dropped).
    bool LookAgain() const;
    // From now on the bytes read are fingerprinted (sparsely: a word of every 64 bytes, which
    // costs next to nothing), so that a change can be checked against them: when the file
    // still holds what was read, the reading goes on. For a reading that hands its bars on
    // while it reads, which cannot read the file again from its start once it has.
    void VerifyChanges();
    // The open file's descriptor (-1 when none), for reads of its own beside the buffered ones.
    int Descriptor() const { return fd_; }
    // The open file's size in bytes now (another program may have changed it since it was
    // opened), -1 when none is open.
    long long Size() const;
    // The whole rest of the file, at most `limit` bytes; false on a read error.
    bool ReadAll(std::string &out, std::size_t limit);

    static constexpr std::size_t kBlock = 1 << 16;

  private:
    std::size_t ReadSlow(unsigned char *data, std::size_t size);
    const unsigned char *NextSlow(std::size_t size, std::size_t *left);
    // Moves the unread bytes to the front of the buffer and reads behind them until `size` are
    // there, the file ends or a read fails.
    void Fill(std::size_t size);

    friend class FileTail;
    // Whether the file as `info` shows it (just taken) differs from the file as it was taken
    // last, or the kernel told of a write to it since.
    bool Differs(const struct stat &info) const;
    // A change seen in `info`: whether the bytes read so far are still the file's (only with
    // VerifyChanges); if so the file as it is now is the one read on, else it is Changed.
    bool Survives(const struct stat &info) const;
    void Take(const struct stat &info) const;
    void Fingerprint(long long from, long long to);

    int fd_ = -1;
    std::unique_ptr<unsigned char[]> buffer_;
    unsigned char *next_ = nullptr; // the unread bytes of the buffer: next_ up to end_
    unsigned char *end_ = nullptr;
    long long endOffset_ = 0; // the file offset of end_
    bool failed_ = false;
    bool notRegular_ = false;
    long long openedSize_ = 0; // the file's size when it was opened
    mutable bool cut_ = false;
    mutable bool changed_ = false;
    long long taken_ = 0;        // bytes read since the opening
    mutable bool whole_ = false; // read to its end, unchanged till then
    // The file as it was taken last: its size, its times, its links (a rename over it changes
    // its change time and drops its links, and leaves its bytes as they were).
    mutable long long size_ = 0;
    mutable long long modified_[2] = {}, changedAt_[2] = {};
    mutable unsigned long long links_ = 0;
    int notice_ = -1; // the kernel's notices of writes to a file changed just before its opening
    mutable unsigned long long notices_ = 0;
    // The fingerprints of the bytes read since VerifyChanges: one a read, of its range.
    struct Print {
        long long from, to;
        uint64_t sum;
    };
    std::vector<Print> prints_;
    bool printing_ = false;
    mutable int verifications_ = 0;
};

// The rest of an open file, from the offset its next Read or Next takes to the end the file had
// when the look began, read block by block into a buffer of its own (the file's own reading is
// not moved): a look at every record of a long file before its reading. Read, not mapped: a page
// of a mapping whose file another program has cut since raises SIGBUS when it is touched, a
// private mapping's as well; a read of a file cut, grown or replaced meanwhile gives fewer
// bytes, or others, and nothing worse. A file written since it was opened (its times or size
// moved) ends the look, failed, and the file is Changed.
class FileTail
{
  public:
    // Blocks of whole records of `recordSize` bytes (at least one a block).
    FileTail(const InputFile &file, std::size_t recordSize);
    FileTail(const FileTail &) = delete;
    FileTail &operator=(const FileTail &) = delete;

    // The next block: `*records` whole records (bytes of a last, partial record are left out);
    // null, with `*records` 0, at the end of the file, where it was cut, or on a read error.
    const unsigned char *Next(std::size_t *records);
    // Whether the look ended on a read error rather than at an end of the file.
    bool Failed() const { return failed_; }

    // Large blocks: the look copies the whole rest of the file, and fewer reads copy it faster.
    static constexpr std::size_t kBlock = std::size_t(1) << 20;

  private:
    int fd_ = -1;
    const InputFile *file_ = nullptr;
    std::size_t recordSize_ = 0, blockBytes_ = 0;
    long long at_ = 0, end_ = 0; // the offset of the next block, the end the file had
    bool failed_ = false;
    std::unique_ptr<unsigned char[]> buffer_;
};

// The host's look at each read of a data file (VarnakReaderReads, found by name in the host),
// made before the read: the file's descriptor, the offset and the bytes asked for. The program
// has none; a test takes its turn there to rewrite the file at a moment of its choosing.
void BeforeRead(int fd, long long offset, std::size_t size);
// Its look just after a read (VarnakReaderHasRead): the offset read from and the bytes got. A
// test cuts the file there, between a read and the look at the file's size that follows it, and
// zeroes what the read got beyond the cut, as a read racing a cut copies the page's zeroed tail.
void AfterRead(int fd, long long offset, unsigned char *got, std::size_t size);

// Creates `path` (which must not exist yet) holding exactly `data`; on any failure the partial
// file is removed and false is returned.
bool WriteNewFile(const std::string &path, const std::string &data);

} // namespace varnak::readers
