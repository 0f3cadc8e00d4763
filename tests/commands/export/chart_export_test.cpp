// The File menu's chart pictures, CSV file and e-mail, through the real menu items on charts
// the main window opened; the save dialog and the mail client are answered by script.
#include "tests/support/main_window_fixture.h"

#include "chart/TMyCandleSeries.h"
#include "commands/chart_export.h"
#include "mailing/mail.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <sys/stat.h>
#include <zip.h>

using fixture::Line;

namespace
{

struct ChartExport : fixture::MainWindowTest {
    struct Seen {
        std::string title, filter, suffix, file;
    };
    std::vector<Seen> seen;

    // The next save dialog: what it was set to is recorded, then `path` is chosen (or the
    // dialog cancelled when path is empty).
    void Choose(const std::string &path)
    {
        dialogs.push_back([this, path](QDialog &d) {
            auto *f = qobject_cast<QFileDialog *>(&d);
            if (!f)
                return int(QDialog::Rejected);
            const QStringList selected = f->selectedFiles();
            seen.push_back({f->windowTitle().toStdString(),
                            f->nameFilters().join("|").toStdString(),
                            f->defaultSuffix().toStdString(),
                            selected.isEmpty() ? std::string() : selected.front().toStdString()});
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
    static long Size(const std::string &path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
    }
};

TEST_F(ChartExport, EachFileCommandSetsItsDialogAndWritesItsFile)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    struct Case {
        const char *item, *file, *title, *filter, *suffix;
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
    std::string previous;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.item);
        Choose(Path(k.file));
        Trigger(k.item);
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
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    }
    // A picture of the chart's size.
    EXPECT_EQ(QImage(QString::fromStdString(Path("a.bmp"))).size(), c->Chart1->size());
}

TEST_F(ChartExport, CancelledDialogWritesNothingAndNoChartDoesNothing)
{
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    Choose("");
    Trigger("Bitmap2");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.bmp", "*.BMP"}).isEmpty());

    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    seen.clear();
    for (const char *item : {"Bitmap2", "SpreadsheetCSV1", "Bitmap1", "Send1"}) {
        Choose(Path("x"));
        Trigger(item);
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
    for (const Case &k : {Case{"Bitmap1", nullptr}, Case{"MetaFile1", "image/x-wmf"},
                          Case{"MetaFileEMF1", "image/x-emf"}}) {
        SCOPED_TRACE(k.item);
        QGuiApplication::clipboard()->clear();
        Trigger(k.item);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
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
    int volume, oi, time;
};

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
                "1/16/2004,1.23457e+06,1.23457e+06,0.5,0.5,3,4\r\n"},
        {"intraday times padded to four digits",
         true,
         {{38000, 1, 2, 0.25, 1.75, 5, 6, 905}, {38000, 2, 3, 1, 2, 7, 8, 1430}},
         headI + "1/14/2004,0905,1,2,0.25,1.75,5,6\r\n1/14/2004,1430,2,3,1,2,7,8\r\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        c->IntraDay = k.intraday;
        c->Bars->Clear();
        c->Volumes->clear();
        c->OpenInterests->clear();
        c->BarTimes->clear();
        for (size_t i = 0; i < k.bars.size(); ++i) {
            const CsvBar &b = k.bars[i];
            c->Bars->AddCandle(double(i), b.open, b.high, b.low, b.close, std::to_string(b.day));
            c->Volumes->push_back(b.volume);
            c->OpenInterests->push_back(b.oi);
            c->BarTimes->push_back(b.time);
        }
        Choose(Path("bars.csv"));
        Trigger("SpreadsheetCSV1");
        EXPECT_EQ(Read("bars.csv"), k.expected);
    }
}

TEST_F(ChartExport, CsvThatCannotBeOpenedShowsTheRuntimesMessage)
{
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    Choose(Path("no such folder/bars.csv"));
    Trigger("SpreadsheetCSV1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No such file or directory");
    EXPECT_EQ(boxes[0].caption, "File Error");
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
}

// --- E-mail ---

struct Mails : ChartExport {
    struct Call {
        std::string program;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;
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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string file = folder + "TeeChart.jpg";
    EXPECT_EQ(calls[0].program, "xdg-email");
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{"--utf8", "--subject", "TeeChart", "--attach", file}));
    // The mail client may read the attachment later: it stays.
    EXPECT_GT(Size(file), 100);
    EXPECT_TRUE(boxes.empty());

    result = 3;
    Trigger("Send1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not email TeeChart. Mapi Error: 3");
}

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
    EXPECT_EQ(st.size, 6u);
    zip_close(zip);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DX0002.DAT", "dx0001.dat"}));

    // No mark file: an empty archive is mailed all the same.
    QDir(dir.filePath("Zarvo")).removeRecursively();
    Trigger("SendRotations1");
    ASSERT_EQ(calls.size(), 2u);
    zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip_get_num_entries(zip, 0), 0);
    zip_close(zip);
}

} // namespace
