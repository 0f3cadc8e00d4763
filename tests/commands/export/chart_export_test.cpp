// The File menu's chart pictures, CSV file and e-mail, through the real menu items on charts
// the main window opened; the save dialog and the mail client are answered by script.
#include "tests/support/main_window_fixture.h"

#include "chart/TMDIChild.h"
#include "core/files.h"
#include "shell/globals.h"
#include "tests/commands/ascii_data_fixture.h"

#include "chart/TMyCandleSeries.h"
#include "commands/chart_export.h"
#include "mailing/mail.h"
#include "vendor_files.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <sys/stat.h>
#include <zip.h>

using fixture::Line;

namespace
{

// Runs the File menu's export and mail commands through their real menu items and checks the
// files, clipboard data and mail calls that come out. A test queues its answer to the next dialog
// with Choose before it calls Trigger, since the dialog opens while the command runs. Two sets of
// tests build on this: one works in the ASCII reader's data folder and reads the written CSV file
// back, the other puts a recording function in place of the mail starter. Message boxes collect in
// the shared list boxes, so a test that expects a quiet command checks that the list is empty.
struct ChartExport : fixture::MainWindowTest {
    struct Seen {
        std::string title, filter, suffix, file;
    };
    // One entry for each file dialog that Choose answered, oldest first. A cancelled dialog is
    // recorded too, so the size tells how many file dialogs came up.
    std::vector<Seen> seen;

