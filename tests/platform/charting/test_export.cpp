// Pictures of a chart read back by outside readers: ImageMagick for the raster files,
// libwmf's converter for Windows metafiles, and a walk over the records of an enhanced
// metafile. Failed writes leave no file behind.
#include "ChartFixture.h"

#include "charting/Export.h"
#include "core/error.h"

#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>

namespace charting::test
{

namespace
{

// A file that cannot be opened gives an empty string, the same as an empty file, so the tests
// check a minimum size before they index into the result.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Joins four bytes with the lowest first, so D7 CD C6 9A reads as 0x9AC6CDD7. Each byte goes
// through unsigned char because a plain char of 0x80 or more may be negative and would fill the
// higher bits with ones. There is no range check: at + 3 must lie inside the string.
std::uint32_t U32(const std::string &b, size_t at)
{
    return std::uint32_t(static_cast<unsigned char>(b[at])) |
           std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8 |
           std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16 |
           std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24;
}
// Same byte order as U32, on two bytes: 90 01 gives 0x0190, which is 400.
std::uint16_t U16(const std::string &b, size_t at)
{
    return std::uint16_t(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                 << 8);
}

// Runs an outside program; its standard output, or the test is skipped when it is missing.
bool RunTool(const QString &program, const QStringList &args, QString &out, int &exitCode)
{
    // A missing program returns false with out and exitCode untouched; the skip itself is left to
    // the calling test, because GTEST_SKIP returns only from the function it stands in.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // Trimming removes a closing line break, so callers can compare the output with an exact
    // string.
    out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    // A crashed program becomes -1, so it cannot pass for the success code 0.
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

class ExportTest : public ChartTest
{
  protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        // A fatal failure here keeps the test body from running without a folder to write to.
        // QTemporaryDir deletes the folder and the exported files when the fixture is destroyed.
        ASSERT_TRUE(dir.isValid());
        chart->Title.Text = {"Export test"};
        AddBars(40);
        chart->Repaint();
        // Delivers the events already queued, so the title and bars are laid out and painted
        // before a test exports them.
        QApplication::processEvents();
    }
    std::string Path(const char *name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

struct RasterCase {
    const char *file;
    const char *format; // as ImageMagick names it
    // A plain function pointer is enough because the lambdas in the table capture nothing; the
    // chart and the path arrive as arguments.
    void (*save)(TChart &, const std::string &);
};

const RasterCase kRasterCases[] = {
    {"chart.bmp", "BMP3", [](TChart &c, const std::string &p) { SaveChartToBitmapFile(c, p); }},
    {"chart.jpg", "JPEG", [](TChart &c, const std::string &p) { SaveChartToJpegFile(c, p); }},
    {"chart.gif", "GIF", [](TChart &c, const std::string &p) { SaveChartToGifFile(c, p); }},
};

} // namespace

TEST_F(ExportTest, RasterFilesReadBackWithTheirFormatAndSize)
{
    for (const RasterCase &c : kRasterCases) {
        SCOPED_TRACE(c.file);
        c.save(*chart, Path(c.file));
        QString out;
        int code = 0;
        // A skip inside the loop leaves the whole test, so without the tool only the first format
        // gets written and none is compared.
        if (!RunTool("identify", {"-format", "%m %w %h", QString::fromStdString(Path(c.file))}, out,
                     code))
            GTEST_SKIP() << "ImageMagick identify is not installed (scripts/setup installs it)";
        EXPECT_EQ(code, 0);
        // Name, width and height are checked in one string, for example "GIF 400 300".
        EXPECT_EQ(out.toStdString(), std::string(c.format) + " 400 300");
    }
}

TEST_F(ExportTest, JpegIsProgressiveAtQualityFifty)
{
    SaveChartToJpegFile(*chart, Path("chart.jpg"));
    QString out;
    int code = 0;
    if (!RunTool("identify",
                 {"-format", "%Q %[interlace] %[colorspace]", dir.filePath("chart.jpg")}, out,
                 code))
        GTEST_SKIP() << "ImageMagick identify is not installed";
    EXPECT_EQ(out.toStdString(), "50 JPEG sRGB");
}

TEST_F(ExportTest, BitmapPixelsAreTheWidgetsOwn)
{
    SaveChartToBitmapFile(*chart, Path("chart.bmp"));
    QImage back(dir.filePath("chart.bmp"));
    ASSERT_FALSE(back.isNull());
    const QImage grab = Grab();
    ASSERT_EQ(back.size(), grab.size());
    // BMP loses nothing, so not one pixel may differ. The conversion puts the loaded picture into
    // a fixed 32-bit layout, whatever layout the reader chose.
    EXPECT_EQ(CountDifferent(back.convertToFormat(QImage::Format_RGB32), grab), 0);
}

TEST_F(ExportTest, GifKeepsTheChartsOwnColoursExactly)
{
    chart->BackWall.Color = RGB(10, 20, 30); // a colour outside the system palette
    chart->Repaint();
    SaveChartToGifFile(*chart, Path("chart.gif"));
    QImage back(dir.filePath("chart.gif"));
    if (back.isNull())
        GTEST_SKIP() << "no GIF reader in this Qt";
    const QImage grab = Grab();
    const TRect plot = chart->ChartRect();
    // Three pixels in from the corner, to sample the wall rather than the edge of the plotting
    // rectangle. The mask on the next line drops the alpha byte and compares only red, green and
    // blue.
    const QPoint inside(plot.Left + 3, plot.Top + 3);
    EXPECT_EQ(back.pixel(inside) & 0xFFFFFF, grab.pixel(inside) & 0xFFFFFF);
    // Whatever dithering does to the text's shades, almost every pixel is exact.
    EXPECT_LT(CountDifferent(back.convertToFormat(QImage::Format_RGB32), grab),
              grab.width() * grab.height() / 50);
}

TEST_F(ExportTest, WindowsMetafileConvertsWithItsTextAndFigures)
{
    SaveChartToMetafile(*chart, Path("chart.wmf"), TMetafileKind::Windows);
    const std::string wmf = ReadFile(Path("chart.wmf"));
    // The placeable header takes 22 bytes and the standard header 18, so a longer file has at
    // least the start of a record, and the fixed offsets read below are in range.
    ASSERT_GT(wmf.size(), 40u);
    // Placeable header: key, bounds, 96 units per inch, checksum of the words before it.
    EXPECT_EQ(U32(wmf, 0), 0x9AC6CDD7u);
    EXPECT_EQ(U16(wmf, 10), 400);
    EXPECT_EQ(U16(wmf, 12), 300);
    EXPECT_EQ(U16(wmf, 14), 96);
    // The checksum is the exclusive-or of the ten 16-bit words in bytes 0 to 19, and is stored
    // right after them at byte 20.
    std::uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= U16(wmf, i);
    EXPECT_EQ(U16(wmf, 20), sum);
    // The standard header's size in words matches the file; the records chain to the end.
    EXPECT_EQ(size_t(U32(wmf, 22 + 6)) * 2, wmf.size() - 22);
    size_t at = 22 + 18, records = 0;
    // Starts at a value other than 0, so a walk that finds no record cannot look as if it had
    // reached the end record.
    std::uint16_t last = 0xFFFF;
    while (at + 6 <= wmf.size()) {
        const std::uint32_t words = U32(wmf, at);
        // A record's length counts its own head, two words of size and one of function number, so
        // 3 is the least possible. A length of 0 would also keep the loop at the same place for
        // ever.
        ASSERT_GE(words, 3u);
        last = U16(wmf, at + 4);
        at += size_t(words) * 2;
        ++records;
    }
    // A last record whose length runs past the file ends the loop too, but leaves at beyond the
    // size and fails here.
    EXPECT_EQ(at, wmf.size());
    EXPECT_EQ(last, 0); // the end record
    EXPECT_GT(records, 10u);

    QString out;
    int code = 0;
    const QString svg = dir.filePath("chart.svg");
    if (!RunTool("wmf2svg", {"-o", svg, dir.filePath("chart.wmf")}, out, code))
        GTEST_SKIP() << "wmf2svg is not installed (scripts/setup installs libwmf-bin)";
    EXPECT_EQ(code, 0);
    const std::string text = ReadFile(svg.toStdString());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // The title given in SetUp must survive as searchable text, which it would not if the metafile
    // held only a picture.
    EXPECT_NE(text.find("Export test"), std::string::npos);
    EXPECT_NE(text.find("<polyline"), std::string::npos);
}

TEST_F(ExportTest, EnhancedMetafileRecordsWalkToTheEndRecord)
{
    SaveChartToMetafile(*chart, Path("chart.emf"), TMetafileKind::Enhanced);
    const std::string emf = ReadFile(Path("chart.emf"));
    // 88 bytes is the shortest enhanced metafile header, and covers the fields read up to byte 55.
    ASSERT_GE(emf.size(), 88u);
    EXPECT_EQ(U32(emf, 0), 1u);                                 // header record
    EXPECT_EQ(U32(emf, 40), 0x464D4520u);                       // " EMF"
    EXPECT_EQ(U32(emf, 48), emf.size());                        // bytes in the file
    // 400 pixels at 96 per inch are 400 * 25.4 / 96 = 105.83 mm, or 10583 units; 300 pixels give
    // 7937. The tolerance of 30 units is a little over one pixel.
    EXPECT_NEAR(double(std::int32_t(U32(emf, 32))), 10583, 30); // frame right, 0.01 mm
    EXPECT_NEAR(double(std::int32_t(U32(emf, 36))), 7937, 30);
    size_t at = 0, records = 0;
    std::uint32_t type = 0;
    std::set<std::uint32_t> types;
    while (at < emf.size()) {
        // The type and size fields need eight bytes, so this must hold before they are read; the
        // size checks after it keep the walk moving forward and inside the file.
        ASSERT_LE(at + 8, emf.size());
        type = U32(emf, at);
        const std::uint32_t size = U32(emf, at + 4);
        ASSERT_GE(size, 8u);
        ASSERT_EQ(size % 4, 0u) << "record " << records;
        ASSERT_LE(at + size, emf.size());
        types.insert(type);
        at += size;
        ++records;
    }
    EXPECT_EQ(type, 14u); // EMR_EOF
    // The count in the header includes the header record itself, as does the walk, which starts at
    // byte 0.
    EXPECT_EQ(records, U32(emf, 52));
    // Figures and text, not a picture: a polyline, a rectangle and a text record.
    EXPECT_TRUE(types.count(4) || types.count(87)) << "no polyline";
    EXPECT_TRUE(types.count(43)) << "no rectangle";
    EXPECT_TRUE(types.count(83) || types.count(84)) << "no text";
}

TEST_F(ExportTest, ClipboardHoldsTheBitmapAndTheMetafile)
{
    struct Case {
        TClipboardFormat format;
        // Null for the plain bitmap, which has no metafile bytes to compare.
        const char *mime;
    };
    for (const Case &c :
         {Case{TClipboardFormat::Bitmap, nullptr}, Case{TClipboardFormat::Metafile, "image/x-wmf"},
          Case{TClipboardFormat::EnhancedMetafile, "image/x-emf"}}) {
        CopyChartToClipboard(*chart, c.format);
        const QMimeData *data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // The image is expected with all three formats, so a program that cannot read metafiles
        // still has something to paste.
        EXPECT_EQ(image.size(), QSize(400, 300));
        if (c.mime) {
            // The chart does not change between the copy and this call, so a newly built metafile
            // must match the clipboard byte for byte.
            EXPECT_EQ(data->data(c.mime).toStdString(),
                      ChartMetafile(*chart, c.format == TClipboardFormat::Metafile
                                                ? TMetafileKind::Windows
                                                : TMetafileKind::Enhanced));
        }
    }
}

TEST_F(ExportTest, FailedWritesAreReportedAndLeaveNoFile)
{
    // A folder that does not exist: nothing can be created.
    for (const RasterCase &c : kRasterCases) {
        SCOPED_TRACE(c.file);
        const std::string path = Path("missing/") + c.file;
        EXPECT_THROW(c.save(*chart, path), Exception);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    }
    // A write that stops part of the way (the file-size limit of the process): the partial
    // JPEG or GIF is removed.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write fails
    // with an error instead, which the export code can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string jpegError, gifError;
    // Both start as true, so the test passes only if the later checks really find no file.
    bool jpegExists = true, gifExists = true;
    try {
        SaveChartToJpegFile(*chart, Path("cut.jpg"));
    } catch (const Exception &e) {
        jpegError = e.what();
    }
    jpegExists = QFileInfo::exists(dir.filePath("cut.jpg"));
    try {
        SaveChartToGifFile(*chart, Path("cut.gif"));
    } catch (const Exception &e) {
        gifError = e.what();
    }
    gifExists = QFileInfo::exists(dir.filePath("cut.gif"));
    // The limit covers every file the process writes, so it is lifted before the expectations
    // below, whose failures may go to a report file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(jpegError, "");
    EXPECT_FALSE(jpegExists);
    EXPECT_NE(gifError, "");
    EXPECT_FALSE(gifExists);
}

} // namespace charting::test
