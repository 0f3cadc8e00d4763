// Saving a chart when its window is asked to close: the period-free chart INI (pass 1), the
// per-period chart INI (pass 2) with every tool list, trend line, note and what-if value, the
// note text files, the naming of the window-state store and the leaving of the window list.
//
// The save is all or nothing: both INI images and every note text are built in memory first,
// and only then are the files replaced, each as a whole. When any step fails the files keep
// their old content, the user is told once, the window stays open and usable, and the next
// close tries again.
#include "TMDIChild.h"

#include "chart_ini_writer.h"
#include "chart_names.h"
#include "core/error.h"
#include "core/files.h"
#include "core/keystate.h"
#include "core/text.h"
#include "live_symbol_stop.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/mru.h"

#include <QMdiSubWindow>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr int kEsignalDataType = 12;
// How long a closing live chart waits for the live-data pumps to finish their work.
constexpr std::chrono::seconds kLiveBusyWait{3};

// Files replaced together: each whole, and when one of them cannot be written those already
// replaced get their old content back (or go again when they did not exist), so that a
// failed save leaves the chart's files as they were.
class FileBatch
{
  public:
    // A scratch file is replaced whole too, but not forced to the disk.
    void Add(std::string path, std::string content, bool scratch = false)
    {
        files_.push_back({std::move(path), std::move(content), scratch});
    }
    void Commit()
    {
        struct Old {
            const std::string *path;
            bool existed;
            std::string content;
        };
        std::vector<Old> done;
        try {
            for (const auto &f : files_) {
                Old old{&f.path, false, {}};
                old.existed = FileExists(f.path) && ReadWholeFile(f.path, old.content);
                if (f.scratch)
                    WriteScratchFile(f.path, f.content);
                else
                    AtomicWriteFile(f.path, f.content);
                done.push_back(std::move(old));
            }
        } catch (...) {
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                try {
                    if (it->existed)
                        AtomicWriteFile(*it->path, it->content);
                    else
                        DeleteFile(*it->path);
                } catch (...) {
                    // Best effort: the write that failed is the one reported.
                }
            }
            throw;
        }
    }

  private:
    struct File {
        std::string path, content;
        bool scratch;
    };
    std::vector<File> files_;
};

// The image of a chart INI file; a file that is there but cannot be read is an error, so
// that its keys are never replaced by an image that lacks them.
std::unique_ptr<TMemIniFile> LoadImage(const std::string &path)
{
    auto image = std::make_unique<TMemIniFile>(path);
    if (!image->Unreadable().empty())
        throw Exception("Unable to read " + path);
    return image;
}

// The first 20 characters of the item line, padded with blanks to 20.
std::string First20(const std::string &line)
{
    std::string s = line.substr(0, std::min<size_t>(line.size(), 20));
    s.resize(20, ' ');
    return s;
}
} // namespace

bool TMDIChild::NameStaysOpen() const
{
    if (!owner_)
        return false;
    for (QMdiSubWindow *w : owner_->MDIChildren()) {
        const auto *other = qobject_cast<const TMDIChild *>(w->widget());
        if (other && other != this && !other->closed_ && !other->Saved &&
            !other->openedForReport_ && SameText(other->ChartName, ChartName))
            return true;
    }
    return false;
}