    // The next save dialog: what it was set to is recorded, then `path` is chosen (or the
    // dialog cancelled when path is empty).
    void Choose(const std::string &path)
    {
        // The path is captured by value because the handler runs later, inside Trigger, when the
        // caller's temporary string is gone.
        dialogs.push_back([this, path](QDialog &d) {
            auto *f = qobject_cast<QFileDialog *>(&d);
            // A dialog of another kind is rejected without an entry in seen, so the caller's check
            // of the count fails.
            if (!f)
                return int(QDialog::Rejected);
            // Read before selectFile below, so that it shows the name the program itself put into
            // the dialog and not the test's choice.
            const QStringList selected = f->selectedFiles();
            seen.push_back({f->windowTitle().toStdString(),
                            f->nameFilters().join("|").toStdString(),
                            f->defaultSuffix().toStdString(),
                            selected.isEmpty() ? std::string() : selected.front().toStdString()});
            // Cancelling comes after the recording: a test can still see that the dialog was
            // shown.
            if (path.empty())
                return int(QDialog::Rejected);
            f->selectFile(QString::fromStdString(path));
            return int(QDialog::Accepted);
        });
    }
    std::string Path(const std::string &name)
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // Gives -1 when the file cannot be examined, so a check for a minimum size fails for an absent
    // file as well as for a short one.
    static long Size(const std::string &path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
    }
};

// Runs the six file commands one after the other on one chart. The order of the cases matters,
// because each dialog is expected to start with the file chosen in the case before.
TEST_F(ChartExport, EachFileCommandSetsItsDialogAndWritesItsFile)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    struct Case {
        const char *item, *file, *title, *filter, *suffix;
        // Compared over strlen(magic) bytes, so the prefix has to end before the first zero byte.
        // That is why the EMF case checks a single byte: the 32-bit number 1 that starts the file
        // goes on with zeros.
        const char *magic; // the first bytes of the file
    };
    const Case cases[] = {
        {"MeatFileEMF1", "a.emf", "Metafile (EMF) save", "Metafile files (*.EMF)", "EMF", "\x01"},
        {"MetaFileWMF1", "a.wmf", "Metafile (WMF) save", "Metafile files (*.WMF)", "WMF",
         "\xD7\xCD\xC6\x9A"},
        {"Bitmap2", "a.bmp", "Bitmap save", "Bitmap files (*.BMP)", "BMP", "BM"},
        {"JPEGJPEGfile1", "a.jpg", "JPEG save", "JPEG files (*.JPG)", "JPG", "\xFF\xD8"},
        {"GIFfile1", "a.gif", "GIF save", "GIF files (*.GIF)", "GIF", "GIF8"},
        {"SpreadsheetCSV1", "a.csv", "Spreadsheet (CSV) save", "Spreadsheet files (*.CSV)", "CSV",
         "\"Date\""},
    };
    // Every new file gets the permissions the umask leaves, the picture files as the others.
    struct Umask {
        // The mask that was in force before the test. The umask belongs to the whole process, and
        // a failed ASSERT returns early from the test, so the destructor puts it back on whatever
        // path the test ends, after the second mask set further down as well.
        mode_t old;
        explicit Umask(mode_t mask) : old(::umask(mask)) {}
        ~Umask() { ::umask(old); }
    } const umask(022);
    // Empty in the first round, where no earlier command has chosen a file and the starting name
    // is not checked.
    std::string previous;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.item);
        Choose(Path(k.file));
        Trigger(k.item);
        // The pointer difference is the index of the case, so after case 0 one dialog has been
        // seen, after case 1 two. A command that opened no dialog, or two, stops the test here. It
        // works because k is a reference into the array; a copy would have another address.
        ASSERT_EQ(seen.size(), size_t(&k - cases) + 1);
        EXPECT_EQ(seen.back().title, k.title);
        EXPECT_EQ(seen.back().filter, k.filter);
        EXPECT_EQ(seen.back().suffix, k.suffix);
        // The dialog opens with the file the previous command chose.
        if (!previous.empty()) {
            EXPECT_EQ(seen.back().file, previous);
        }
        previous = Path(k.file);
        const std::string bytes = Read(k.file);
        EXPECT_EQ(bytes.substr(0, std::strlen(k.magic)), k.magic);
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        struct stat st {
        };
        ASSERT_EQ(::stat(Path(k.file).c_str(), &st), 0);
        // The mask 0777 drops the file type bits of st_mode. A file created with 0666 under umask
        // 022 ends as 0644.
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    // Another umask, another mode.
    ::umask(002);
    // A name not used before, so the file is created under the new mask: 0666 without 002 is 0664.
    Choose(Path("b.gif"));
    Trigger("GIFfile1");
    struct stat st {
    };
    ASSERT_EQ(::stat(Path("b.gif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    // A picture of the chart's size.
    EXPECT_EQ(QImage(QString::fromStdString(Path("a.bmp"))).size(), c->Chart1->size());
}

// Reads four bytes, lowest first, as a signed number: 2B 00 00 00 gives 43. The loop starts at the
// highest byte and shifts it up. The cast to unsigned char keeps a byte of 0x80 or more from
// spreading its sign over the other bits. The index is not checked here, so the caller must know
// that at + 3 lies within the string.
std::int32_t I32(const std::string &b, size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(b[at + size_t(k)]);
    return static_cast<std::int32_t>(v);
}

// Checks the header's own figures first, then walks the records to find the farthest point drawn
// and compares it with those figures, and last lets a separate converter read the file.
TEST_F(ChartExport, TheEmfHeaderBoundsEncloseEverythingTheChartDraws)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    c->parentWidget()->resize(1601, 840);
    QCoreApplication::processEvents();
    // Taken after the events have been processed, so that the layout has followed the resize and
    // this is the size the export will see.
    const QSize size = c->Chart1->size();
    Choose(Path("a.emf"));
    Trigger("MeatFileEMF1");
    const std::string emf = Read("a.emf");
    // The header fields read below reach up to byte 103, so a shorter file has to stop the test
    // here.
    ASSERT_GE(emf.size(), 108u);
    // The bounds are the chart's pixels up to its right and bottom edges, and the reference
    // device has the frame's 96 pixels per inch.
    EXPECT_EQ(I32(emf, 8), 0);
    EXPECT_EQ(I32(emf, 12), 0);
    EXPECT_EQ(I32(emf, 16), size.width());
    EXPECT_EQ(I32(emf, 20), size.height());
    // The frame is in hundredths of a millimetre: at 96 pixels per inch 960 pixels are 10 inches,
    // or 25400. One unit of tolerance allows for rounding.
    EXPECT_NEAR(I32(emf, 32), size.width() * 2540 / 96, 1);
    // Device width in pixels over its width in millimetres: 960 pixels on 254 mm give 96. Whole
    // millimetres are coarse, hence the wider tolerance; the next line repeats the check in
    // micrometres and can be stricter.
    EXPECT_NEAR(I32(emf, 72) * 25.4 / I32(emf, 80), 96, 0.5);
    EXPECT_NEAR(I32(emf, 72) * 25400.0 / I32(emf, 100), 96, 0.01);
    // Every point of the rectangles and lines lies within the bounds.
    int right = 0, bottom = 0, figures = 0;
    // Starts behind the header, whose length stands at offset 4. Each record begins with its type
    // and its length, four bytes each, and the condition makes sure both can be read.
    for (size_t at = I32(emf, 4); at + 8 <= emf.size();) {
        const std::int32_t type = I32(emf, at), length = I32(emf, at + 4);
        // A length includes the eight bytes of type and length. A smaller one means a damaged
        // file, and a length of 0 would keep the loop at the same place for ever.
        ASSERT_GE(length, 8);
        if (type == 43) { // rectangle: its right and bottom edges are not drawn
            // The rectangle's box starts at offset 8 as left, top, right, bottom. A right edge of
            // 100 counts as pixel 99.
            right = std::max(right, I32(emf, at + 16) - 1);
            bottom = std::max(bottom, I32(emf, at + 20) - 1);
            ++figures;
        } else if (type == 3 || type == 4) { // polygon and polyline
            // The point count stands at offset 24, behind the record's own bounds, and the points
            // follow from 28 with eight bytes each: point 2 has its x at 44 and its y at 48.
            for (std::int32_t k = 0; k < I32(emf, at + 24); ++k) {
                right = std::max(right, I32(emf, at + 28 + size_t(k) * 8));
                bottom = std::max(bottom, I32(emf, at + 32 + size_t(k) * 8));
            }
            ++figures;
        } else if (type == 86 || type == 87) { // the same of 16-bit points
            for (std::int32_t k = 0; k < I32(emf, at + 24); ++k) {
                // Here a point takes four bytes, two for x and two for y, so point 2 starts at 36.
                const size_t point = at + 28 + size_t(k) * 4;
                // I32 picks up both coordinates at once. The low half is x, and the cast to
                // int16_t restores its sign, so 0xFFFF counts as -1 and not as 65535.
                right = std::max<int>(right, std::int16_t(I32(emf, point) & 0xFFFF));
                // Reading from point + 2 puts y in the low half. The upper half is already the
                // next point, or the next record after the last point, and is masked away.
                bottom = std::max<int>(bottom, std::int16_t(I32(emf, point + 2) & 0xFFFF));
            }
            ++figures;
        }
        at += size_t(length);
    }
    // Keeps the bounds checks from passing on nothing: if no record type were recognised, right
    // and bottom would stay 0 and fit any header.
    EXPECT_GT(figures, 10);
    EXPECT_LE(right, I32(emf, 16));
    EXPECT_LE(bottom, I32(emf, 20));
    // The upper limits alone would also accept a drawing squeezed into the left corner. For a
    // width of 1600 the drawing has to reach at least 1440.
    EXPECT_GE(right, size.width() * 9 / 10) << "the drawing reaches the right part of the chart";

    // An outside reader that sizes its picture by the header shows the whole chart.
    if (QStandardPaths::findExecutable(QStringLiteral("emf2svg-conv")).isEmpty())
        GTEST_SKIP() << "emf2svg-conv is not installed (scripts/setup installs emf2svg)";
    // Where the converter is absent the test has left by now, but the header and record checks
    // above have already run.
    QProcess convert;
    convert.start(QStringLiteral("emf2svg-conv"),
                  {QStringLiteral("-i"), QString::fromStdString(Path("a.emf")),
                   QStringLiteral("-o"), QString::fromStdString(Path("a.svg"))});
    // Also false when the program could not be started, so the exit code below belongs to a run
    // that ended.
    ASSERT_TRUE(convert.waitForFinished(60000));
    EXPECT_EQ(convert.exitCode(), 0);
    const QString svg = QString::fromStdString(Read("a.svg"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<svg[^>]* width=\"([0-9.]+)\" height=\"([0-9.]+)\""))
            .match(svg);
    ASSERT_TRUE(m.hasMatch()) << svg.left(300).toStdString();
    EXPECT_GE(m.captured(1).toDouble(), right);
    EXPECT_GE(m.captured(2).toDouble(), bottom);
}

// Covers two ways in which a command must leave no trace: the user cancels the dialog, or there is
// no chart to export.
TEST_F(ChartExport, CancelledDialogWritesNothingAndNoChartDoesNothing)
{
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    Choose("");
    Trigger("Bitmap2");
    // The dialog did come up; together with the empty folder listing this shows that it was the
    // cancelling that stopped the file.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.bmp", "*.BMP"}).isEmpty());

    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    // Drops the entry of the cancelled dialog, so that one recorded from here on comes from a
    // command without a chart.
    seen.clear();
    for (const char *item : {"Bitmap2", "SpreadsheetCSV1", "Bitmap1", "Send1"}) {
        // The answer is queued although no dialog is expected: should one open, it is recorded in
        // seen and fails the check below.
        Choose(Path("x"));
        Trigger(item);
        // Takes away the unused answer, which would otherwise still be waiting when the next
        // command runs.
        dialogs.clear();
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChartExport, ClipboardCommandsPutThePictureThere)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    struct Case {
        const char *item, *mime;
    };
    // The plain bitmap has no format name of its own to look for, so its mime is null and just the
    // image is checked.
    for (const Case &k : {Case{"Bitmap1", nullptr}, Case{"MetaFile1", "image/x-wmf"},
                          Case{"MetaFileEMF1", "image/x-emf"}}) {
        SCOPED_TRACE(k.item);
        // Without this the picture left by the command before could satisfy the checks.
        QGuiApplication::clipboard()->clear();
        Trigger(k.item);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        // The two metafile commands are held to this as well: beside their own format they must
        // offer an ordinary image of the chart's size.
        EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), c->Chart1->size());
        if (k.mime) {
            EXPECT_GT(data->data(k.mime).size(), 100);
        }
    }
}

