// A long vendor file of every reader family (and an ASCII file written newest first, which its
// reader reads from the end back) rewritten while its real plug-in reads it, as a data updater
// rewrites a file: cut to nothing, to half and at a page border, replaced by a rename,
// grown in place, and written anew (cut to nothing, then written again). Each rewrite is made
// at moments spread over the reading, from its first read of the file to its last: the look at
// a long per-symbol file's date order, the reading itself and the read that meets the end. No
// signal ends the test program; the bars read are the file's first bars, as many as could be
// read; a cut that cost bars is told once, in the reader's one message of the opening (unless
// the reader saw the change before it handed on a bar and read the file again, as it now is),
// and a rename or a growth costs no bar and tells nothing. Another thread cutting the file at
// spread times after the opening gives the same. Another history written into the file gives
// one file's bars, never the start of one history and the end of the other.
#include "date_order_cases.h"
#include "reader_common.h"
#include "reader_families.h"
#include "reader_fixture.h"
#include "tests/support/file_rewrites.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace readers_test;
using namespace varnak::vendorfiles;
using rewrites::IsCut;
using rewrites::Kind;
using rewrites::kKinds;
using ::testing::HasSubstr;

namespace
{
std::string g_programFolder;

// A rewrite armed for one file: made just before the file's read number `at` (its reads counted
// over the look and the reading alike, from 1), given the offset that read starts at.
struct Armed {
    dev_t device = 0;
    ino_t inode = 0;
    int reads = 0;
    int at = 0; // 0: none, the reads only counted
    std::function<void(long long offset)> rewrite;
    // Or a cut made just after that read, given the offset it started at and the bytes it got.
    bool afterTheRead = false;
    std::function<void(long long offset, unsigned char *got, std::size_t size)> cut;

    void Arm(const std::string &path, int read, std::function<void(long long)> what)
    {
        ArmAt(path, read);
        rewrite = std::move(what);
    }
    void ArmCutAfter(const std::string &path, int read,
                     std::function<void(long long, unsigned char *, std::size_t)> what)
    {
        ArmAt(path, read);
        afterTheRead = true;
        cut = std::move(what);
    }
    void ArmAt(const std::string &path, int read)
    {
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        device = info.st_dev;
        inode = info.st_ino;
        reads = 0;
        at = read;
        afterTheRead = false;
        rewrite = nullptr;
        cut = nullptr;
    }
    void Disarm()
    {
        inode = 0;
        at = 0;
        rewrite = nullptr;
        cut = nullptr;
    }
    bool Of(int fd) const
    {
        struct stat info;
        return inode != 0 && ::fstat(fd, &info) == 0 && info.st_ino == inode &&
               info.st_dev == device;
    }
};
Armed g_armed;
} // namespace

// The name tables of rdflink and rdkrlst lie in the program folder.
extern "C" const char *VarnakProgramFolder()
{
    return g_programFolder.c_str();
}

// The host's look at each read of a data file, made before the read (readers/common).
extern "C" void VarnakReaderReads(int fd, long long offset, std::size_t)
{
    if (g_armed.Of(fd) && ++g_armed.reads == g_armed.at && g_armed.rewrite) {
        g_armed.rewrite(offset);
    }
}

// Its look just after a read, before the reader looks at the file's size again.
extern "C" void VarnakReaderHasRead(int fd, long long offset, unsigned char *got, std::size_t size)
{
    if (g_armed.Of(fd) && g_armed.reads == g_armed.at && g_armed.afterTheRead && g_armed.cut) {
        const auto cut = std::move(g_armed.cut);
        g_armed.cut = nullptr;
        cut(offset, got, size);
    }
}

