// ZarvoDll through its exports, loaded with dlopen from the program folder: the interface and its
// reports, the rotation tables and the cycle table, the projection of each term, the inversion
// marks, and damaged files.

#include "zarvo_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <set>

using namespace zarvotest;
using zarvo::kImt;
using zarvo::kLng;
using zarvo::kMdm;

// The host's message box: this test program exports it, as the real host does.
extern "C" __attribute__((visibility("default"))) int VarnakLibraryMessageBox(const char *text,
                                                                              const char *caption)
{
    // The library finds this function by name at run time, hence the default visibility. It passes
    // no caption, and the texts are gathered in Boxes() so that a test can compare them in order.
    EXPECT_EQ(caption, nullptr);
    Boxes().push_back(text);
    return 1;
}

namespace
{

std::string Missing(const char *kind, const char *term)
{
    // The box text breaks its line with a carriage return and two blanks, and the tests compare it
    // character by character.
    return std::string("ZARVO ") + kind + " TP FILES for " + term +
           " TERM \r  ARE NOT ON YOUR COMPUTER";
}

// The plain text of the stamp field of a day table (bytes 16-23), unscrambled.
std::string StampText(const std::string &dayTable)
{
    // Each character was shifted by an amount that depends on its position, so the same amount is
    // taken off again. Blanks are not shifted when the field is written and have to be left alone
    // here.
    std::string text = dayTable.substr(16, 8);
    for (int i = 0; i < 8; ++i)
        if (text[i] != ' ')
            text[i] = char(static_cast<unsigned char>(text[i]) - zarvo::ShiftOfPosition(i));
    // The text ends at its zero byte, because the bytes behind it may be left over from a longer
    // stamp. Without a zero byte the whole field is returned.
    return text.substr(0, text.find('\0'));
}

// The fields are the phase, the distance from the cycle date in business days, the strength and
// three fractions that become percentages. With distance 0 a point falls on a cycle date that is a
// weekday.
const std::vector<std::string> kPlainRow = {"1", "0", "1", ".5", ".5", ".5"};

} // namespace

// ------------------------------------------------------------------ interface and reports

using Interface = ZarvoTest;

// A good request comes first, so that the library already holds a folder when the refused ones
// arrive. Term names are matched exactly: lower case, an empty name and a longer name that starts
// with a known one are refused.
TEST_F(Interface, UnknownTermFailsButTakesTheCallersValues)
{
    Day(kImt, {{20070105, 1, 1}});
    Term(kImt, 1, {kPlainRow});
    ASSERT_EQ(Imt().status, 1);
    fs::create_directory(dir / "other");
    folder += "other/";
    for (const char *term : {"imt", "XYZ", "", "IMTX"}) {
        auto r = Request<ImtPoint>(term, 1, "1", 60000);
        EXPECT_EQ(r.status, -1) << term;
    }
    // Null pointers are refused with the same -1 as an unknown name.
    EXPECT_EQ(Library::Get().tps(nullptr, nullptr, 1, "1", 0, folder.c_str(), nullptr), -1);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Boxes().empty());
    // The folder of the refused call is the one put_iv uses afterwards.
    EXPECT_TRUE(PutIv(kImt, -1, 20070105, 1, "Q"));
    // The name is made of DX, the code and the term's extension, here DX + Q + .IMT.
    EXPECT_TRUE(fs::exists(folder + "DXQ.IMT"));
}

// A missing day table is shown in a message box, a missing term table goes to the report callback,
// and one load never gives both. Numbers 99 and 100 are the two sides of the border between
// commodities and stock groups. Short term answers -2 and says COMM even for 150.
TEST_F(Interface, MissingFilesGiveTheirMessages)
{
    struct Case {
        const char *term;
        int fileNo;
        bool dayTable; // write the day table (then only the term table is missing)
        int status;
        std::string box;
        std::string report;
    } cases[] = {
        {"IMT", 1, false, -1, Missing("COMM", "IMT"), ""},
        {"MDM", 99, false, -1, Missing("COMM", "MDM"), ""},
        {"LNG", 100, false, -1, Missing("STOCK", "LNG"), ""},
        {"MDM", 150, false, -1, Missing("STOCK", "MDM"), ""},
        {"SHT", 1, false, -2, Missing("COMM", "SHT"), ""},
        {"SHT", 150, false, -2, Missing("COMM", "SHT"), ""},
        {"IMT", 3, true, -1, "", "ZARVO I/O ERROR " + folder + "FILE3.IMT"},
        {"LNG", 105, true, -1, "", "ZARVO I/O ERROR " + folder + "S05.LNG"},
    };
    for (const Case &c : cases) {
        // The folder is emptied for each case. Commodities share FILE0, so a day table left by an
        // earlier case would turn a missing day table into a missing term table.
        fs::remove_all(dir);
        fs::create_directory(dir);
        Boxes().clear();
        Reports().clear();
        // SHT falls through to kLng, which does no harm: its cases write no day table, so the
        // number is not used.
        const int term = std::string(c.term) == "IMT"   ? kImt
                         : std::string(c.term) == "MDM" ? kMdm
                                                        : kLng;
        if (c.dayTable)
            Day(term, {{20070105, 1, 1}}, c.fileNo);
        auto r = Request<ImtPoint>(c.term, c.fileNo, "1", 60000);
        EXPECT_EQ(r.status, c.status) << c.term << c.fileNo;
        EXPECT_EQ(Boxes(),
                  c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
            << c.term << c.fileNo;
        EXPECT_EQ(Reports(), c.report.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.report})
            << c.term << c.fileNo;
    }
}

// The first request succeeds, which shows that the tables are good and that the later refusals
// come from the length of the folder alone.
TEST_F(Interface, OverlongFolderIsRefusedWithACutReport)
{
    Day(kImt, {{20070105, 1, 1}});
    Term(kImt, 1, {kPlainRow});
    ASSERT_EQ(Imt().status, 1);
    folder = folder + std::string(5000, 'x') + "/";
    EXPECT_EQ(Imt().status, -1);
    EXPECT_EQ(Request<ImtPoint>("SHT", 1, "1", 60000).status, -2);
    ASSERT_EQ(Reports().size(), 2u);
    // The report is cut to 255 characters, so the file name at its end is lost. The next check is
    // a "starts with" test: rfind from position 0 can only match at the front.
    EXPECT_EQ(Reports()[0].size(), 255u);
    EXPECT_EQ(Reports()[0].rfind("ZARVO I/O ERROR /", 0), 0u);
    EXPECT_FALSE(PutIv(kImt, -1, 20070105));
}

TEST_F(Interface, MissingTermTableWithoutCallbackIsSilent)
{
    Day(kImt, {{20070105, 1, 1}});
    // The same missing term table gives a report when there is a callback. Without one the status
    // is the only sign of the failure, and no message box takes its place.
    auto r = Request<ImtPoint>("IMT", 1, "1", 60000, false, /*withReport=*/false);
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Boxes().empty());
}