// --- CSV ---

struct CsvBar {
    int day; // day number
    double open, high, low, close;
    // The time is the clock time as a number, hour times 100 plus minute: 905 is 09:05 and is
    // written as 0905.
    int volume, oi, time;
};

// Replaces the bars of one open chart by those of each case and compares the whole file, line ends
// included.
TEST_F(ChartExport, CsvHoldsEveryBarUpToTheLastWithAClose)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    const std::string head = "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\r\n";
    const std::string headI =
        "\"Date\",\"Time\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\r\n";
    // Day 38000 is 1/14/2004, 38001 the day after.
    struct Case {
        const char *what;
        bool intraday;
        std::vector<CsvBar> bars;
        std::string expected;
    };
    // Bars at the end whose close is 0 or -1 are left out, so the five bars of the third case give
    // three rows, while a chart of one blank bar still gets its row. The price 1234567 has to come
    // out in full; printing with six significant digits would make it 1.23457e+06.
    const std::vector<Case> cases = {
        {"no bars", false, {}, head},
        {"one blank bar",
         false,
         {{38000, 0, 0, 0, 0, 0, 0, 0}},
         head + "1/14/2004,0,0,0,0,0,0\r\n"},
        {"blank bars at the end left out, a blank bar inside kept",
         false,
         {{38000, 10, 11, 9, 10.5, 100, 7, 0},
          {38001, 0, 0, 0, 0, 0, 0, 0},
          {38002, 1234567.0, 1234567.0, 0.5, 0.5, 3, 4, 0},
          {38003, 0, 0, 0, 0, 0, 0, 0},
          {38004, 0, 0, 0, -1, 0, 0, 0}},
         head + "1/14/2004,10,11,9,10.5,100,7\r\n1/15/2004,0,0,0,0,0,0\r\n"
                "1/16/2004,1234567,1234567,0.5,0.5,3,4\r\n"},
        {"intraday times padded to four digits",
         true,
         {{38000, 1, 2, 0.25, 1.75, 5, 6, 905}, {38000, 2, 3, 1, 2, 7, 8, 1430}},
         headI + "1/14/2004,0905,1,2,0.25,1.75,5,6\r\n1/14/2004,1430,2,3,1,2,7,8\r\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        c->IntraDay = k.intraday;
        // The bars, volumes, open interests and times belong together by index, so the four are
        // emptied and refilled in step.
        c->Bars->Clear();
        c->Volumes->clear();
        c->OpenInterests->clear();
        c->BarTimes->clear();
        for (size_t i = 0; i < k.bars.size(); ++i) {
            const CsvBar &b = k.bars[i];
            // The day number travels as the bar's label text; the date in the expected row is made
            // from it, 38000 becoming 1/14/2004.
            c->Bars->AddCandle(double(i), b.open, b.high, b.low, b.close, std::to_string(b.day));
            c->Volumes->push_back(b.volume);
            c->OpenInterests->push_back(b.oi);
            c->BarTimes->push_back(b.time);
        }
        // The same file name in each round, so a longer file from the round before must be fully
        // replaced.
        Choose(Path("bars.csv"));
        Trigger("SpreadsheetCSV1");
        EXPECT_EQ(Read("bars.csv"), k.expected);
    }
}