void TMDIChild::FormCloseQuery(QObject *, bool &CanClose)
{
    saveFailed_ = false;
    if (discard_) {
        CanClose = true;
        return;
    }
    // Escape held at this very moment cancels the close and the save, unless it is the key of
    // the Exit command, which closes every chart with its save. A report's chart takes no keys:
    // its run closes it whatever is held.
    if (IsKeyDown(HeldKey::Escape) && !(owner_ && owner_->ExitRunning) && !openedForReport_) {
        CanClose = false;
        return;
    }
    CanClose = true;
    if (Saved)
        return;

    // The chart is saved as what it was opened as, whatever data type is current now.
    const bool live = openedDataType_ == kEsignalDataType;
    if (live) {
        const auto start = std::chrono::steady_clock::now();
        while (owner_ && owner_->Busy) {
            ProcessMessages();
            if (std::chrono::steady_clock::now() - start > kLiveBusyWait)
                break;
        }
        try {
            StopLiveSymbol(SymbolFile);
        } catch (...) {
            // A feed that cannot be stopped does not keep the chart from closing.
        }
    }

    // The parabolic variant is stored with its implied flags off; the opening switches them
    // back on from "UseParaZarvoP". Kept for the window in case the save fails.
    const bool para = PARAOn, volit = VOLITOn, zarvoPlus = ZarvoPlusOn;
    if (UseParaZarvoP)
        PARAOn = VOLITOn = ZarvoPlusOn = false;
    // So are the stop system and study the DDS system brought on: its rerun brings them back
    // on the daily chart, and no chart of another period takes them for the user's.
    if (DDSOn && DdsBroughtZarvoPlus)
        ZarvoPlusOn = false;
    if (DDSOn && DdsBroughtVolatility)
        VOLITOn = false;
    struct RestoreBrought {
        TMDIChild &c;
        bool volit, zarvoPlus;
        ~RestoreBrought()
        {
            if (c.DDSOn && c.DdsBroughtZarvoPlus)
                c.ZarvoPlusOn = zarvoPlus;
            if (c.DDSOn && c.DdsBroughtVolatility)
                c.VOLITOn = volit;
        }
    } restoreBrought{*this, volit, zarvoPlus};

    const bool autoRepaint = Chart1->AutoRepaint();
    Chart1->SetAutoRepaint(false);

    // The window-state store: <portfolio><symbol column><period suffix>[.INI].
    const std::string portfolio = owner_ ? owner_->PortfolioName : std::string();
    {
        const std::string column = WindowStateSymbol(ChartName, live);
        std::string name = SafeFileNamePart(column) + SafeFileNamePart(WindowStateSuffix());
        if (name.find('.') == std::string::npos)
            name += ".INI";
        FormStateFile = ProgramFile(SafeFileNamePart(portfolio) + name);
        FormStateSection = SafeSectionName(TrimRight(First20(ChartName)) + " FormState");
    }

    // The chart's own section, the same rule as at opening.
    {
        std::string section = First20(ChartName);
        if (section == std::string(20, ' '))
            section = SymbolFile;
        IniSection = SafeSectionName(TrimRight(section));
    }
    const std::string ownSection = IniSection;
    const std::string ownSuffix = PeriodSuffix;

    try {
        const bool report = openedForReport_;
        const bool templateMode = !report && owner_ && owner_->TemplateBusy;
        const std::string dummy = ProgramFile(SafeFileNamePart(portfolio) + "dummy.ini");

        // Pass 1: the period-free file.
        std::string section1 = ownSection;
        if (report) {
            FormStateActive = false; // a report's charts keep no window state
            ChartIniName = dummy;
        } else if (templateMode) {
            ChartIniName = ChartFilePath("template", "");
            SavedSection = ownSection;
            section1 = "template";
        } else {
            ChartIniName = ChartFilePath(SymbolFile, "");
        }
        const std::string file1 = ChartIniName;
        IniSection = section1;
        const std::unique_ptr<TMemIniFile> periodFree = LoadImage(file1);
        chart_ini::WritePeriodFreeKeys(*this, *periodFree, section1);
        IniSection = ownSection;

        if (live)
            PeriodSuffix = LivePeriodSuffix(BarMinutes, PeriodSuffix);

        // Pass 2: the per-period file. A daily chart (and a report chart) has one file for
        // both passes: its image then carries the keys of both, the later ones winning.
        std::string section2 = ownSection;
        if (report) {
            ChartIniName = dummy;
        } else if (templateMode) {
            ChartIniName = ChartFilePath("template", PeriodSuffix);
            SavedSection = ownSection;
            section2 = "template";
        } else {
            ChartIniName = ChartFilePath(SymbolFile, PeriodSuffix);
        }
        section2 = TrimRight(section2);
        const bool oneFile = ChartIniName == file1;
        std::unique_ptr<TMemIniFile> perPeriod;
        if (!oneFile)
            perPeriod = LoadImage(ChartIniName);
        TMemIniFile &image = oneFile ? *periodFree : *perPeriod;

        IniSection = section2;
        std::vector<chart_ini::NoteText> notes;
        chart_ini::WritePerPeriodKeys(
            *this, image, section2, [this](int k) { return NoteFilePath(k); }, notes);
        IniSection = ownSection;
        // The swing limit goes with the chart's settings: into a template, and into the file
        // of a period that had none (its chart drew with the daily file's, or a template's).
        if (!report) {
            const double limit = chart_ini::ReadSwingLimit(*this, 0);
            if (templateMode && !(limit > 0))
                image.DeleteKey(section2, "SwingLIMIT");
            else if (limit > 0 && (templateMode || chart_ini::TemplateSwingLimit(*this) > 0 ||
                                   !image.ValueExists(section2, "SwingLIMIT")))
                image.WriteFloat(section2, "SwingLIMIT", limit);
        }
        // Notes stay with their chart: a template carries none, and the chart's own file takes
        // its notes as they are now, so that neither saving nor applying a template loses or
        // overwrites them.
        std::unique_ptr<TMemIniFile> ownNotes;
        if (templateMode) {
            image.EraseSection(section2 + " Notes");
            notes.clear();
            const std::string ownFile = ChartFilePath(SymbolFile, PeriodSuffix);
            const bool anyNote =
                std::any_of(Notes.begin(), Notes.end(), [](const auto &n) { return bool(n); });
            if (anyNote || FileExists(ownFile)) {
                ownNotes = LoadImage(ownFile);
                chart_ini::WriteNotes(
                    *this, *ownNotes, TrimRight(ownSection),
                    [this](int k) { return NoteFilePath(k); }, notes);
            }
        }

        // Everything is built: now the files, all replaced or none.
        FileBatch batch;
        for (auto &note : notes)
            batch.Add(std::move(note.path), std::move(note.content));
        // A report chart's settings are thrown away when the next report chart opens.
        batch.Add(periodFree->FileName(), periodFree->Document().Serialize(), report);
        if (perPeriod)
            batch.Add(perPeriod->FileName(), perPeriod->Document().Serialize(), report);
        if (ownNotes)
            batch.Add(ownNotes->FileName(), ownNotes->Document().Serialize());
        batch.Commit();
    } catch (const FolderNotWritable &e) {
        // A folder that takes no file keeps no chart: the user hears of it once, and the
        // window closes as asked.
        if (owner_)
            owner_->TellFolderNotWritable(e);
        else
            ShowException(e);
    } catch (const std::exception &e) {
        // The window stays as it was before the close was asked for.
        IniSection = ownSection;
        PeriodSuffix = ownSuffix;
        PARAOn = para;
        VOLITOn = volit;
        ZarvoPlusOn = zarvoPlus;
        Chart1->SetAutoRepaint(autoRepaint);
        CanClose = false;
        saveFailed_ = true;
        ShowException(e);
        return;
    }

    // The window list names the charts open: a report's chart was never in it, and a name
    // another open chart still shows stays.
    try {
        if (owner_ && owner_->OvcMenuMRU1 && !openedForReport_ && !NameStaysOpen())
            owner_->OvcMenuMRU1->Remove(ChartName);
    } catch (...) {
        // The window list is a convenience; the chart is saved either way.
    }
    Saved = true;
}