// Records are nine bytes long, and a cut one at the end is dropped: of 20 bytes 18 are copied, and
// byte 18 becomes the blank that ends the data. An empty file gives the blank alone.
TEST_F(Interface, ShortTermFileIsCopiedWholeRecordsThenABlank)
{
    struct Case {
        std::size_t size;
        std::size_t copied;
    } cases[] = {{0, 0}, {9, 9}, {20, 18}, {27, 27}};
    for (const Case &c : cases) {
        std::string bytes;
        // Neighbouring bytes differ, so a copy that is shifted by one byte would show.
        for (std::size_t i = 0; i < c.size; ++i)
            bytes += char('A' + i % 26);
        WriteAll(folder + "FILE4.SHT", bytes);
        auto r = Request<ImtPoint>("SHT", 4, "4", 60000);
        ASSERT_EQ(r.status, 1);
        const char *out = reinterpret_cast<const char *>(r.array.data());
        EXPECT_EQ(std::string(out, c.copied), bytes.substr(0, c.copied)) << c.size;
        EXPECT_EQ(out[c.copied], ' ') << c.size;
        if (c.copied + 1 >= sizeof(double)) {             // the caller's horizon lies before it
            EXPECT_EQ(out[c.copied + 1], 0x5A) << c.size; // untouched
        }
        // Short term has no points to project, so the loop counts only the header record.
        EXPECT_EQ(Library::Get().loop(r.array.data()), 1);
    }
}

TEST_F(Interface, ShortTermCopyStopsAtTheArraysCapacity)
{
    WriteAll(folder + "FILE4.SHT", std::string(ZARVO_SHT_CAPACITY * 2, 'Q'));
    auto r = Request<ImtPoint>("SHT", 4, "4", 60000);
    ASSERT_EQ(r.status, 1);
    const char *out = reinterpret_cast<const char *>(r.array.data());
    // One byte is kept back for the blank before the capacity is rounded down to whole records.
    // With a capacity of 90, say, 89 / 9 * 9 gives 81 bytes and the blank goes to byte 81, not
    // past the end.
    const std::size_t copied = (ZARVO_SHT_CAPACITY - 1) / 9 * 9;
    EXPECT_EQ(out[copied - 1], 'Q');
    EXPECT_EQ(out[copied], ' ');
    // The first byte behind the capacity still has the fill value.
    EXPECT_EQ(out[ZARVO_SHT_CAPACITY], 0x5A);
}

TEST_F(Interface, FilesAreFoundWhateverTheirLetterCase)
{
    // The folder and both files get mixed-case names on disk, so they are written by hand instead
    // of through Day and Term. The requests then ask for the folder in upper case, and in lower
    // case with a backslash at its end.
    fs::create_directory(dir / "Zarvo");
    const std::string real = folder + "Zarvo/";
    WriteAll(real + "file0.imt",
             zarvo::DayTableBytes(1, 1, {{Offset(kImtBase, 20070105), 1, 1}}, true));
    std::string bytes, error;
    ASSERT_TRUE(zarvo::TermTableBytes(kImt, {kPlainRow, zarvo::EndRow(7, 0)}, bytes, error));
    WriteAll(real + "File1.Imt", bytes);
    // folder is changed in the loop, so its first value is kept to build each spelling from.
    const std::string asked = folder;
    for (const std::string &f : {asked + "ZARVO/", asked + "zarvo\\"}) {
        folder = f;
        auto r = Imt();
        EXPECT_EQ(r.status, 1) << f;
        EXPECT_EQ(r.dates(), std::vector<int>{20070105}) << f;
        EXPECT_EQ(r.termAR(), 7);
    }
    // A mark set through the other-case folder lands in the real folder.
    EXPECT_TRUE(PutIv(kImt, -1, 20070105));
    EXPECT_TRUE(fs::exists(real + "DX1.IMT"));
}

// ------------------------------------------------------------------ day table and date stamp

using DayTable = ZarvoTest;

// The stamp is the number of days from 2000-01-01 plus one, with at least four digits: 2007-06-01
// is 2708 days later and gives 2709, and 1999-12-31 gives 0000.
TEST_F(DayTable, StampIsRewrittenWhenTheHorizonChanges)
{
    struct Case {
        int horizon;
        const char *text;
    } cases[] = {{20000101, "0001"}, {20070601, "2709"}, {20270519, "10001"}, {19991231, "0000"}};
    Term(kImt, 1, {kPlainRow});
    for (const Case &c : cases) {
        // Each case starts from a table stamped 2026-12-11. That differs from the four horizons,
        // so a rewrite is due each time.
        Day(kImt, {{20070105, 1, 1}}, 0, true, 20261211);
        const std::string before = ReadAll(folder + "FILE0.IMT");
        ASSERT_EQ(Imt(1, "1", Tdt(c.horizon)).status, 1);
        const std::string after = ReadAll(folder + "FILE0.IMT");
        EXPECT_EQ(StampText(after), c.text) << c.horizon;
        ASSERT_EQ(after.size(), before.size());
        // Only the stamp field changed.
        EXPECT_EQ(after.substr(0, 16), before.substr(0, 16));
        // The entries start at byte 24, right after the stamp.
        EXPECT_EQ(after.substr(24), before.substr(24));
    }
}

