// A chart INI file fed any text: a chart window opens from it over a year of daily bars (every
// stored study, tool, note, trend line and system placed on them), is painted, and its close
// writes the file again. The written files must open and close once more, and that second
// close must write them as the first did: what one save writes, the next opening reads back.
//
// One application, one main window, one program folder and one bar set serve the whole run;
// each input only writes the chart INI, opens, paints and closes. What an input may leave behind
// (the settings file, the globals the main window read from it, chart files) is put back before
// the next, so every input runs as it would alone.
#include "chart/TMDIChild.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// 300 weekday bars from 1 June 2022, where the stored tools of the seeds lie.
std::vector<ReaderBar> YearOfBars()
{
    return fake_bars::WeekdayBars(300, EncodeDate(2022, 6, 1), [](int k, ReaderBar &b) {
        const float base = 4000.0f + static_cast<float>((k * 37) % 200);
        b.open = base;
        b.high = base + 12;
        b.low = base - 12;
        b.close = k % 3 ? base + 5 : base - 5;
        b.volume = 1000 + k;
        b.openInterest = 5000;
    });
}

const char *const kLine = "EMINI SP             ES";

void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "chart INI fuzz: %s\n", what);
        std::abort();
    }
}

// The globals the main window set from its settings and a chart may change.
struct Globals {
    int dataType = 0, maxP = 0, maxS = 0, voloiType = 0, tciUp = 0, tciDown = 0;
    bool verticalCursor = false, horizontalCursor = false;

    static Globals Now()
    {
        return {
            DataType,          MaxP, MaxS, VoloiType, TciUpColor, TciDownColor, VerticalCursorOn,
            HorizontalCursorOn};
    }
    void Restore() const
    {
        DataType = dataType;
        MaxP = maxP;
        MaxS = maxS;
        VoloiType = voloiType;
        TciUpColor = tciUp;
        TciDownColor = tciDown;
        VerticalCursorOn = verticalCursor;
        HorizontalCursorOn = horizontalCursor;
    }
};

// 64-bit FNV-1a over the files a close wrote, names and contents.
std::uint64_t HashFiles(const std::map<std::string, std::string> &files)
{
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const std::string &text) {
        for (unsigned char c : text)
            h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xff) * 1099511628211ull; // ends each text: "ab","c" differs from "a","bc"
    };
    for (const auto &[name, text] : files) {
        mix(name);
        mix(text);
    }
    return h;
}

// The written files whose second opening and close were already found to write them again.
// A later input whose first close writes the same files would open exactly what was opened
// then, in the same reset state, so its second round is skipped. The table is allocated once
// and never grows, so an input allocates nothing it does not free (libFuzzer runs an input a
// second time, and looks for leaks, whenever it does).
class RoundTrips
{
  public:
    RoundTrips() : slots_(kSlots, 0) {}
    bool Contains(std::uint64_t h) const
    {
        for (std::size_t k = h % kSlots;; k = (k + 1) % kSlots) {
            if (slots_[k] == 0)
                return false;
            if (slots_[k] == h)
                return true;
        }
    }
    void Add(std::uint64_t h)
    {
        if (h == 0 || used_ >= kSlots / 2 || Contains(h))
            return;
        std::size_t k = h % kSlots;
        while (slots_[k] != 0)
            k = (k + 1) % kSlots;
        slots_[k] = h;
        ++used_;
    }

  private:
    static constexpr std::size_t kSlots = 1 << 16;
    std::vector<std::uint64_t> slots_;
    std::size_t used_ = 0;
};

// The program folder: in memory where there is a memory file system, since every close
// writes its files through to the disk and waits for them there.
QString FolderTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base =
        QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/varnak-fuzz-chart-XXXXXX");
}

// The main window in a program folder of its own, made once for the run.
struct Program {
    QTemporaryDir dir{FolderTemplate()};
    std::unique_ptr<TMainForm> form;
    std::string settings; // the settings file as the main window left it at its start
    Globals globals;
    RoundTrips roundTrips;

