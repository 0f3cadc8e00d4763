// Vendor files that are no regular files (a link to a device, a FIFO, a folder) and files of
// nothing but records a reader passes over: every reader reports a read error and returns,
// never blocks, never reads without end. A watchdog turns a hang into a failure.
#include "reader_fixture.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace readers_test;
using namespace varnak::vendorfiles;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace
{

// Each test starts with an empty message list and 60 seconds of its own. SIGALRM is not handled
// here, so its default action ends the whole process, not just the test that hangs.
class SpecialFilesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Messages().clear();
        alarm(60); // a reader that blocks or loops ends the test program
    }
    // Cancels the pending alarm; left running, it could go off in a later test or after the last
    // one.
    void TearDown() override { alarm(0); }
    TempFolder dir;
};

// Gives the reader of that name, made on the first call and kept until the program ends. Later
// calls share the same object, so state it holds carries over from one case to the next.
Reader &Load(const char *name)
{
    static std::map<std::string, std::unique_ptr<Reader>> readers;
    // Indexing puts in a null pointer for a new name, and that null is what tells a first call
    // from a later one.
    auto &slot = readers[name];
    if (!slot) {
        slot = std::make_unique<Reader>(name);
    }
    return *slot;
}

// The special file kinds a bar or master file may turn out to be.
enum class Kind { DeviceLink, Fifo, Folder };
const Kind kKinds[] = {Kind::DeviceLink, Kind::Fifo, Kind::Folder};
const char *KindName(Kind kind)
{
    return kind == Kind::DeviceLink ? "link to /dev/zero" : kind == Kind::Fifo ? "FIFO" : "folder";
}

// Puts the special file at a path that must still be free: symlink and mkfifo both fail on an
// existing name. /dev/zero gives zeros with no end of file, and the FIFO gets no writer, so a
// plain blocking open for reading would wait forever.
void MakeSpecial(const std::string &path, Kind kind)
{
    switch (kind) {
    case Kind::DeviceLink:
        fs::create_symlink("/dev/zero", path);
        break;
    case Kind::Fifo:
        // A failed ASSERT leaves only this function; the calling test runs on without the FIFO.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case Kind::Folder:
        fs::create_directory(path);
        break;
    }
}

// File number 1 goes with the F1.DOP and F1.DAT names used by the cases below.
MasterEntry OneMaster()
{
    MasterEntry e;
    e.fileNumber = 1;
    e.name = "CORN";
    return e;
}

Qmaster2Entry OneCsi()
{
    Qmaster2Entry e;
    e.vendor = 1;
    e.contract = 202612;
    e.code = 2;
    e.name = "Gold";
    e.symbol = "GC";
    return e;
}

struct BarFileCase {
    const char *reader;
    std::function<void(const TempFolder &)> make; // the folder without its bar file
    const char *barFile;                          // the name the reader opens
};

// `make` must not create the bar file itself, since MakeSpecial needs that name free.
const BarFileCase kBarFileCases[] = {
    {"rdqmast", [](const TempFolder &d) { WriteFile(d / "QMASTER2", Qmaster2Record(OneCsi())); },
     "F001.DTA"},
    {"rdmaster",
     [](const TempFolder &d) {
         WriteFile(d / "MASTER", MasterFile({OneMaster()}));
         WriteFile(d / "F1.DOP", DefaultDescription());
     },
     "F1.DAT"},
    {"rdmsexp",
     [](const TempFolder &d) {
         WriteFile(d / "MASTER", MasterFile({OneMaster()}));
         WriteFile(d / "F1.DOP", DefaultDescription());
     },
     "F1.DAT"},
};

} // namespace

TEST_F(SpecialFilesTest, ABarFileThatIsNoRegularFileIsAReadError)
{
    for (const BarFileCase &c : kBarFileCases) {
        for (Kind kind : kKinds) {
            SCOPED_TRACE(std::string(c.reader) + ": " + KindName(kind));
            // A new folder for each pair of reader and kind, so the bar file's name is free again.
            TempFolder folder;
            c.make(folder);
            MakeSpecial(folder / c.barFile, kind);
            // SetUp clears the list once a test, but the exact match below is made once a pair.
            Messages().clear();
            Reader &r = Load(c.reader);
            // The listing must still find its one entry: a bad bar file shows only when the bars
            // are read.
            ASSERT_EQ(r.ReadMaster(folder.Str().c_str(), CollectReport), 1);
            // Starts as true so that the check for false passes only if ReadBars sets it.
            bool opened = true;
            EXPECT_TRUE(r.ReadBars(folder.Str(), 0, -1, &opened).empty());
            EXPECT_FALSE(opened);
            EXPECT_THAT(Messages(), ElementsAre("Error reading\n" + (folder / c.barFile)));
        }
    }
}

TEST_F(SpecialFilesTest, AMasterFileThatIsNoRegularFileEndsTheListing)
{
    for (Kind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        TempFolder folder;
        MakeSpecial(folder / "MASTER", kind);
        Messages().clear();
        EXPECT_EQ(Load("rdmaster").ReadMaster(folder.Str().c_str(), CollectReport), 0);
        EXPECT_THAT(Messages(), ElementsAre("Error reading\n" + (folder / "MASTER")));
        TempFolder csi;
        MakeSpecial(csi / "QMASTER2", kind);
        // Only the count is checked for this reader; its messages are not compared.
        EXPECT_EQ(Load("rdqmast").ReadMaster(csi.Str().c_str(), CollectReport), 0);
    }
}

TEST_F(SpecialFilesTest, AFileOfOnlySkippedRecordsEndsWithAReadError)
{
    // 200,000 records a reader passes over, then one good bar beyond the bound.
    struct Case {
        const char *reader;
        std::function<void(const TempFolder &)> make;
        const char *barFile;
        const char *message;            // before the path
        std::vector<std::string> after; // what the closing adds
    };
    const Case cases[] = {
        {"rdqmast",
         [](const TempFolder &d) {
             WriteFile(d / "QMASTER2", Qmaster2Record(OneCsi()));
             DtaBar good;
             good.date = 20261201;
             good.open = good.high = good.low = good.close = 100;
             // 200,000 records of 32 zero bytes make 6,400,000 bytes between the header and the
             // good bar. If the reader got past them all, the bar would come back and the check
             // for an empty result would fail.
             WriteFile(d / "F001.DTA",
                       DtaHeader(false) + std::string(200000 * 32, '\0') + DtaRecord(good, false));
         },
         "F001.DTA",
         "error reading ",
         {"No data bars found"}},
        {"rdmaster",
         [](const TempFolder &d) {
             WriteFile(d / "MASTER", MasterFile({OneMaster()}));
             WriteFile(d / "F1.DOP", DefaultDescription());
             WriteFile(d / "F1.DAT",
                       std::string(200000 * 28, '\0') + DatRecord({1261211, 1, 1, 1, 1, 1, 1}, 28));
         },
         "F1.DAT",
         "Error reading\n",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reader);
        TempFolder folder;
        c.make(folder);
        Messages().clear();
        Reader &r = Load(c.reader);
        ASSERT_EQ(r.ReadMaster(folder.Str().c_str(), CollectReport), 1);
        bool opened = false;
        EXPECT_TRUE(r.ReadBars(folder.Str(), 0, -1, &opened).empty());
        // Unlike the special files above, this one is regular and does open; the error comes while
        // its records are read.
        EXPECT_TRUE(opened);
        std::vector<std::string> expected = {c.message + (folder / c.barFile)};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        // Compares the whole list in order: the read error first, then what the closing adds,
        // which is nothing for rdmaster.
        EXPECT_EQ(Messages(), expected);
    }
}