TEST_F(DayTable, StampEqualToTheHorizonLeavesTheFileAlone)
{
    Day(kImt, {{20070105, 1, 1}}, 0, true, 20270519);
    Term(kImt, 1, {kPlainRow});
    const std::string before = ReadAll(folder + "FILE0.IMT");
    struct stat st1;
    ASSERT_EQ(stat((folder + "FILE0.IMT").c_str(), &st1), 0);
    // Half a day is added to the horizon: only its date is compared with the stamp, so this must
    // not cause a rewrite.
    ASSERT_EQ(Imt(1, "1", Tdt(20270519) + 0.5).status, 1);
    struct stat st2;
    ASSERT_EQ(stat((folder + "FILE0.IMT").c_str(), &st2), 0);
    EXPECT_EQ(ReadAll(folder + "FILE0.IMT"), before);
    // The contents alone would not show a rewrite with the same bytes, so the modification time is
    // compared down to the nanosecond.
    EXPECT_EQ(st1.st_mtim.tv_nsec, st2.st_mtim.tv_nsec);
    EXPECT_EQ(st1.st_mtim.tv_sec, st2.st_mtim.tv_sec);

    // A read-only table with the right stamp loads; it is never opened for writing.
    chmod((folder + "FILE0.IMT").c_str(), 0444);
    EXPECT_EQ(Imt(1, "1", Tdt(20270519)).status, 1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DayTable, FailedStampWriteIsReportedOnceAndTheLoadGoesOn)
{
    // /dev/full reads as zeros and refuses every write.
    fs::create_symlink("/dev/full", folder + "FILE0.IMT");
    Term(kImt, 1, {kPlainRow});
    // The stamp can never be stored, so each of the three loads finds it wrong again, yet only one
    // report may come out. The device also never reaches an end of file, so the read cannot wait
    // for one.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Imt(1, "1", Tdt(20070601)).status, 1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"ZARVO I/O ERROR " + folder + "FILE0.IMT"});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DayTable, CycleTableContinuesTheGapsOfThePeriod)
{
    // Three Mondays 14 and 21 days apart, phases 1 to 3; two rows (period 2) on phases 1 and 2.
    Day(kImt, {{20070101, 1, 1}, {20070115, 2, 2}, {20070205, 3, 3}});
    Term(kImt, 1, {{"1", "0", "1", ".5", ".5", ".5"}, {"2", "0", "1", ".5", ".5", ".5"}});
    // The horizon is compared with the day offsets as numbers: the entry of 2007-06-04 is the
    // first whose offset reaches it, and it stays in the table.
    auto r = Imt(1, "1", Offset(kImtBase, 20070604));
    // The gaps 14 and 21 repeat from the last entry on: 02-05 plus 14 days is 02-19, plus 21 is
    // 03-12, and so on, while the phases run on from 3 to 4 and back to 1.
    ASSERT_EQ(r.status, 1);
    // Added entries: 02-19 (phase 4), 03-12 (1), 03-26 (2), 04-16 (3), 04-30 (4), 05-21 (1),
    // 06-04 (2). Each pass takes the next phase 1 and phase 2 entries.
    EXPECT_EQ(r.dates(),
              (std::vector<int>{20070101, 20070115, 20070312, 20070326, 20070521, 20070604}));
    EXPECT_EQ(r.rowCount(), 2);
}

// A pass goes through the rows once and moves on in the cycle only when the next row asks for
// another phase. Both rows of phase 1 therefore share an entry: the first pass uses entries 0, 0,
// 1, 2, 3 and the second 4, 4, 5, 6, 7.
TEST_F(DayTable, PhaseSequenceOfAPass)
{
    std::vector<DayRow> entries;
    for (int k = 0; k < 8; ++k)
        entries.push_back({zarvo::AddDays(20070101, 7 * k), k % 4 + 1, k + 1});
    Day(kImt, entries);
    Rows rows;
    for (const char *phase : {"1", "1", "2", "3", "4"})
        rows.push_back({phase, "0", "1", ".5", ".5", ".5"});
    Term(kImt, 1, rows);
    auto r = Imt(1, "1", 0.0);
    ASSERT_EQ(r.status, 1);
    // Record 0 is the header, so ten points need a count of at least 11, and point k is found at k
    // + 1.
    ASSERT_GE(r.count, 11);
    const int entryOf[10] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(DateOf(r[k + 1].Date), zarvo::AddDays(20070101, 7 * entryOf[k])) << k;
        EXPECT_EQ(r[k + 1].Row, k % 5 + 1) << k;
    }
}

TEST_F(DayTable, StockGroupTablesSkipTheirSecondRowForMediumAndLongTerm)
{
    std::vector<DayRow> entries;
    for (int k = 0; k < 40; ++k)
        entries.push_back({zarvo::AddDays(20070103, 7 * k), k % 4 + 1, k + 1});
    Rows imtRows, mdmRows;
    for (int raw = 0; raw < 10; ++raw) {
        // The strength is the row's own index, so the strengths that come out tell which rows were
        // used.
        const std::string phase = std::to_string(raw % 4 + 1), strength = std::to_string(raw);
        imtRows.push_back({phase, "0", strength, ".5", ".5", ".5"});
        mdmRows.push_back({phase, "0", strength, "0", "0", "0", "0"});
    }
    Day(kMdm, entries, 150);
    Term(kMdm, 150, mdmRows, 6, 0);
    Day(kImt, entries, 150);
    Term(kImt, 150, imtRows, 6, 0);

    auto mdm = Request<MdmPoint>("MDM", 150, "G50", 0.0);
    ASSERT_EQ(mdm.status, 1);
    EXPECT_EQ(mdm.rowCount(), 8);
    std::set<int> strengths;
    for (int i = 1; i < mdm.count; ++i)
        strengths.insert(mdm[i].Strength);
    // Strength 1, the second row, is missing, and so is 9: of the ten rows eight are used. The
    // intermediate-term table for the same group keeps its ten.
    EXPECT_EQ(strengths, (std::set<int>{0, 2, 3, 4, 5, 6, 7, 8}));

    auto imt = Request<ImtPoint>("IMT", 150, "G50", 0.0);
    ASSERT_EQ(imt.status, 1);
    EXPECT_EQ(imt.rowCount(), 10);
}

TEST_F(DayTable, TableWhoseFirstRowIsTheEndRow)
{
    Day(kImt, {{20070105, 1, 1}});
    // The end row carries two numbers. The first comes back as termAR, even when there are no rows
    // before it, and the header is then the only record.
    Term(kImt, 1, {}, 14, 2);
    auto r = Imt();
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.rowCount(), 0);
    EXPECT_EQ(r.termAR(), 14);
}

// ------------------------------------------------------------------ projection

using Projection = ZarvoTest;

// The distance is cut to a whole number, so 2.9 business days from Monday 03-05 end on Wednesday
// 03-07. BusinessDaysSpan leaves a Sunday with n 0 where it is, but the projected point must not
// stay there and goes on to Monday.
TEST_F(Projection, IntermediateTermDatesAreBusinessDaysFromTheCycleDate)
{
    struct Case {
        int cycleDate;
        const char *n;
        int date;
    } cases[] = {
        {20070305, "5", 20070312},  {20070305, "-1", 20070302}, {20070310, "0", 20070312},
        {20070310, "-1", 20070309}, {20070311, "0", 20070312}, // Sunday to Monday
        {20070311, "6", 20070319},  {20070309, "1", 20070312},  {20070305, "2.9", 20070307},
    };
    for (const Case &c : cases) {
        Day(kImt, {{c.cycleDate, 1, 2}});
        Term(kImt, 1, {{"1", c.n, "1", ".5", ".5", ".5"}});
        auto r = Imt(1, "1", 0.0);
        ASSERT_EQ(r.status, 1);
        EXPECT_EQ(r.dates(), std::vector<int>{c.date}) << c.cycleDate << " n=" << c.n;
    }
}