// The CSV file of a chart, saved into the data folder of the ASCII reader (its m/d/yyyy dates
// and its heading are forms that reader takes), is a chart of the very same bars: every price as
// the chart holds it, however many digits it has, the largest and the smallest. With two charts
// open the one in front is written.
struct CsvOfAnAsciiChart : AsciiDataTest {
    // Answers the next file dialog with the given path but records nothing, since these tests look
    // at the file's contents alone.
    void Choose(const std::string &path)
    {
        dialogs.push_back([path](QDialog &d) {
            auto *f = qobject_cast<QFileDialog *>(&d);
            if (!f)
                return int(QDialog::Rejected);
            f->selectFile(QString::fromStdString(path));
            return int(QDialog::Accepted);
        });
    }
};

// Goes once round: text file, chart, CSV file, chart again. The CSV text must equal the first file
// byte for byte, and the second chart must equal the first value for value.
TEST_F(CsvOfAnAsciiChart, ReadBackByTheAsciiReaderItIsTheSameChart)
{
    const std::string heading = "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\r\n";
    // Prices that a fixed number of digits would spoil, from 0.00004 up to 999999872. The largest
    // ones are multiples of 64, the distance between neighbouring floats at that size, so a float
    // holds them exactly. The volume 2147483647 is the greatest signed 32-bit number.
    const std::vector<std::string> lines = {
        "1/5/2026,38123.75,38200.25,38001.5,38150.75,1000,20",
        "1/6/2026,112.03125,112.5,111.96875,112.40625,2000,30",
        "1/7/2026,0.00005,0.00007,0.00004,0.00006,3,4",
        "1/8/2026,1234567.5,1250000.5,1230000,1240000,5,6",
        "1/9/2026,987654272,999999872,900000000,950000000,2147483647,0",
    };
    std::string text = heading;
    for (const std::string &line : lines)
        text += line + "\r\n";
    AtomicWriteFile(Item("NK.CSV"), text);
    // A second item with other bars. It comes first in the list and is opened first, which leaves
    // the NK chart in front; if the wrong chart were exported, the comparison with text would
    // fail.
    AtomicWriteFile(Item("AA.CSV"), heading + "1/5/2026,1,2,0.5,1.5,7,8\r\n");
    UseAsciiReader(0, 4, 4, false, 3);
    ASSERT_EQ(form->ItemList->Lines().size(), 2u);
    TMDIChild *other = Open(form->ItemList->Lines()[0]);
    TMDIChild *chart = Open(form->ItemList->Lines()[1]);
    ASSERT_TRUE(other && chart);
    ASSERT_GE(chart->Bars->Count(), int(lines.size()));

    Choose(Item("NKX.CSV"));
    Trigger("SpreadsheetCSV1");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    std::string written;
    ReadWholeFile(Item("NKX.CSV"), written);
    EXPECT_EQ(written, text);

    // The list has to be read again before the file just written shows up in it; NKX comes third,
    // after AA and NK.
    form->LoadItemList();
    ASSERT_EQ(form->ItemList->Lines().size(), 3u);
    TMDIChild *again = Open(form->ItemList->Lines()[2]);
    ASSERT_TRUE(again);
    ASSERT_GE(again->Bars->Count(), int(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i) {
        SCOPED_TRACE(lines[std::size_t(i)]);
        EXPECT_EQ(again->Bars->XLabel(i), chart->Bars->XLabel(i));
        // The prices are compared exactly, without a tolerance: one lost digit in the CSV file
        // counts as a failure.
        EXPECT_EQ(again->Bars->OpenValues[i], chart->Bars->OpenValues[i]);
        EXPECT_EQ(again->Bars->HighValues[i], chart->Bars->HighValues[i]);
        EXPECT_EQ(again->Bars->LowValues[i], chart->Bars->LowValues[i]);
        EXPECT_EQ(again->Bars->CloseValues[i], chart->Bars->CloseValues[i]);
        EXPECT_EQ((*again->Volumes)[std::size_t(i)], (*chart->Volumes)[std::size_t(i)]);
        EXPECT_EQ((*again->OpenInterests)[std::size_t(i)], (*chart->OpenInterests)[std::size_t(i)]);
    }
}

// A per-symbol file of hourly bars stored as a chart with no period of its own opens as a daily
// chart of its hourly bars, many a day. Its CSV file carries each bar's time, so that the ASCII
// reader (its time option on) reads it back as those very bars, in their order, and a chart of
// the file shows them again, each with its time.
TEST_F(CsvOfAnAsciiChart, AnIntradayFileOpenedAsDailyReadsBackWithItsTimes)
{
    namespace fs = std::filesystem;
    // The reader library has to lie in the program's folder, and the data type and folder have to
    // be set, before BindReader is called below.
    fs::copy_file(std::string(VARNAK_BIN_DIR) + "/rdsymf.so", ProgramFile("rdsymf.so"));
    const std::string ensign = ProgramFile("ensign");
    fs::create_directories(ensign);
    // Three weekdays of eight hourly bars from 09:00, each a few cents above the bar before.
    constexpr int kDays = 3, kHours = 8;
    std::string records;
    const int64_t monday = 1767571200; // 2026-01-05 00:00 UTC
    for (int d = 0; d < kDays; ++d)
        for (int h = 0; h < kHours; ++h) {
            // With n = d * 8 + h the close is 50 + n / 4. Day 1, hour 2 is n = 10: close 52.5,
            // volume 110, stamped 11:00 on 2026-01-06. The prices are multiples of 1/8, which a
            // float holds exactly, so they can be compared without a tolerance.
            const float close = 50.0f + float(d * kHours + h) * 0.25f;
            records += varnak::vendorfiles::SymfRecord(int32_t(monday + d * 86400 + (9 + h) * 3600),
                                                       close - 0.125f, close + 0.5f, close - 0.5f,
                                                       close, 100 + d * kHours + h);
        }
    varnak::vendorfiles::WriteFile(ensign + "/SMALL.60", records);
    DataType = 11;
    DataFolder = ensign + "/";
    form->BindReader();
    form->LoadItemList();
    ASSERT_EQ(form->ItemList->Lines().size(), 1u);
    TMDIChild *chart = Open(form->ItemList->Lines().front());
    ASSERT_TRUE(chart);
    // The point of the test: the chart counts as daily, yet its bars have times, and the CSV file
    // must have the time column all the same.
    ASSERT_FALSE(chart->IntraDay);
    ASSERT_GE(chart->Bars->Count(), kDays * kHours);
    ASSERT_GE(chart->BarTimes->size(), std::size_t(kDays * kHours));
    // The second bar of the first day, 10:00, as hour times 100 plus minute.
    EXPECT_EQ((*chart->BarTimes)[1], 1000);

    Choose(Item("SMALL.CSV"));
    Trigger("SpreadsheetCSV1");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    std::string written;
    ReadWholeFile(Item("SMALL.CSV"), written);
    // Cuts out the first two lines: the inner find gives the end of the heading, the outer one the
    // end of the first row, and the last + 1 keeps its newline. The row is bar 0, with close 50,
    // open 49.875 and volume 100.
    EXPECT_EQ(written.substr(0, written.find('\n', written.find('\n') + 1) + 1),
              "\"Date\",\"Time\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\r\n"
              "1/5/2026,0900,49.875,50.5,49.5,50,100,0\r\n");

    // The ASCII reader with the time option: m/d/yyyy dates, CSV files, an open column.
    UseAsciiReader(1, 4, 4, false, 3);
    ASSERT_EQ(form->ItemList->Lines().size(), 1u);
    boxes.clear();
    // Asks the reader directly, without a chart in between, so a wrong bar here points to the file
    // or the reader and not to the chart.
    ASSERT_EQ(ReaderTable.OpenComm(data.c_str(), 0), 1);
    std::vector<ReaderBar> back;
    // ReadComm hands out one bar per call and returns 1 for it; another result ends the loop.
    for (ReaderBar bar{}; ReaderTable.ReadComm(&bar) == 1;)
        back.push_back(bar);
    ReaderTable.CloseComm();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_EQ(back.size(), std::size_t(kDays * kHours));
    for (int i = 0; i < kDays * kHours; ++i) {
        SCOPED_TRACE(i);
        const ReaderBar &b = back[std::size_t(i)];
        // The chart's label is the day number as text, so the reader's year, month and day are
        // turned into the same number.
        EXPECT_EQ(EncodeDate(b.year, b.month, b.day),
                  std::strtod(chart->Bars->XLabel(i).c_str(), nullptr));
        EXPECT_EQ(b.time, (*chart->BarTimes)[std::size_t(i)]);
        // The chart's value is narrowed to float first, so both sides are compared at the reader's
        // precision.
        EXPECT_EQ(b.open, float(chart->Bars->OpenValues[i]));
        EXPECT_EQ(b.high, float(chart->Bars->HighValues[i]));
        EXPECT_EQ(b.low, float(chart->Bars->LowValues[i]));
        EXPECT_EQ(b.close, float(chart->Bars->CloseValues[i]));
        EXPECT_EQ(b.volume, (*chart->Volumes)[std::size_t(i)]);
    }
    // Its chart, opened as daily too, holds the same bars with their times.
    TMDIChild *again = Open(form->ItemList->Lines().front());
    ASSERT_TRUE(again);
    ASSERT_GE(again->BarTimes->size(), std::size_t(kDays * kHours));
    for (int i = 0; i < kDays * kHours; ++i) {
        EXPECT_EQ(again->Bars->XLabel(i), chart->Bars->XLabel(i)) << i;
        EXPECT_EQ((*again->BarTimes)[std::size_t(i)], (*chart->BarTimes)[std::size_t(i)]) << i;
        EXPECT_EQ(again->Bars->CloseValues[i], chart->Bars->CloseValues[i]) << i;
    }
    // And written out again it is the same file.
    Choose(Item("AGAIN.TXT"));
    // The chart opened last is in front, so this writes the one read back from the CSV file and
    // not the original.
    Trigger("SpreadsheetCSV1");
    std::string rewritten;
    ReadWholeFile(Item("AGAIN.TXT"), rewritten);
    EXPECT_TRUE(rewritten == written);
}

// The folder in the path does not exist, so opening the file fails, and the system's text for that
// error must reach the user in a box.
TEST_F(ChartExport, CsvThatCannotBeOpenedShowsTheRuntimesMessage)
{
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    Choose(Path("no such folder/bars.csv"));
    Trigger("SpreadsheetCSV1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No such file or directory");
    EXPECT_EQ(boxes[0].caption, "File Error");
    // Masked, so that other flags of the box, such as its buttons, do not matter.
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
}

// --- E-mail ---

struct Mails : ChartExport {
    struct Call {
        std::string program;
        std::vector<std::string> args;
    };
    // What the commands asked the mail starter to do, in order; no real mail program runs.
    std::vector<Call> calls;
    // What the replaced starter returns. It is read at the time of the call, so a test can change
    // it between two commands; 0 stands for success and brings no box.
    int result = 0;
    void SetUp() override
    {
        ChartExport::SetUp();
        mailing::SetMailRunnerForTesting(
            [this](const std::string &program, const std::vector<std::string> &args) {
                calls.push_back({program, args});
                return result;
            });
    }
    void TearDown() override
    {
        // The replacement function holds a pointer to this fixture, so it has to be taken out
        // before the fixture goes.
        mailing::SetMailRunnerForTesting(nullptr);
        ChartExport::TearDown();
    }
};

TEST_F(Mails, SendMailsTheChartAsAJpegFromTheUsersOwnFolder)
{
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    Trigger("Send1");
    ASSERT_EQ(calls.size(), 1u);
    const std::string folder = commands::MailFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Only the owner may enter or read the folder the attachment lies in.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The name is joined on directly, so MailFolder has to return its path with a slash at the
    // end.
    const std::string file = folder + "TeeChart.jpg";
    EXPECT_EQ(calls[0].program, "xdg-email");
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{"--utf8", "--subject", "TeeChart", "--attach", file}));
    // The mail client may read the attachment later: it stays.
    EXPECT_GT(Size(file), 100);
    EXPECT_TRUE(boxes.empty());

    // The mail starter's failures: no mail client on the desktop (none found, or the starter
    // itself missing) is said so beside the error number.
    const struct {
        int result;
        const char *text;
    } failures[] = {
        {3, "Can not email TeeChart. Mapi Error: 3\nNo mail client was found on this desktop."},
        {-1, "Can not email TeeChart. Mapi Error: -1\nNo mail client was found on this desktop."},
        {4, "Can not email TeeChart. Mapi Error: 4"},
    };
    for (const auto &f : failures) {
        // Emptied in each round, so that the single box found below belongs to this failure code.
        boxes.clear();
        result = f.result;
        Trigger("Send1");
        ASSERT_EQ(boxes.size(), 1u) << f.result;
        EXPECT_EQ(boxes[0].text, f.text);
    }
}

