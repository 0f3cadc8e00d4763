#include "chart_export.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart_windows.h"
#include "charting/Export.h"
#include "core/datetime.h"
#include "core/error.h"
#include "core/files.h"
#include "core/numfmt.h"
#include "mailing/mail.h"
#include "mailing/zip_writer.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "ui/messagebox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace commands
{

namespace
{
void Add(const char *name, std::vector<std::string> menus, std::function<void(TMainForm &)> run)
{
    InstallCommand({name, std::move(menus), {}, std::move(run)});
}

charting::TChart *FrontChart(TMainForm &main)
{
    TMDIChild *c = ChartCount(main) ? ActiveChart(main) : nullptr;
    return c ? c->Chart1 : nullptr;
}

struct DialogSettings {
    const char *filter; // "description|pattern"
    const char *title;
    const char *extension;
};
const DialogSettings kEmf = {"Metafile files (*.EMF)|*.EMF", "Metafile (EMF) save", "EMF"};
const DialogSettings kWmf = {"Metafile files (*.WMF)|*.WMF", "Metafile (WMF) save", "WMF"};
const DialogSettings kBmp = {"Bitmap files (*.BMP)|*.BMP", "Bitmap save", "BMP"};
const DialogSettings kJpg = {"JPEG files (*.JPG)|*.JPG", "JPEG save", "JPG"};
const DialogSettings kGif = {"GIF files (*.GIF)|*.GIF", "GIF save", "GIF"};
const DialogSettings kCsv = {"Spreadsheet files (*.CSV)|*.CSV", "Spreadsheet (CSV) save", "CSV"};

// Sets filter, title and default extension and shows the dialog; the chosen file, or empty
// when it was cancelled.
std::string AskFileName(TMainForm &main, const DialogSettings &s)
{
    QFileDialog &dialog = SaveDialog(main);
    // The file of the previous use stays as it was, also its extension, whatever the filter.
    const QStringList previous = dialog.selectedFiles();
    const std::string filter = s.filter;
    const size_t bar = filter.find('|');
    // The description names its pattern already; files are matched in either case.
    dialog.setNameFilter(QString::fromStdString(filter.substr(0, bar)));
    dialog.setWindowTitle(QString::fromLatin1(s.title));
    dialog.setDefaultSuffix(QString::fromLatin1(s.extension));
    if (!previous.isEmpty() && !QFileInfo(previous.front()).fileName().isEmpty())
        dialog.selectFile(previous.front());
    if (ExecModal(dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return {};
    // The next use starts from this file.
    dialog.selectFile(files.front());
    return QFile::encodeName(files.front()).toStdString();
}

void SavePicture(TMainForm &main, const DialogSettings &s,
                 void (*save)(charting::TChart &, const std::string &))
{
    charting::TChart *chart = FrontChart(main);
    if (!chart)
        return;
    const std::string path = AskFileName(main, s);
    if (!path.empty())
        save(*chart, path);
}

// A price as the shortest decimal that reads back as the chart's value, in plain digits: six
// significant digits would make 38123.75 38123.8 and 112.03125 112.031, and an exponent
// (1.23457e+06, 5e-05) is read by the ASCII reader as a number that ends at the 'e'. A value a
// float holds (every price a reader gives) is written as the shortest text of that float.
std::string PriceText(double value)
{
    char text[400];
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    const float single = float(value);
    const std::to_chars_result end =
        double(single) == value
            ? std::to_chars(text, text + sizeof text, single, std::chars_format::fixed)
            : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (end.ec != std::errc())
        std::snprintf(text, sizeof text, "%g", value);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string(text);
}

void SpreadsheetCSV1Click(TMainForm &main)
{
    TMDIChild *c = ChartCount(main) ? ActiveChart(main) : nullptr;
    if (!c || !c->Bars)
        return;
    const std::string path = AskFileName(main, kCsv);
    if (path.empty())
        return;
    // Lines end in CR LF, as spreadsheet programs expect of this file.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        MessageBox(std::strerror(errno), "File Error", MB_ICONERROR);
        return;
    }
    const TMyCandleSeries &bars = *c->Bars;
    int last = bars.Count() - 1;
    while (last > 0 && bars.CloseValues[last] <= 0)
        --last;
    auto listValue = [](const std::unique_ptr<std::vector<int>> &list, int i) {
        return list && size_t(i) < list->size() ? (*list)[size_t(i)] : 0;
    };
    // The time is written whenever the bars carry one, on an intraday chart and on a daily
    // chart of intraday bars alike: without it the bars of one day read back as one date
    // many times over.
    bool timed = c->IntraDay;
    for (int i = 0; !timed && i <= last; ++i)
        timed = listValue(c->BarTimes, i) != 0;
    const char *header =
        timed ? "\"Date\",\"Time\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\""
              : "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"";
    std::fprintf(file, "%s\r\n", header);
    for (int i = 0; i <= last; ++i) {
        std::string line = DateToStr(std::strtod(bars.XLabel(i).c_str(), nullptr));
        char number[32];
        if (timed) {
            std::snprintf(number, sizeof number, ",%04d", listValue(c->BarTimes, i));
            line += number;
        }
        for (const double price :
             {bars.OpenValues[i], bars.HighValues[i], bars.LowValues[i], bars.CloseValues[i]})
            line += "," + PriceText(price);
        std::snprintf(number, sizeof number, ",%d,%d\r\n", listValue(c->Volumes, i),
                      listValue(c->OpenInterests, i));
        line += number;
        std::fputs(line.c_str(), file);
    }
    // A file that could not be written to the end (a full disk) is reported too.
    const int writeError = std::ferror(file) ? errno : 0;
    const bool closed = std::fclose(file) == 0;
    if (writeError || !closed)
        MessageBox(std::strerror(writeError ? writeError : errno), "File Error", MB_ICONERROR);
}

void MailOrThrow(const std::string &file, const std::string &subject)
{
    const int result = mailing::MailFile(file, subject);
    if (result == 0)
        return;
    std::string text = Format("Can not email TeeChart. Mapi Error: %d", result);
    if (mailing::NoMailClient(result))
        text += "\nNo mail client was found on this desktop.";
    throw Exception(text);
}

const char *const kNoTempFolder = "Can not find Temp folder";

void Send1Click(TMainForm &main)
{
    charting::TChart *chart = FrontChart(main);
    if (!chart)
        return;
    const std::string folder = MailFolder();
    if (folder.empty()) {
        MessageBox(kNoTempFolder, "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::string file = folder + "TeeChart.jpg";
    charting::JpegSettings settings;
    settings.progressive = false;
    settings.quality = 75;
    charting::SaveChartToJpegFile(*chart, file, settings);
    // The file stays for the mail client, which may read it only when the message is sent;
    // the next Send replaces it.
    MailOrThrow(file, "TeeChart");
}

void SendRotations1Click(TMainForm &)
{
    const std::string base = ProgramFile("Zarvo");
    const std::string folder = MailFolder();
    if (folder.empty()) {
        MessageBox(kNoTempFolder, "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::vector<std::string> files;
    if (DIR *dir = opendir(base.c_str())) {
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() < 2 || (name[0] != 'd' && name[0] != 'D') ||
                (name[1] != 'x' && name[1] != 'X'))
                continue;
            const std::string path = IncludeTrailingSlash(base) + name;
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files.push_back(path);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    const std::string archive = folder + "MyTps.zip";
    mailing::WriteZip(archive, files);
    MailOrThrow(archive, "Rotations");
}
} // namespace

QFileDialog &SaveDialog(TMainForm &main)
{
    static QPointer<QFileDialog> dialog;
    if (!dialog || dialog->parent() != &main) {
        dialog = new QFileDialog(&main);
        dialog->setObjectName(QStringLiteral("MySaveDialog"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The program's own dialog, so that it is the same on every desktop and scriptable.
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setSizeGripEnabled(true);
    }
    return *dialog;
}

std::string MailFolder()
{
    const std::string temp = QFile::encodeName(QDir::tempPath()).toStdString();
    if (temp.empty())
        return {};
    const std::string folder = IncludeTrailingSlash(temp) + Format("varnak-%u", unsigned(getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return {};
    return folder + "/";
}

void InstallChartExport()
{
    Add("MetaFileEMF1Click", {"MetaFileEMF1"}, [](TMainForm &main) {
        if (charting::TChart *c = FrontChart(main))
            charting::CopyChartToClipboard(*c, charting::TClipboardFormat::EnhancedMetafile);
    });
    Add("MetaFile1Click", {"MetaFile1"}, [](TMainForm &main) {
        if (charting::TChart *c = FrontChart(main))
            charting::CopyChartToClipboard(*c, charting::TClipboardFormat::Metafile);
    });
    Add("Bitmap1Click", {"Bitmap1"}, [](TMainForm &main) {
        if (charting::TChart *c = FrontChart(main))
            charting::CopyChartToClipboard(*c, charting::TClipboardFormat::Bitmap);
    });
    Add("MeatFileEMF1Click", {"MeatFileEMF1"}, [](TMainForm &main) {
        SavePicture(main, kEmf, [](charting::TChart &c, const std::string &p) {
            charting::SaveChartToMetafile(c, p, charting::TMetafileKind::Enhanced);
        });
    });
    Add("MetaFileWMF1Click", {"MetaFileWMF1"}, [](TMainForm &main) {
        SavePicture(main, kWmf, [](charting::TChart &c, const std::string &p) {
            charting::SaveChartToMetafile(c, p, charting::TMetafileKind::Windows);
        });
    });
    Add("Bitmap2Click", {"Bitmap2"}, [](TMainForm &main) {
        SavePicture(main, kBmp, [](charting::TChart &c, const std::string &p) {
            charting::SaveChartToBitmapFile(c, p);
        });
    });
    Add("JPEGJPEGfile1Click", {"JPEGJPEGfile1"}, [](TMainForm &main) {
        SavePicture(main, kJpg, [](charting::TChart &c, const std::string &p) {
            charting::SaveChartToJpegFile(c, p);
        });
    });
    Add("GIFfile1Click", {"GIFfile1"}, [](TMainForm &main) {
        SavePicture(main, kGif, [](charting::TChart &c, const std::string &p) {
            charting::SaveChartToGifFile(c, p);
        });
    });
    Add("SpreadsheetCSV1Click", {"SpreadsheetCSV1"}, SpreadsheetCSV1Click);
    Add("Send1Click", {"Send1"}, Send1Click);
    Add("SendRotations1Click", {"SendRotations1"}, SendRotations1Click);
}

} // namespace commands