TEST_F(Projection, DayOffsetsCountFromEachTermsBaseDate)
{
    // Offset 6210 is 2000-01-01, a Saturday: 730426 - 724216 days after 1982-12-31.
    struct Case {
        int offset;
        const char *n;
        int date;
    } imt[] = {{0, "0", 19821231}, {6210, "0", 20000103}, {6210, "-1", 19991231}};
    // Day gets the bare offset here instead of a date. Offset 0 is the base date itself, a Friday,
    // so that point is not moved; the Saturday goes on to Monday 01-03 with n 0 and back to Friday
    // 12-31 with n -1.
    for (const auto &c : imt) {
        Day(kImt, {{c.offset, 1, 2}});
        Term(kImt, 1, {{"1", c.n, "1", ".5", ".5", ".5"}});
        EXPECT_EQ(Imt(1, "1", 0.0).dates(), std::vector<int>{c.date}) << c.offset;
    }
    // Medium term from Monday 1973-12-31: week 0 is shown on Wednesday 1974-01-02.
    Day(kMdm, {{0, 1, 1}});
    Term(kMdm, 1, {{"1", "0", "1", "0", "0", "0", "0"}}, 1, 0);
    EXPECT_EQ(Mdm(1, "1", 0.0).dates(), std::vector<int>{19740102});
    // Long term from Sunday 1978-12-31: month 1 is 1979-01-15, its Wednesday 01-17; by weeks,
    // week 0 is the Wednesday before, 1978-12-27.
    Day(kLng, {{0, 1, 1}});
    Term(kLng, 1, {{"1", "1", "1", "0", "0", "0", "0"}}, 1, 1);
    EXPECT_EQ(Lng(1, "1", 0.0).dates(), std::vector<int>{19790117});
    Term(kLng, 1, {{"1", "0", "1", "0", "0", "0", "0"}}, 1, 2);
    EXPECT_EQ(Lng(1, "1", 0.0).dates(), std::vector<int>{19781227});
}

// Percentages are cut, not rounded: .57 times 100 is slightly below 57 in a double and gives 56.
// The adjustment changes strength and percentages together. With run 10, strength 1 - 2 is raised
// to 0, but the first percentage has no such floor and comes out as -1.
TEST_F(Projection, IntermediateTermStrengthAndPercentages)
{
    struct Case {
        int run; // run number mod 5 gives the adjustment: 0 -2, 1 +1, 2 0, 3 -1, 4 +2
        const char *strength;
        const char *fractions[3];
        int wantStrength;
        int wantPercent[3];
    } cases[] = {
        {2, "3", {".57", ".99", "1"}, 3, {56, 99, 97}}, // above .99 becomes .97
        {11, "3", {".56", ".98", ".5"}, 4, {56, 99, 50}},
        {10, "1", {"0", ".57", ".01"}, 0, {-1, 55, 0}}, // strength below 0 becomes 0
        {13, "3", {".6", ".7", ".8"}, 2, {58, 68, 79}},
        {14, "3", {".5", ".9", ".98"}, 5, {51, 92, 99}},
        {-3, "3", {".5", ".5", ".5"}, 3, {50, 50, 50}}, // a damaged run number counts as 2
    };
    for (const Case &c : cases) {
        Day(kImt, {{20070305, 1, c.run}});
        // The distance is 0 and the cycle date a Monday, so only the strength, the fractions and
        // the run number matter here.
        Term(kImt, 1, {{"1", "0", c.strength, c.fractions[0], c.fractions[1], c.fractions[2]}});
        auto r = Imt(1, "1", 0.0);
        ASSERT_EQ(r.status, 1);
        ASSERT_EQ(r.count, 2);
        EXPECT_EQ(r[1].Strength, c.wantStrength) << "run " << c.run;
        EXPECT_EQ(r[1].Percent2, c.wantPercent[0]) << "run " << c.run;
        EXPECT_EQ(r[1].Percent3, c.wantPercent[1]) << "run " << c.run;
        EXPECT_EQ(r[1].Percent4, c.wantPercent[2]) << "run " << c.run;
        EXPECT_EQ(r[1].Row, 1);
        EXPECT_EQ(r[1].Sign, 0);
        EXPECT_EQ(r[1].PointToRecord, 0x5A5A5A5A); // the host's field is left alone
    }
}

TEST_F(Projection, MediumTermDatesAreWednesdaysOfTheirWeeks)
{
    // Cycle date Friday 2007-03-09; the point two weeks on is Friday 03-23, shown on Wednesday
    // 03-21 two days before it.
    Day(kMdm, {{20070309, 1, 1}});
    // After phase, weeks and strength come the weeks of the second deviation's start and end, then
    // those of the first deviation's start and end. The strength 4.7 is cut to 4.
    Term(kMdm, 1, {{"1", "2", "4.7", "1", "3", "0", "2.5"}}, 9, 0);
    auto r = Mdm(1, "1", 0.0);
    ASSERT_EQ(r.status, 1);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(DateOf(r[1].Date), 20070321);
    EXPECT_EQ(r[1].Strength, 4);
    EXPECT_EQ(DateOf(r[1].StdDev2Start), 20070314);
    EXPECT_EQ(DateOf(r[1].StdDev2End), 20070328);
    EXPECT_EQ(DateOf(r[1].StdDevStart), 20070307);
    // The date moves to the Wednesday of its own week in either direction: back from a Friday, but
    // forward from this Monday. 2.5 weeks are 17.5 days, cut to 17.
    EXPECT_EQ(DateOf(r[1].StdDevEnd), 20070328); // 17 days: Monday 03-26, its Wednesday
    EXPECT_EQ(r[1].Row, 1);
    EXPECT_EQ(r.termAR(), 9);
    EXPECT_EQ(r.rowCount(), 1);
}

TEST_F(Projection, LongTermByMonthsAndByWeeks)
{
    // By months from Monday 2007-01-01: month 1 is day 15 (Tue 01-16, Wednesday 01-17); month 3
    // day 76 (Sun 03-18, Wednesday 03-21); month 2.5 day 60 (Fri 03-02, Wednesday 02-28).
    Day(kLng, {{20070101, 1, 1}});
    // The last number of the end row chooses the variant, here 1 for months, and the loop copies
    // it to the header. The fields are in the same order as in the medium-term table.
    Term(kLng, 1, {{"1", "3", "6", "1", "2.5", "3", "1"}}, 4, 1);
    auto months = Lng(1, "1", 0.0);
    ASSERT_EQ(months.status, 1);
    ASSERT_EQ(months.count, 2);
    EXPECT_EQ(DateOf(months[1].Date), 20070321);
    EXPECT_EQ(DateOf(months[1].StdDev2Start), 20070117);
    EXPECT_EQ(DateOf(months[1].StdDev2End), 20070228);
    EXPECT_EQ(DateOf(months[1].StdDevStart), 20070321);
    // This range ends before it starts. The dates are written as the table gives them and are not
    // put in order.
    EXPECT_EQ(DateOf(months[1].StdDevEnd), 20070117);
    EXPECT_EQ(months[0].LngVariant, 1);
    EXPECT_EQ(months[1].LngVariant, 0x5A5A5A5A); // points leave it unwritten
    EXPECT_EQ(months.termAR(), 4);

    // By weeks from Wednesday 2007-01-03: the Wednesday before its week plus the weeks.
    Day(kLng, {{20070103, 1, 1}});
    Term(kLng, 1, {{"1", "2", "6", "0", "1", "3", "1.5"}}, 4, 2);
    auto weeks = Lng(1, "1", 0.0);
    ASSERT_EQ(weeks.count, 2);
    EXPECT_EQ(DateOf(weeks[1].Date), 20070110);
    EXPECT_EQ(DateOf(weeks[1].StdDev2Start), 20061227);
    EXPECT_EQ(DateOf(weeks[1].StdDev2End), 20070103);
    EXPECT_EQ(DateOf(weeks[1].StdDevStart), 20070117);
    // In the variant by weeks the Wednesday is found before the days are added: 12-27 plus 10 days
    // stays on Saturday 01-06 and is not moved again.
    EXPECT_EQ(DateOf(weeks[1].StdDevEnd), 20070106); // 10 days: not a whole week
    EXPECT_EQ(weeks[0].LngVariant, 2);

    // Any other variant builds nothing and leaves the variant field as it was.
    Term(kLng, 1, {{"1", "2", "6", "0", "1", "3", "1.5"}}, 4, 3);
    // An unknown variant is not an error: the status is still 1, and only the points are missing.
    auto none = Lng(1, "1", 0.0);
    ASSERT_EQ(none.status, 1);
    EXPECT_EQ(none.count, 1);
    EXPECT_EQ(none[0].LngVariant, 0x5A5A5A5A);
}