// Two files match, in different letter case. The other two entries test the limits of the choice:
// a file without the dx prefix, and a folder that has the prefix but is no file.
TEST_F(Mails, SendRotationsArchivesTheInversionMarkFiles)
{
    QDir(dir.path()).mkdir("Zarvo");
    AtomicWriteFile(ProgramFile("Zarvo/dx0001.dat"), "first");
    AtomicWriteFile(ProgramFile("Zarvo/DX0002.DAT"), "second");
    AtomicWriteFile(ProgramFile("Zarvo/other.dat"), "not a mark file");
    QDir(dir.path()).mkpath("Zarvo/dxfolder");
    Trigger("SendRotations1");
    ASSERT_EQ(calls.size(), 1u);
    const std::string archive = commands::MailFolder() + "MyTps.zip";
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{"--utf8", "--subject", "Rotations", "--attach", archive}));
    int error = 0;
    zip_t *zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    ASSERT_TRUE(zip);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.push_back(zip_get_name(zip, zip_uint64_t(i), 0));
    zip_stat_t st;
    ASSERT_EQ(zip_stat(zip, "DX0002.DAT", 0, &st), 0);
    // The length of the text "second", which shows that the contents were stored under the name as
    // it is spelled on disk.
    EXPECT_EQ(st.size, 6u);
    zip_close(zip);
    // The order within the archive is not part of the check. After sorting, capitals come before
    // small letters, so DX0002.DAT stands first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DX0002.DAT", "dx0001.dat"}));

    // No mark file: an empty archive is mailed all the same.
    QDir(dir.filePath("Zarvo")).removeRecursively();
    Trigger("SendRotations1");
    ASSERT_EQ(calls.size(), 2u);
    zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    ASSERT_TRUE(zip);
    // The archive at this path held two files a moment ago; zero entries show that it was made
    // anew and not added to.
    EXPECT_EQ(zip_get_num_entries(zip, 0), 0);
    zip_close(zip);
}

} // namespace