namespace
{
namespace fs = std::filesystem;

constexpr int kDays = 25000;     // daily bars from 1983-01-03 (to 2051; AIQ: 2078)
constexpr int kMinutes = 300000; // one-minute bars: more than the hold keeps reserved
constexpr int kMore = 1000;      // the bars a growth adds

// A family of the test: a reader and how it writes a folder of `moments`.
struct Family {
    std::string what;
    const char *reader;
    bool intraday = false;
    bool text = false; // a line cut inside may still be a bar, its last field cut short
    // Newest bar first: read from its end back, oldest bar first. Such a file grows at its
    // start, so it is not grown here; and a cut takes its newest bars, which a reading from its
    // end takes last.
    bool backward = false;
    std::function<std::string(const TempFolder &data, const TempFolder &program,
                              const std::vector<Moment> &moments)>
        make;
    std::function<void(Reader &)> setUp = nullptr;
};

// AIQ files carry no dates: a bar's date is its trading day counted from the header's start day.
std::string AiqFolder(const TempFolder &d, const std::vector<Moment> &moments)
{
    AiqHeader h;
    h.name = "Crude Oil";
    h.priceType = 'I';
    h.startDay = uint16_t(DayNumber(1983, 1, 3, 1980));
    std::vector<AiqBar> bars;
    for (std::size_t k = 0; k < moments.size(); ++k) {
        const double c = CloseOf(k);
        bars.push_back({c, c + 1, c - 1, c, 1, 0});
    }
    WriteFile(d / "CL.DTA", AiqFile(h, bars));
    return d / "CL.DTA";
}

std::vector<Family> Families()
{
    std::vector<Family> families;
    const char *names[] = {"rdqmast DTA", "rdqmast DT2", "rdmaster", "rdmsexp",     "rdflink",
                           "rdplain",     "rdkrlst",     "rdndx",    "rdsymf daily"};
    std::size_t n = 0;
    for (const OrderReader &o : kOrderReaders) {
        Family f;
        f.what = names[n++];
        f.reader = o.reader;
        f.text = std::string(o.reader) == "rdplain";
        const auto make = o.make;
        f.make = [make](const TempFolder &d, const TempFolder &p, const std::vector<Moment> &m) {
            return make(d, p, m, false);
        };
        if (o.setUp) {
            const auto setUp = o.setUp;
            f.setUp = [setUp](Reader &r) { setUp(r, false); };
        }
        families.push_back(f);
        if (f.text) {
            Family back = f;
            back.what = "rdplain newest first";
            back.backward = true;
            back.make = [make](const TempFolder &d, const TempFolder &p,
                               const std::vector<Moment> &m) {
                return make(d, p, std::vector<Moment>(m.rbegin(), m.rend()), false);
            };
            families.push_back(back);
        }
        if (std::string(o.reader) == "rdsymf") {
            Family minutes = f;
            minutes.what = "rdsymf one-minute";
            minutes.intraday = true;
            minutes.make = [make](const TempFolder &d, const TempFolder &p,
                                  const std::vector<Moment> &m) { return make(d, p, m, true); };
            families.push_back(minutes);
        }
    }
    Family aiq;
    aiq.what = aiq.reader = "rddta";
    aiq.make = [](const TempFolder &d, const TempFolder &, const std::vector<Moment> &m) {
        return AiqFolder(d, m);
    };
    families.push_back(aiq);
    return families;
}

// The family's bars: kDays days from 1983-01-03 (AIQ: trading days, which its reader makes of
// them), or kMinutes minutes from 1985-01-01 00:00; `more` after them.
std::vector<Moment> MomentsOf(const Family &f, int more = 0)
{
    std::vector<Moment> moments;
    if (f.intraday) {
        const int64_t first = varnak::readers::DaysFromCivil(1985, 1, 1);
        for (int k = 0; k < kMinutes + more; ++k) {
            moments.push_back(
                {varnak::readers::CivilFromDays(first + k / 1440), k % 1440 / 60 * 100 + k % 60});
        }
    } else {
        const int64_t first = varnak::readers::DaysFromCivil(1983, 1, 3);
        for (int k = 0; k < kDays + more; ++k) {
            moments.push_back({varnak::readers::CivilFromDays(first + k), 0});
        }
    }
    return moments;
}

std::string Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Truncate(const std::string &path, long long size)
{
    ASSERT_EQ(::truncate(path.c_str(), off_t(size)), 0) << path;
}

// The bars of one opening, with its messages.
struct Reading {
    bool listed = false; // the listing of the folder holds the item
    std::vector<ReaderBar> bars;
    std::vector<std::string> messages;
};

// The folder listed, then its item's bars read: `arm` is called between the two, so that the
// reads a rewrite is armed for are those of the opening.
Reading Read(Reader &r, const Family &f, const TempFolder &data,
             const std::function<void()> &arm = nullptr)
{
    if (f.setUp) {
        f.setUp(r);
    }
    Reading out;
    out.listed = r.ReadMaster(data.Str().c_str(), CollectReport) == 1;
    Messages().clear();
    if (!out.listed) {
        return out;
    }
    if (arm) {
        arm();
    }
    out.bars = r.ReadBars(data.Str(), 0);
    out.messages = Messages();
    Messages().clear();
    return out;
}

// Bars [0, n) of `bars` as `whole` has them.
::testing::AssertionResult FirstBarsOf(const std::vector<ReaderBar> &bars,
                                       const std::vector<ReaderBar> &whole, std::size_t n)
{
    if (n > bars.size() || n > whole.size()) {
        return ::testing::AssertionFailure()
               << n << " bars of " << bars.size() << " and " << whole.size();
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (std::memcmp(&bars[k], &whole[k], sizeof(ReaderBar)) != 0) {
            return ::testing::AssertionFailure()
                   << "bar " << k << " is " << bars[k].date << " " << bars[k].time << " "
                   << bars[k].close << ", not " << whole[k].date << " " << whole[k].time << " "
                   << whole[k].close;
        }
    }
    return ::testing::AssertionSuccess();
}

// Bars [0, n) of `bars` as `whole` has them from its bar `from` on.
::testing::AssertionResult BarsOf(const std::vector<ReaderBar> &bars,
                                  const std::vector<ReaderBar> &whole, std::size_t from,
                                  std::size_t n)
{
    if (from > whole.size()) {
        return ::testing::AssertionFailure() << "from bar " << from << " of " << whole.size();
    }
    return FirstBarsOf(
        bars, std::vector<ReaderBar>(whole.begin() + std::ptrdiff_t(from), whole.end()), n);
}

// What a reading of the file as rewritten may give: the first bars of the grown file (the
// original's bars are its first ones), all of them but for the last bar of a text file whose
// last line was cut inside, which the damage then tells; at most one message, naming the file.
// A file read from its end back gives bars in a row of the file's, from the oldest left on:
// the first one read, its last line, may be the one cut inside.
void ExpectFirstBarsAndOneMessageAtMost(const Family &f, const Reading &got,
                                        const std::vector<ReaderBar> &grown,
                                        const std::string &path)
{
    const bool mayBeCut = f.text && !got.messages.empty() && !got.bars.empty();
    if (f.backward) {
        const std::size_t skip = mayBeCut ? 1 : 0;
        std::size_t from = 0;
        if (got.bars.size() > skip) {
            while (from < grown.size() && grown[from].date != got.bars[skip].date) {
                ++from;
            }
        }
        const std::vector<ReaderBar> rest(got.bars.begin() + std::ptrdiff_t(skip), got.bars.end());
        EXPECT_TRUE(BarsOf(rest, grown, from, rest.size()));
    } else {
        EXPECT_TRUE(FirstBarsOf(got.bars, grown, got.bars.size() - (mayBeCut ? 1 : 0)));
    }
    EXPECT_LE(got.messages.size(), 1u);
    for (const std::string &m : got.messages) {
        EXPECT_TRUE(m.size() > path.size() &&
                    m.compare(m.size() - path.size() - 1, std::string::npos, "\n" + path) == 0)
            << m;
    }
}

// A cut that cost bars is told, once, as the cut (or, by a reading whose file changed under it,
// as a rewrite); one that cost none tells nothing. Or the reading saw the change before it
// handed on a bar and read the file again from its start: it gives the file as it is now, at
// least the bars a reading of it now (`now`) gives, and tells no more than the file's own damage.
void ExpectACutToldWhenItCostBars(const Family &f, const Reading &got, std::size_t whole,
                                  const Reading &now)
{
    if (got.bars.size() < whole) {
        const auto tellsTheChange = [](const std::string &m) {
            return m.find("the file got shorter while it was read") != std::string::npos ||
                   m.find("the file was rewritten while it was read") != std::string::npos;
        };
        if (std::none_of(got.messages.begin(), got.messages.end(), tellsTheChange)) {
            EXPECT_LE(got.messages.size(), 1u);
            if (!f.backward) {
                EXPECT_GE(got.bars.size() + (f.text ? 1 : 0), now.bars.size())
                    << got.bars.size() << " of " << whole << " bars";
            }
            return;
        }
        ASSERT_EQ(got.messages.size(), 1u) << got.bars.size() << " of " << whole << " bars";
        EXPECT_THAT(got.messages[0], ::testing::StartsWith("Damaged data: "));
    } else {
        EXPECT_EQ(got.bars.size(), whole);
        EXPECT_THAT(got.messages, ::testing::IsEmpty());
    }
}

struct FamilyFiles {
    TempFolder data, program, scratch;
    std::string path;            // the data file
    std::string original, grown; // its bytes, and those of the file with kMore bars more
    std::vector<ReaderBar> bars, grownBars;
};

// Writes the family's folder and reads it whole, and the grown file in a folder of its own.
void Prepare(Reader &r, const Family &f, FamilyFiles &files)
{
    g_programFolder = files.program.Str() + "/";
    {
        TempFolder other;
        const std::string grownPath =
            f.make(other, files.program, MomentsOf(f, f.backward ? 0 : kMore));
        files.grown = Bytes(grownPath);
        const Reading grown = Read(r, f, other);
        EXPECT_TRUE(grown.listed);
        EXPECT_THAT(grown.messages, ::testing::IsEmpty());
        files.grownBars = grown.bars;
    }
    files.path = f.make(files.data, files.program, MomentsOf(f));
    files.original = Bytes(files.path);
    const Reading whole = Read(r, f, files.data);
    EXPECT_TRUE(whole.listed);
    EXPECT_THAT(whole.messages, ::testing::IsEmpty());
    files.bars = whole.bars;
    ASSERT_EQ(files.bars.size(), std::size_t(f.intraday ? kMinutes : kDays));
    ASSERT_EQ(files.grownBars.size(), files.bars.size() + (f.backward ? 0 : kMore));
    ASSERT_TRUE(FirstBarsOf(files.bars, files.grownBars, files.bars.size()));
    ASSERT_EQ(files.grown.compare(0, files.original.size(), files.original), 0);
}

// The reads of a whole opening of the family's file, over which the moments of a rewrite are
// spread from the first to the last.
int ReadsOfAnOpening(Reader &r, const Family &f, const FamilyFiles &files)
{
    Read(r, f, files.data, [&] { g_armed.Arm(files.path, 0, nullptr); });
    const int reads = g_armed.reads;
    g_armed.Disarm();
    return reads;
}

// `test` over each family's file, read whole first; a fatal failure ends the families.
void ForEachFamily(const std::function<void(const Family &, Reader &, FamilyFiles &)> &test)
{
    for (const Family &f : Families()) {
        SCOPED_TRACE(f.what);
        Reader r(f.reader);
        FamilyFiles files;
        Prepare(r, f, files);
        if (!::testing::Test::HasFatalFailure()) {
            test(f, r, files);
        }
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

} // namespace

TEST(RewrittenFiles, ARewriteAtAnyMomentOfTheReadingCostsAtMostTheBarsAfterItAndIsToldOnce)
{
    ForEachFamily([&](const Family &f, Reader &r, FamilyFiles &files) {
        const int reads = ReadsOfAnOpening(r, f, files);
        ASSERT_GE(reads, 4) << "too short a file to rewrite at spread moments";
        std::set<int> moments = {1, 2, reads / 4, reads / 2, 3 * reads / 4, reads - 1, reads};
        const long long size = (long long)files.original.size();
        for (const int at : moments) {
            for (const auto &[kind, name] : kKinds) {
                SCOPED_TRACE(std::string(name) + " before read " + std::to_string(at) + " of " +
                             std::to_string(reads));
                WriteFile(files.path, files.original);
                const std::string path = files.path;
                // Larger than the file opened: a reader that took the size of the file under
                // the name would read past the end of its own.
                const rewrites::File file{path, size, files.grown,
                                          files.grown +
                                              std::string(std::size_t(3 * rewrites::kPage), '\n'),
                                          files.scratch / "new"};
                const auto rewrite = [file, kind = kind](long long offset) {
                    file.Rewrite(kind, offset);
                };
                const Reading got = Read(r, f, files.data, [&] { g_armed.Arm(path, at, rewrite); });
                EXPECT_TRUE(got.listed);
                const bool made = g_armed.reads >= at;
                g_armed.Disarm();
                EXPECT_TRUE(made) << "the reading made " << g_armed.reads << " reads";
                ExpectFirstBarsAndOneMessageAtMost(f, got, files.grownBars, path);
                if (IsCut(kind)) {
                    // At least the bars a reading of the file as it was cut gives (a file cut
                    // to nothing may not even be listed), when the cut leaves the bars read
                    // first.
                    const Reading after = Read(r, f, files.data);
                    ExpectACutToldWhenItCostBars(f, got, files.bars.size(), after);
                    if (!f.backward) {
                        EXPECT_GE(got.bars.size() + (f.text ? 1 : 0), after.bars.size());
                    }
                } else if (kind == Kind::ReplacedByRename) {
                    // The reader goes on in the file it opened, whole.
                    EXPECT_EQ(got.bars.size(), files.bars.size());
                    EXPECT_THAT(got.messages, ::testing::IsEmpty());
                } else if (kind == Kind::Grown) {
                    EXPECT_GE(got.bars.size(), files.bars.size());
                    EXPECT_THAT(got.messages, ::testing::IsEmpty());
                }
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    });
}

// A second thread cuts the file (to nothing, or to half) at spread times after the opening, as
// another program does, while the plug-in reads it.
TEST(RewrittenFiles, AFileCutByAnotherThreadWhileItIsReadCostsOnlyTheBarsAfterTheCut)
{
    using namespace std::chrono;
    const microseconds delays[] = {0us, 20us, 100us, 300us, 1ms, 3ms, 10ms, 30ms};
    ForEachFamily([&](const Family &f, Reader &r, FamilyFiles &files) {
        for (const bool toHalf : {false, true}) {
            for (const microseconds delay : delays) {
                SCOPED_TRACE((toHalf ? "to half " : "to nothing ") + std::to_string(delay.count()) +
                             " us after the opening starts");
                WriteFile(files.path, files.original);
                std::atomic<bool> go{false};
                const long long size = (long long)files.original.size();
                std::thread cutter([&] {
                    while (!go.load()) {
                        std::this_thread::yield();
                    }
                    std::this_thread::sleep_for(delay);
                    ::truncate(files.path.c_str(), toHalf ? size / 2 : 0);
                });
                if (f.setUp) {
                    f.setUp(r);
                }
                ASSERT_EQ(r.ReadMaster(files.data.Str().c_str(), CollectReport), 1);
                Messages().clear();
                // The cut comes after the opening: a file cut before it is only shorter.
                Reading got;
                const bool opened = r.OpenComm(files.data.Str().c_str(), 0) == 1;
                go = true;
                if (opened) {
                    ReaderBar bar;
                    while (r.ReadComm(&bar) == 1) {
                        got.bars.push_back(bar);
                    }
                    r.CloseComm();
                }
                cutter.join();
                ASSERT_TRUE(opened);
                got.messages = Messages();
                Messages().clear();
                ExpectFirstBarsAndOneMessageAtMost(f, got, files.grownBars, files.path);
                ExpectACutToldWhenItCostBars(f, got, files.bars.size(), Read(r, f, files.data));
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    });
}

// A cut made between a read and the reader's next look at the file, where another program's cut
// can land; the read got the bytes beyond the new end as zeroes, as a read racing the cut copies
// the zeroed tail of the file's last page. Those zeroes are no bars: the reading gives the
// file's first bars, at least those of the file as cut, and tells the cut when it cost bars.
TEST(RewrittenFiles, ACutJustAfterAReadKeepsNothingOfWhatTheReadGotBeyondTheNewEnd)
{
    ForEachFamily([&](const Family &f, Reader &r, FamilyFiles &files) {
        const int reads = ReadsOfAnOpening(r, f, files);
        ASSERT_GE(reads, 4) << "too short a file to cut at spread moments";
        const std::set<int> moments = {1, 2, reads / 3, 2 * reads / 3, reads - 1, reads};
        const std::pair<const char *, std::function<long long(long long, std::size_t)>> cuts[] = {
            // Inside a record (none is as short as 3 bytes), as a cut at any byte falls.
            {"inside the bytes it got",
             [](long long offset, std::size_t size) {
                 return offset + std::min((long long)size, (long long)size / 2 + 3);
             }},
            {"where it started", [](long long offset, std::size_t) { return offset; }},
            {"to nothing", [](long long, std::size_t) { return 0LL; }},
        };
        for (const int at : moments) {
            for (const auto &[name, where] : cuts) {
                SCOPED_TRACE(std::string("cut ") + name + " just after read " + std::to_string(at) +
                             " of " + std::to_string(reads));
                WriteFile(files.path, files.original);
                const std::string path = files.path;
                bool made = false;
                const auto cut = [&, where = where](long long offset, unsigned char *got,
                                                    std::size_t size) {
                    made = true;
                    const long long end = where(offset, size);
                    Truncate(path, end);
                    const long long kept = std::max(0LL, end - offset);
                    std::memset(got + kept, 0, size - std::size_t(kept));
                };
                const Reading got =
                    Read(r, f, files.data, [&] { g_armed.ArmCutAfter(path, at, cut); });
                g_armed.Disarm();
                if (!made) {
                    continue; // that read met the end of the file: it got nothing to cut
                }
                EXPECT_TRUE(got.listed);
                ExpectFirstBarsAndOneMessageAtMost(f, got, files.grownBars, path);
                const Reading asCut = Read(r, f, files.data);
                ExpectACutToldWhenItCostBars(f, got, files.bars.size(), asCut);
                if (!f.backward) {
                    EXPECT_GE(got.bars.size() + (f.text ? 1 : 0), asCut.bars.size());
                }
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    });
}

namespace
{
// The moments, each `days` later.
std::vector<Moment> Later(const std::vector<Moment> &moments, int days)
{
    std::vector<Moment> later;
    for (const Moment &m : moments) {
        const int32_t d = m.date;
        later.push_back(
            {varnak::readers::CivilFromDays(
                 varnak::readers::DaysFromCivil(d / 10000, d / 100 % 100, d % 100) + days),
             m.time});
    }
    return later;
}

// The bars of a reading of a file that another history was written into while it was read: each
// bar one file's bar at its place, all of them of one file. The file as it was whole, or the new
// file whole (read again from its start), tells nothing; the bars of the file as it was up to
// the change are told once, as a rewrite; no part of the new file comes on its own.
void ExpectOneFilesBars(const Reading &got, const std::vector<ReaderBar> &before,
                        const std::vector<ReaderBar> &after, const std::string &path)
{
    const std::size_t n = got.bars.size();
    const ::testing::AssertionResult ofBefore = FirstBarsOf(got.bars, before, n);
    const ::testing::AssertionResult ofAfter = FirstBarsOf(got.bars, after, n);
    ASSERT_TRUE(ofBefore || ofAfter) << "the file as it was: " << ofBefore.message()
                                     << "; the file written anew: " << ofAfter.message();
    if ((ofBefore && n == before.size()) || (ofAfter && n == after.size())) {
        EXPECT_THAT(got.messages, ::testing::IsEmpty()) << n << " bars";
        return;
    }
    EXPECT_TRUE(ofBefore) << n << " bars of the file written anew";
    ASSERT_EQ(got.messages.size(), 1u) << n << " of " << before.size() << " bars";
    EXPECT_EQ(got.messages[0], "Damaged data: the file was rewritten while it was read (another "
                               "program wrote it anew); the bars after the change are missing\n" +
                                   path);
}
} // namespace

// An updater's rewrite of the file in place, as data updaters make it: the file opened with
// truncation, then another history written into it whole (other dates, another price at every
// place, more bars). It comes just after the first read of the file, the second, one in the
// middle of the reading, or once a third of the bars have been handed on. The reading gives one
// file's bars: the file as it was, whole, or up to the change and then told once; or the new
// file whole, read again from its start. Read again once it is left alone, the file gives the
// new history whole, telling nothing.
TEST(RewrittenFiles, AFileWrittenAnewWithAnotherHistoryWhileItIsReadGivesOneFilesBars)
{
    ForEachFamily([&](const Family &f, Reader &r, FamilyFiles &files) {
        constexpr int kMoreBars = 500;
        std::string other;
        std::vector<ReaderBar> otherBars;
        {
            TempFolder folder;
            std::vector<Moment> moments = Later(MomentsOf(f, kMoreBars), f.intraday ? 400 : 700);
            if (f.backward) {
                std::reverse(moments.begin(), moments.end());
            }
            g_closeShift = 300;
            const std::string path = f.make(folder, files.program, moments);
            g_closeShift = 0;
            other = Bytes(path);
            const Reading whole = Read(r, f, folder);
            ASSERT_TRUE(whole.listed);
            ASSERT_THAT(whole.messages, ::testing::IsEmpty());
            otherBars = whole.bars;
        }
        ASSERT_EQ(otherBars.size(), files.bars.size() + kMoreBars);
        for (std::size_t k = 0; k < files.bars.size(); ++k) {
            ASSERT_NE(std::memcmp(&files.bars[k], &otherBars[k], sizeof(ReaderBar)), 0) << k;
        }
        const int reads = ReadsOfAnOpening(r, f, files);
        ASSERT_GE(reads, 4);
        struct When {
            std::string what;
            int read;             // just after this read of the file
            std::size_t barsRead; // or once this many bars have been handed on
        };
        const When moments[] = {
            {"just after read 1", 1, 0},
            {"just after read 2", 2, 0},
            {"just after read " + std::to_string(reads / 2) + " of " + std::to_string(reads),
             reads / 2, 0},
            {"once a third of the bars were handed on", 0, files.bars.size() / 3},
        };
        for (const When &when : moments) {
            SCOPED_TRACE("another history written " + when.what);
            WriteFile(files.path, files.original);
            const std::string path = files.path;
            bool made = false;
            const auto rewrite = [&] {
                made = true;
                rewrites::WriteOver(path, other, true);
            };
            Reading got;
            if (when.read > 0) {
                got = Read(r, f, files.data, [&] {
                    g_armed.ArmCutAfter(
                        path, when.read,
                        [&](long long, unsigned char *, std::size_t) { rewrite(); });
                });
                g_armed.Disarm();
            } else {
                if (f.setUp) {
                    f.setUp(r);
                }
                got.listed = r.ReadMaster(files.data.Str().c_str(), CollectReport) == 1;
                Messages().clear();
                ASSERT_TRUE(got.listed);
                ASSERT_EQ(r.OpenComm(files.data.Str().c_str(), 0), 1);
                ReaderBar bar;
                while (r.ReadComm(&bar) == 1) {
                    got.bars.push_back(bar);
                    if (got.bars.size() == when.barsRead) {
                        rewrite();
                    }
                }
                r.CloseComm();
                got.messages = Messages();
                Messages().clear();
            }
            EXPECT_TRUE(made);
            ExpectOneFilesBars(got, files.bars, otherBars, path);
            const Reading settled = Read(r, f, files.data);
            EXPECT_TRUE(FirstBarsOf(settled.bars, otherBars, otherBars.size()));
            EXPECT_EQ(settled.bars.size(), otherBars.size());
            EXPECT_THAT(settled.messages, ::testing::IsEmpty());
            if (HasFatalFailure()) {
                return;
            }
        }
    });
}