TEST_F(Projection, LoopAlwaysEnds)
{
    std::vector<DayRow> entries;
    for (int k = 0; k < 60; ++k)
        entries.push_back({zarvo::AddDays(20070101, 7 * k), k % 4 + 1, k + 1});
    Day(kImt, entries);

    // Rows of a single phase stay on one cycle entry pass after pass: one pass is written.
    Term(kImt, 1, {{"1", "0", "1", ".5", ".5", ".5"}, {"1", "2", "1", ".5", ".5", ".5"}});
    auto same = Imt(1, "1", 0.0);
    ASSERT_EQ(same.status, 1);
    EXPECT_EQ(same.dates(), (std::vector<int>{20070101, 20070103}));

    // A phase no entry has runs the cycle to its end.
    Term(kImt, 1, {{"7", "0", "1", ".5", ".5", ".5"}});
    auto stray = Imt(1, "1", 0.0);
    ASSERT_EQ(stray.status, 1);
    // The bound is loose on purpose: what matters is that the loop comes back, with the header and
    // two points at most.
    EXPECT_LE(stray.count, 3);

    // More points than the array holds: the loop stops at the last record.
    Rows many;
    // The integer division gives 25 rows in phase order, seven of phase 1 and six each of phases
    // 2, 3 and 4. A pass then writes 25 points for four cycle entries, which soon fills the array.
    for (int k = 0; k < 25; ++k)
        many.push_back({std::to_string(k * 4 / 25 + 1), "0", "1", ".5", ".5", ".5"});
    Term(kImt, 1, many);
    auto full = Imt(1, "1", 60000);
    ASSERT_EQ(full.status, 1);
    // The count includes the header, so the last record that may be written has the index
    // ZARVO_POINT_RECORDS - 1, and the one behind it has to keep its fill bytes.
    EXPECT_EQ(full.count, ZARVO_POINT_RECORDS);
    EXPECT_NE(full[ZARVO_POINT_RECORDS - 1].Row, 0x5A5A5A5A);
    const unsigned char *guard =
        reinterpret_cast<const unsigned char *>(&full.array[ZARVO_POINT_RECORDS]);
    for (std::size_t b = 0; b < sizeof(ImtPoint); ++b)
        ASSERT_EQ(guard[b], 0x5A) << "byte " << b << " past the last record";

    // Calling ZLoop again on the same tables writes the same points.
    std::vector<ImtPoint> again(ZARVO_POINT_RECORDS);
    // The array is new and empty, so these points can only come from the tables that the library
    // keeps after a load.
    EXPECT_EQ(Library::Get().loop(again.data()), ZARVO_POINT_RECORDS);
    EXPECT_EQ(again[100].Date, full[100].Date);
}

// The first load leaves good tables in the library. When the second one fails the loop must not
// use them again, so it returns 1, the header alone.
TEST_F(Projection, LoopAfterAFailedLoadWritesNoPoints)
{
    Day(kImt, {{20070105, 1, 1}});
    Term(kImt, 1, {kPlainRow});
    ASSERT_EQ(Imt().count, 2);
    fs::remove(folder + "FILE1.IMT");
    auto r = Imt();
    ASSERT_EQ(r.status, -1);
    EXPECT_EQ(Library::Get().loop(r.array.data()), 1);
}

// ------------------------------------------------------------------ inversion marks

class Inversion : public ZarvoTest
{
  protected:
    // The rows lie 0, 3, 6 and 10 business days after Friday 01-05. There is a single cycle entry,
    // so there is one pass with these four points, which the tests below refer to by position.
    void SetUp() override
    {
        ZarvoTest::SetUp();
        // Points on Fri 01-05, Wed 01-10, Mon 01-15 and Fri 01-19 of 2007.
        Day(kImt, {{20070105, 1, 2}});
        Term(kImt, 1,
             {{"1", "0", "1", ".5", ".5", ".5"},
              {"1", "3", "1", ".5", ".5", ".5"},
              {"1", "6", "1", ".5", ".5", ".5"},
              {"1", "10", "1", ".5", ".5", ".5"}});
    }
    // Each call is also a new load: it reads the marks from the file again and tells the library
    // which folder and which orientation the next PutIv works with.
    std::vector<int> Signs(bool inverted = false)
    {
        auto r = Imt(1, "1", 0.0, inverted);
        EXPECT_EQ(r.dates(), (std::vector<int>{20070105, 20070110, 20070115, 20070119}));
        return r.signs();
    }
    // Writes the records byte for byte, without the library, so that a test can also make files
    // that PutIv would not, such as one without an end mark.
    void WriteDx(const std::vector<std::pair<int, int>> &marks, bool endMark)
    {
        std::string bytes;
        auto add = [&bytes](double date, int sign) {
            InversionMark m{date, sign};
            bytes.append(reinterpret_cast<const char *>(&m), sizeof m);
        };
        for (auto [date, sign] : marks)
            add(Tdt(date), sign);
        if (endMark)
            add(Tdt(21991231), 0);
        WriteAll(folder + "DX1.IMT", bytes);
    }
    const std::pair<int, int> kEnd{21991231, 0};
};

// Points before the first mark have sign 0. From the mark on the signs alternate, so a high on the
// second point gives 0, 1, -1, 1, and an inverted chart shows the same with opposite signs. A
// missing end mark makes no difference.
TEST_F(Inversion, MarkOrientsTheFollowingPoints)
{
    EXPECT_EQ(Signs(), (std::vector<int>{0, 0, 0, 0}));
    for (bool endMark : {true, false}) {
        WriteDx({{20070110, 1}}, endMark);
        EXPECT_EQ(Signs(), (std::vector<int>{0, 1, -1, 1})) << endMark;
        EXPECT_EQ(Signs(true), (std::vector<int>{0, -1, 1, -1})) << endMark;
    }
    // A mark between two points is passed over.
    WriteDx({{20070108, -1}, {20070115, -1}}, true);
    EXPECT_EQ(Signs(), (std::vector<int>{0, 0, -1, 1}));
}

