// Extraction into one folder: bare names only, nothing outside the folder, and a damaged or
// partial archive that changes nothing.
#include "core/files.h"
#include "net/unzip.h"
#include "tests/support/zip_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace
{

// Gives each test a fresh temporary root with a destination folder in it and, beside that folder,
// the path of an archive the test writes itself. Most tests store zip bytes there, run
// net::ExtractArchive, then compare its result or error with the files on disk. As the archive
// lies outside the destination, a listing of the folder shows only what extraction left there, and
// a listing of the root shows what went one level up.
struct Unzip : ::testing::Test {
    QTemporaryDir root;
    std::string folder, archive;
    void SetUp() override
    {
        const std::string base = IncludeTrailingSlash(root.path().toStdString());
        folder = base + "zarvo/";
        QDir().mkpath(QString::fromStdString(folder));
        archive = base + "rotations.zip";
    }
    std::string Read(const std::string &path)
    {
        std::string text;
        // An unreadable file gives a marker text, so it can't pass for an empty one.
        return ReadWholeFile(path, text) ? text : "<missing>";
    }
    QStringList Listing(const std::string &where)
    {
        // Hidden entries are listed too, so a leftover dot file breaks the comparison. Sorting is
        // by name, with upper case first.
        return QDir(QString::fromStdString(where))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST(BareEntryName, DropsEveryFolderPart)
{
    // Backslashes part folders as slashes do. A last part that is empty, "." or ".." gives no
    // name: "sub/.." must not fall back to "sub".
    struct Case {
        const char *stored, *bare;
    } cases[] = {
        {"rot1.tbl", "rot1.tbl"},
        {"tables/2026/rot1.tbl", "rot1.tbl"},
        {"../../etc/evil", "evil"},
        {"..\\..\\evil.tbl", "evil.tbl"},
        {"/abs/path/x.tbl", "x.tbl"},
        {"..", ""},
        {"sub/..", ""},
        {"sub/.", ""},
        {"sub/", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(net::BareEntryName(c.stored), c.bare) << c.stored;
}

TEST_F(Unzip, EntriesLandByBareNameInsideTheFolderOnly)
{
    AtomicWriteFile(folder + "ROT1.TBL", "old one");
    AtomicWriteFile(folder + "keep.tbl", "untouched");
    AtomicWriteFile(archive, MakeZip({{"tables/rot1.tbl", "new one"},
                                      {"../../escaped.tbl", "up"},
                                      {"..\\win\\back.tbl", "back"},
                                      {"folder/", ""},
                                      {"..", "dots"},
                                      {"dx/DXES.1", "mark"}}));
    net::UnzipOptions options;
    // The match is case-sensitive: "dx/DXES.1" as stored would be accepted, so its being skipped
    // shows that the filter is given the bare name "DXES.1".
    options.accept = [](const std::string &name) { return name.rfind("DX", 0) != 0; };
    std::vector<std::pair<int, int>> progress;
    options.progress = [&](int done, int total) { progress.emplace_back(done, total); };
    const net::UnzipResult result = net::ExtractArchive(archive, folder, options);

    EXPECT_EQ(result.written, (std::vector<std::string>{"rot1.tbl", "escaped.tbl", "back.tbl"}));
    // Skipped entries are reported under their stored names, written ones under their bare names.
    EXPECT_EQ(result.skipped, (std::vector<std::string>{"..", "dx/DXES.1"}));
    // The existing file of that name in another case is the one replaced.
    EXPECT_EQ(Listing(folder), (QStringList{"ROT1.TBL", "back.tbl", "escaped.tbl", "keep.tbl"}));
    EXPECT_EQ(Read(folder + "ROT1.TBL"), "new one");
    EXPECT_EQ(Read(folder + "escaped.tbl"), "up");
    EXPECT_EQ(Read(folder + "keep.tbl"), "untouched");
    // Nothing beside or above the folder, no folder made from the archive.
    EXPECT_EQ(Listing(root.path().toStdString()), (QStringList{"rotations.zip", "zarvo"}));
    ASSERT_FALSE(progress.empty());
    // The total counts all six entries: three written, two skipped, and "folder/", which is in
    // neither list.
    EXPECT_EQ(progress.back(), std::make_pair(6, 6));
}

TEST_F(Unzip, DamagedOrPartialArchivesChangeNothing)
{
    // Damage to the last entry leaves rot1.tbl readable, so replacing files one by one as they
    // unpack would already have changed it when rot2.tbl fails.
    const std::string whole =
        MakeZip({{"rot1.tbl", std::string(5000, 'a')}, {"rot2.tbl", std::string(5000, 'b')}});
    struct Case {
        const char *what;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), "Unable to unpack rotations.zip: "},
        {"bad data", DamageLastEntry(whole), "Unable to unpack rotations.zip: rot2.tbl: "},
        {"not a zip", "just some text", "Unable to unpack rotations.zip: Not a zip archive"},
        {"empty file", "", "Unable to unpack rotations.zip: "},
    };
    for (const Case &c : cases) {
        AtomicWriteFile(folder + "rot1.tbl", "old 1");
        AtomicWriteFile(folder + "rot2.tbl", "old 2");
        AtomicWriteFile(archive, c.bytes);
        try {
            net::ExtractArchive(archive, folder);
            // This records a failure without throwing, so the catch below is not entered and the
            // folder is still checked.
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const std::exception &e) {
            // rfind from position 0 compares the start only; the rest of the message may vary.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
        }
        EXPECT_EQ(Read(folder + "rot1.tbl"), "old 1") << c.what;
        EXPECT_EQ(Read(folder + "rot2.tbl"), "old 2") << c.what;
        EXPECT_EQ(Listing(folder), (QStringList{"rot1.tbl", "rot2.tbl"})) << c.what;
    }
}

TEST_F(Unzip, MissingFolderIsAnErrorAndIsNotMade)
{
    AtomicWriteFile(archive, MakeZip({{"rot1.tbl", "x"}}));
    // Only the last part is missing, so creating it would succeed and be noticed.
    const std::string gone = folder + "none/";
    EXPECT_THROW(net::ExtractArchive(archive, gone), std::exception);
    EXPECT_FALSE(DirectoryExists(gone));
}