    Program()
    {
        PrepareProgram(dir.path().toStdString() + "/");
        SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
        AtomicWriteFile(ProgramFolder() + "ZV175.INI",
                        "[Params]\r\nDataType=0\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        // The chart of each input is painted into an image below; drawing the window and its
        // charts on the screen as well would cost each input as much again.
        form->setUpdatesEnabled(false);
        DataType = 0;
        ReaderTable = TReaderTable{};
        fake_bars::Bind(ReaderTable);
        fake_bars::gBars = YearOfBars();
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(kLine);
        form->ComboBox1->clear();
        form->ComboBox1->addItem(QString::fromLatin1(kLine));
        form->ComboBox1->setCurrentIndex(0);
        ReadWholeFile(SettingsFile(), settings);
        globals = Globals::Now();
    }

    static std::string SettingsFile() { return ProgramFolder() + "ZV175.INI"; }

    // Puts back what an opening may have changed besides the chart files: the settings file
    // and the globals read from it.
    void RestoreSettings() const
    {
        std::string now;
        if (!ReadWholeFile(SettingsFile(), now) || now != settings)
            AtomicWriteFile(SettingsFile(), settings);
        globals.Restore();
    }

    // Every file of the program folder but the settings, by name: an INI file as its reads
    // see it (each section's keys and values; the order of the sections is the writer's
    // own), any other file as its bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
            if (name.compare(QStringLiteral("ZV175.INI"), Qt::CaseInsensitive) == 0)
                continue;
            std::string text;
            ReadWholeFile(ProgramFolder() + name.toStdString(), text);
            if (name.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
                text = IniImage(text);
            files[name.toStdString()] = text;
        }
        return files;
    }
    static std::string IniImage(const std::string &text)
    {
        IniDocument doc;
        doc.Parse(text);
        std::vector<std::string> sections;
        for (std::string name : doc.SectionNames()) {
            std::string image = "[" + name + "]\n";
            for (const std::string &key : doc.KeyNames(name)) {
                std::string value;
                doc.ReadValue(name, key, value);
                image += key + "=" + value + "\n";
            }
            sections.push_back(image);
        }
        std::sort(sections.begin(), sections.end());
        std::string out;
        for (const std::string &section : sections)
            out += section;
        return out;
    }
    void RemoveChartFiles() const
    {
        for (const auto &file : Files())
            QFile::remove(dir.path() + "/" + QString::fromStdString(file.first));
    }

    // Opens the chart as the item combo box does, paints it and closes it as the user does.
    // Both openings of an input paint: a paint fits the note boxes to their text, which the
    // close then stores. The paint is small: every study, tool and label is drawn all the same,
    // while filling a full-size picture cost as much as the rest of the paint.
    void OpenPaintClose()
    {
        const int before = form->MDIChildCount();
        form->OpenChartWindow(kLine);
        if (form->MDIChildCount() == before + 1) {
            QMdiSubWindow *sub = form->MdiArea->subWindowList(QMdiArea::CreationOrder).back();
            if (auto *chart = dynamic_cast<TMDIChild *>(sub->widget())) {
                QImage image(320, 200, QImage::Format_RGB32);
                chart->Chart1->PaintTo(&image, image.rect());
            }
            QPointer<QMdiSubWindow> window = sub;
            sub->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            // A chart that refused to close is not left for the next input.
            if (window)
                delete window.data();
        }
        Check(form->MDIChildCount() == before, "a chart window stayed open");
    }
};

Program *TheProgram()
{
    // Lives for the run; only its folder is removed at the end.
    static Program *program = [] {
        auto *made = new Program;
        std::atexit([] { QDir(program->dir.path()).removeRecursively(); });
        return made;
    }();
    return program;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Damaged counts are capped when read, but the file itself may be large; keep each run
    // to inputs a chart INI can be.
    if (size > 200000)
        return 0;
    Program &p = *TheProgram();
    Check(p.form->MDIChildCount() == 0, "a chart window of the previous input is open");
    p.RemoveChartFiles();
    p.RestoreSettings();
    AtomicWriteFile(ProgramFolder() + "ES.INI",
                    std::string(reinterpret_cast<const char *>(data), size));
    p.OpenPaintClose();
    const auto first = p.Files();
    const std::uint64_t written = HashFiles(first);
    if (p.roundTrips.Contains(written))
        return 0;
    // The second round starts from the same state as the first, but for the chart files.
    p.RestoreSettings();
    p.OpenPaintClose();
    const auto second = p.Files();
    if (second != first) {
        for (const auto &[name, text] : second) {
            auto was = first.find(name);
            if (was == first.end() || was->second != text)
                std::fprintf(stderr, "--- %s first\n%s\n--- %s second\n%s\n", name.c_str(),
                             was == first.end() ? "(none)" : was->second.c_str(), name.c_str(),
                             text.c_str());
        }
        Check(false, "a written chart INI reads back differently");
    }
    p.roundTrips.Add(written);
    return 0;
}