TEST_F(Inversion, SetReplaceAndClear)
{
    // PutIv takes its folder and orientation from the latest request, so a request has to come
    // first.
    Signs();
    // Upright: "high" is dir -1 and is stored +1.
    EXPECT_TRUE(PutIv(kImt, -1, 20070110));
    EXPECT_EQ(DxMarks("DX1.IMT"), (Marks{{20070110, 1}, kEnd}));
    EXPECT_EQ(Signs(), (std::vector<int>{0, 1, -1, 1}));

    // The same date again replaces the mark.
    EXPECT_TRUE(PutIv(kImt, 1, 20070110));
    EXPECT_EQ(DxMarks("DX1.IMT"), (Marks{{20070110, -1}, kEnd}));

    // Marks are kept in date order.
    EXPECT_TRUE(PutIv(kImt, -1, 20070119));
    EXPECT_TRUE(PutIv(kImt, -1, 20070105));
    EXPECT_EQ(DxMarks("DX1.IMT"), (Marks{{20070105, 1}, {20070110, -1}, {20070119, 1}, kEnd}));
    // The third point has no mark and alternates from -1 to 1. The fourth would then be -1, but
    // its own mark sets it to 1: a mark on a point wins over the alternation.
    EXPECT_EQ(Signs(), (std::vector<int>{1, -1, 1, 1}));

    // Other terms and codes have their own files.
    EXPECT_TRUE(PutIv(kMdm, -1, 20070110));
    EXPECT_TRUE(PutIv(kImt, -1, 20070110, 1, "1a"));
    EXPECT_TRUE(fs::exists(folder + "DX1.MDM"));
    EXPECT_TRUE(fs::exists(folder + "DX1a.IMT"));

    // Clearing removes the term's file only; clearing again changes nothing.
    EXPECT_TRUE(PutIv(kImt, 0, 20070110));
    EXPECT_FALSE(fs::exists(folder + "DX1.IMT"));
    EXPECT_TRUE(fs::exists(folder + "DX1.MDM"));
    EXPECT_TRUE(PutIv(kImt, 0, 20070110));
    EXPECT_EQ(Signs(), (std::vector<int>{0, 0, 0, 0}));
}

// The sign is turned round before it is stored, so a high set on an inverted chart goes to the
// file as -1. Loading turns it again for the inverted view, which shows 1 where the user set the
// high, and leaves it for the upright one.
TEST_F(Inversion, InvertedChartStoresUprightSigns)
{
    Signs(true);                            // the latest request is of an inverted chart
    EXPECT_TRUE(PutIv(kImt, -1, 20070110)); // "high" on the inverted chart
    EXPECT_EQ(DxMarks("DX1.IMT"), (Marks{{20070110, -1}, kEnd}));
    EXPECT_EQ(Signs(true), (std::vector<int>{0, 1, -1, 1}));
    EXPECT_EQ(Signs(false), (std::vector<int>{0, -1, 1, -1}));
}

// Short term is a known term without marks, so the call succeeds and does nothing. Number 7 is no
// term at all and gives false.
TEST_F(Inversion, ShortTermTouchesNoFile)
{
    Signs();
    EXPECT_TRUE(PutIv(zarvo::kSht, -1, 20070110));
    EXPECT_TRUE(PutIv(zarvo::kSht, 0, 20070110));
    EXPECT_FALSE(Library::Get().putIv(7, -1, 0, Tdt(20070110), 1, "1"));
    std::size_t files = 0;
    // Only names that start with DX are counted, as the folder also holds the tables.
    for (auto &e : fs::directory_iterator(dir))
        files += e.path().filename().string().rfind("DX", 0) == 0;
    EXPECT_EQ(files, 0u);
}

TEST_F(Inversion, FailedWriteIsReportedAndTheOldFileStays)
{
    Signs();
    EXPECT_TRUE(PutIv(kImt, -1, 20070110));
    const std::string before = ReadAll(folder + "DX1.IMT");
    // A directory with the name of the temporary file keeps it from being created. The change has
    // to fail before the old file is touched, and a new load still shows the old mark.
    fs::create_directory(folder + "DX1.IMT.tmp"); // the replacement cannot be written
    EXPECT_FALSE(PutIv(kImt, -1, 20070115));
    EXPECT_EQ(ReadAll(folder + "DX1.IMT"), before);
    EXPECT_EQ(Signs(), (std::vector<int>{0, 1, -1, 1}));
}

// A code becomes part of a file name, so one with a slash or backslash, or longer than 27
// characters, is refused. Loading with such a code still gives the points, only without marks.
TEST_F(Inversion, UnsafeCodeNeverBecomesAFileName)
{
    Signs();
    for (const char *code : {"../x", "a/b", "a\\b", "0123456789012345678901234567"}) {
        EXPECT_FALSE(PutIv(kImt, -1, 20070110, 1, code)) << code;
        auto r = Imt(1, code);
        EXPECT_EQ(r.status, 1) << code;
        EXPECT_EQ(r.signs(), (std::vector<int>{0, 0, 0, 0})) << code;
    }
    EXPECT_FALSE(fs::exists(dir.parent_path() / "DXx.IMT"));
    EXPECT_TRUE(PutIv(kImt, -1, 20070110, 1, "012345678901234567890123456")); // 27 characters
}

namespace
{
// Daily marks ending on 2007-01-10, the second point's date, with alternating signs: the first
// point's date holds a low, the last mark is a high.
Marks DailyMarksUpTo20070110(int count)
{
    // Counting k down gives ascending dates. Even k is a high and odd k a low: k = 0 is 01-10 with
    // 1, and k = 5 is 01-05 with -1.
    Marks marks;
    for (int k = count - 1; k >= 0; --k)
        marks.push_back({zarvo::AddDays(20070110, -k), k % 2 ? -1 : 1});
    return marks;
}
} // namespace

TEST_F(Inversion, EveryMarkOfALongFileIsHeldAndWrittenBack)
{
    const Marks marks = DailyMarksUpTo20070110(6000);
    WriteDx(marks, true);
    EXPECT_EQ(Signs(), (std::vector<int>{-1, 1, -1, 1})); // the 6,000th mark counts

    // Replacing the first mark keeps all the others.
    EXPECT_TRUE(PutIv(kImt, -1, marks.front().first));
    Marks expected = marks;
    expected.front().second = 1;
    expected.push_back(kEnd);
    EXPECT_EQ(DxMarks("DX1.IMT"), expected);

    // A new mark joins them.
    EXPECT_TRUE(PutIv(kImt, 1, 19000101));
    expected.insert(expected.begin(), {19000101, -1});
    EXPECT_EQ(DxMarks("DX1.IMT"), expected);
}

// The new mark goes in before the first end mark, and the record of 2030 stays behind it. As the
// file did not finish with an end mark, one is added.
TEST_F(Inversion, RecordsAfterTheEndMarkSurviveARewrite)
{
    WriteDx({{20070110, 1}, kEnd, {20300101, -1}}, false);
    Signs();
    EXPECT_TRUE(PutIv(kImt, -1, 20070115));
    const Marks expected{{20070110, 1}, {20070115, 1}, kEnd, {20300101, -1}, kEnd};
    EXPECT_EQ(DxMarks("DX1.IMT"), expected);
    // Setting the same mark again must leave the file as it is, without adding another end mark.
    EXPECT_TRUE(PutIv(kImt, -1, 20070115));
    EXPECT_EQ(DxMarks("DX1.IMT"), expected);
}

TEST_F(Inversion, AFileBeyondWhatIsHeldIsNeverRewritten)
{
    // More records than any real file holds: the load shows the first ones, a change is
    // refused and the file stays as it is; clearing still deletes it.
    std::string bytes;
    // The loop includes its upper limit and so writes a million and one records.
    for (int k = 0; k <= 1'000'000; ++k) {
        InversionMark m{1.0 + k, 1};
        bytes.append(reinterpret_cast<const char *>(&m), sizeof m);
    }
    WriteAll(folder + "DX1.IMT", bytes);
    EXPECT_EQ(Imt().status, 1);
    EXPECT_FALSE(PutIv(kImt, -1, 20070110));
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of bytes
    // if they differed.
    EXPECT_TRUE(ReadAll(folder + "DX1.IMT") == bytes);
    EXPECT_TRUE(PutIv(kImt, 0, 20070110));
    EXPECT_FALSE(fs::exists(folder + "DX1.IMT"));
}

// An old record is a four-byte number and two more bytes. The number is the date less 19000000,
// and its sign is the mark: -1070315 is a low on 2007-03-15. The value 99999999 ends the file.
// Once DX1.IMT is written, the old file is deleted.
TEST_F(Inversion, OldFileIsConvertedOnce)
{
    auto oldFile = [](std::vector<std::int32_t> values) {
        std::string bytes;
        for (std::int32_t v : values) {
            bytes.append(reinterpret_cast<const char *>(&v), 4);
            bytes.append(2, '\0');
        }
        return bytes;
    };
    WriteAll(folder + "D1.IMT", oldFile({990105, -1070315, 1139999, 99999999, 1070110}));
    auto r = Imt();
    ASSERT_EQ(r.status, 1);
    // The impossible date 2013-99-99 is dropped; the record after the end is not read.
    EXPECT_EQ(DxMarks("DX1.IMT"), (Marks{{19990105, 1}, {20070315, -1}, kEnd}));
    EXPECT_FALSE(fs::exists(folder + "D1.IMT"));

    // A newer DX file is never overwritten by an old file that reappears.
    const std::string dx = ReadAll(folder + "DX1.IMT");
    WriteAll(folder + "D1.IMT", oldFile({1070110, 99999999}));
    EXPECT_EQ(Imt().status, 1);
    // getIv is a second way to the marks, and it too must leave the newer file alone.
    Library::Get().getIv();
    EXPECT_EQ(ReadAll(folder + "DX1.IMT"), dx);
    EXPECT_TRUE(fs::exists(folder + "D1.IMT"));

    // An old file cut short and without its end record still converts.
    fs::remove(folder + "DX1.IMT");
    // Two loose bytes follow the only whole record. They are ignored, and the new file gets the
    // end mark that the old one lacked.
    WriteAll(folder + "D1.IMT", oldFile({1070110}) + "\x01\x02");
    EXPECT_EQ(Signs(), (std::vector<int>{0, 1, -1, 1}));
    EXPECT_EQ(DxMarks("DX1.IMT"), (Marks{{20070110, 1}, kEnd}));
}

TEST_F(Inversion, OldFileWithManyMarksConvertsWhole)
{
    const Marks marks = DailyMarksUpTo20070110(6000);
    std::string bytes;
    for (auto [date, sign] : marks) {
        // The old form is built by reversing the conversion: 20070110 with sign 1 becomes 1070110,
        // and the day before, a low, becomes -1070109.
        std::int32_t v = (date - 19000000) * sign;
        bytes.append(reinterpret_cast<const char *>(&v), 4).append(2, '\0');
    }
    std::int32_t end = 99999999;
    bytes.append(reinterpret_cast<const char *>(&end), 4).append(2, '\0');
    WriteAll(folder + "D1.IMT", bytes);
    EXPECT_EQ(Signs(), (std::vector<int>{-1, 1, -1, 1}));
    Marks expected = marks;
    expected.push_back(kEnd);
    EXPECT_EQ(DxMarks("DX1.IMT"), expected);
    EXPECT_FALSE(fs::exists(folder + "D1.IMT"));
}

// ------------------------------------------------------------------ damaged files

using Damaged = ZarvoTest;

// A damaged file may give an error or odd points, but the count must stay within the array. A
// table that ends too early is an error; nonsense inside complete rows is not, and still gives
// status 1.
TEST_F(Damaged, TablesGiveAnErrorOrPointsButNeverACrash)
{
    const std::string good = zarvo::DayTableBytes(1, 1, {{Offset(kImtBase, 20070105), 1, 1}}, true);
    std::string goodTerm, error;
    ASSERT_TRUE(zarvo::TermTableBytes(kImt, {kPlainRow, zarvo::EndRow(7, 0)}, goodTerm, error));
    // These helpers write just the rows or entries they are given, so a case can leave out the end
    // row.
    auto rows = [](const Rows &r) {
        std::string bytes, e;
        EXPECT_TRUE(zarvo::TermTableBytes(kImt, r, bytes, e));
        return bytes;
    };
    auto entries = [](std::vector<zarvo::DayEntry> e, bool end) {
        return zarvo::DayTableBytes(1, 1, e, end);
    };
    std::vector<zarvo::DayEntry> many;
    // Weekly offsets with phases that repeat from 1 to 4: a regular table in which only the number
    // of entries is wrong.
    for (int k = 0; k < 6000; ++k)
        many.push_back({5000 + 7 * k, k % 4 + 1, k});

    struct Case {
        const char *what;
        std::string day;
        std::string term;
        int status;
        const char *report; // the file named in "ZARVO I/O ERROR", or null for no report
    } cases[] = {
        {"empty day table", "", goodTerm, -1, "FILE0.IMT"},
        {"day table cut in its header", good.substr(0, 20), goodTerm, -1, "FILE0.IMT"},
        {"day table without entries", good.substr(0, 24), goodTerm, 1, nullptr},
        {"day table with a cut entry", good.substr(0, 41), goodTerm, 1, nullptr},
        {"day table of garbage", std::string(300, '\xFF'), goodTerm, 1, nullptr},
        {"absurd offsets and phases",
         entries({{INT_MAX, 1, INT_MIN}, {INT_MIN, -7, INT_MAX}, {INT_MAX, 1, 0}}, false), goodTerm,
         1, nullptr},
        {"more entries than the table holds", entries(many, false),
         rows({kPlainRow, {"2", "0", "1", ".5", ".5", ".5"}, zarvo::EndRow(3, 1)}), 1, nullptr},
        {"empty term table", good, "", -1, "FILE1.IMT"},
        {"term table cut in its first row", good, goodTerm.substr(0, 10), -1, "FILE1.IMT"},
        {"term table without end row", good, rows({kPlainRow, kPlainRow}), -1, "FILE1.IMT"},
        {"term table cut in its end row", good, goodTerm.substr(0, 40), -1, "FILE1.IMT"},
        {"term table of 30 rows", good, rows(Rows(30, kPlainRow)), 1, nullptr},
        {"numbers beyond every range", good,
         rows({{"1", "1e99", "inf", "nan", "-1e9", "1e38"},
               {"1", "-1e9", "-inf", "1e39", "1", "1"},
               {"9", "1e99", "nan"}}),
         1, nullptr},
        {"term table of garbage", good, std::string(24 * 30, '\x80'), 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty folder, since the tables written for the other two terms would
        // otherwise still lie there.
        fs::remove_all(dir);
        fs::create_directory(dir);
        Reports().clear();
        WriteAll(folder + "FILE0.IMT", c.day);
        WriteAll(folder + "FILE1.IMT", c.term);
        // The horizon 60000 is far beyond the good entry, so the load also has to deal with
        // extending a damaged cycle table.
        auto r = Imt(1, "1", 60000);
        EXPECT_EQ(r.status, c.status);
        if (c.report)
            EXPECT_EQ(Reports(), std::vector<std::string>{"ZARVO I/O ERROR " + folder + c.report});
        else
            EXPECT_TRUE(Reports().empty());
        EXPECT_TRUE(Boxes().empty());
        if (r.status == 1) {
            EXPECT_GE(r.count, 1);
            EXPECT_LE(r.count, ZARVO_POINT_RECORDS);
        }
        // Every other term reads the same damage without harm.
        for (int term : {kMdm, kLng}) {
            const std::string ext = term == kMdm ? ".MDM" : ".LNG";
            WriteAll(folder + "FILE0" + ext, c.day);
            // The term table was written with IMT's rows of 24 bytes, but these terms read rows of
            // 28, so even a good one is out of step for them. Only the upper limit of the count is
            // checked, as the status may differ.
            WriteAll(folder + "FILE1" + ext, c.term);
        }
        auto m = Mdm(1, "1", 60000);
        EXPECT_LE(m.count, ZARVO_POINT_RECORDS);
        auto l = Lng(1, "1", 60000);
        EXPECT_LE(l.count, ZARVO_POINT_RECORDS);
    }
}

TEST_F(Damaged, TableFolderEntriesThatAreNotFiles)
{
    fs::create_directory(folder + "FILE0.IMT");
    fs::create_directory(folder + "FILE1.IMT");
    EXPECT_EQ(Imt().status, -1);
    // The damaged marks lie beside a good day table, so the failure has to come from the term
    // table alone, and the last report has to name it.
    WriteAll(folder + "DX1.MDM", std::string(31, '\xFF')); // NaN dates, a cut record
    Day(kMdm, {{20070105, 1, 1}});
    fs::create_directory(folder + "FILE1.MDM");
    EXPECT_EQ(Mdm().status, -1);
    EXPECT_EQ(Reports().back(), "ZARVO I/O ERROR " + folder + "FILE1.MDM");
}

TEST_F(Damaged, InversionFilesOfGarbage)
{
    Day(kImt, {{20070105, 1, 2}});
    Term(kImt, 1, {kPlainRow, {"1", "3", "1", ".5", ".5", ".5"}});
    // Five records of twelve bytes and seven bytes over. The header and both points still come
    // out, and a new mark can be set on top of the garbage.
    WriteAll(folder + "DX1.IMT", std::string(12 * 5 + 7, '\xFF')); // NaN dates, odd length
    auto r = Imt(1, "1", 0.0);
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(r.count, 3);
    EXPECT_TRUE(PutIv(kImt, -1, 20070110));
    std::string old;
    // None of these is a valid date, and INT_MIN has no positive counterpart, so simply changing
    // its sign would overflow. Nothing is converted, and the new file holds only its end mark.
    for (std::int32_t v : {INT_MIN, INT_MAX, 0, -99999999})
        old.append(reinterpret_cast<const char *>(&v), 4).append(2, '\0');
    WriteAll(folder + "D1.IMT", old);
    // With a DX file present the old one would not be converted.
    fs::remove(folder + "DX1.IMT");
    EXPECT_EQ(Imt(1, "1", 0.0).status, 1);
    EXPECT_EQ(DxMarks("DX1.IMT"), (Marks{{21991231, 0}}));
}

// ------------------------------------------------------------------ the bundled sample tables

using SampleTables = ZarvoTest;

TEST_F(SampleTables, EverySampleMarketHasPointsOverTheSampleData)
{
    const fs::path built = fs::path(VARNAK_BIN_DIR) / "zarvo";
    ASSERT_TRUE(fs::exists(built / "FILE0.IMT"));
    // The tables are copied because a load rewrites the stamp in the day table, which would change
    // the built samples.
    for (auto &e : fs::directory_iterator(built))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir / e.path().filename());
    const double horizon = Tdt(20270630);
    struct Market {
        int fileNo;
        const char *code;
    } markets[] = {{1, "1"}, {2, "2"},   {3, "3"}, {20, "20"},
                   {9, "9"}, {15, "15"}, {7, "7"}, {18, "18"}};
    for (const Market &m : markets) {
        SCOPED_TRACE(m.code);
        // Counts the points within the period of the sample data. Points outside it, up to the
        // horizon in 2027, do not help a market over its threshold.
        auto count = [](const std::vector<int> &dates) {
            int n = 0;
            for (int d : dates)
                n += d >= 20150102 && d <= 20261211;
            return n;
        };
        auto imt = Imt(m.fileNo, m.code, horizon);
        ASSERT_EQ(imt.status, 1);
        // A count below the capacity shows that the loop came to the end of the cycle and was not
        // stopped by a full array.
        EXPECT_LT(imt.count, ZARVO_POINT_RECORDS);
        EXPECT_GT(count(imt.dates()), 100);
        auto mdm = Mdm(m.fileNo, m.code, horizon);
        ASSERT_EQ(mdm.status, 1);
        EXPECT_GT(count(mdm.dates()), 40);
        auto lng = Lng(m.fileNo, m.code, horizon);
        ASSERT_EQ(lng.status, 1);
        EXPECT_GT(count(lng.dates()), 8);
        // The sample long-term tables use the variant that counts in months.
        EXPECT_EQ(lng[0].LngVariant, 1);
    }
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Boxes().empty());
}
