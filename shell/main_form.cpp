#include "main_form.h"

#include "chart_font.h"
#include "chart_window.h"
#include "command_table.h"
#include "core/error.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "data_types.h"
#include "globals.h"
#include "libraries.h"
#include "live_data.h"
#include "services/csi_auto_proxy.h"
#include "tc2000.h"
#include "ui/application.h"
#include "ui/formstate.h"
#include "ui/messagebox.h"
#include "ui/mru.h"
#include "ui/quit_request.h"
#include "ui/statusbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>
#include <clocale>

namespace
{
// The store of the window placement, the chart font and the portfolio list.
constexpr const char *kUpdateIni = "ZV175.INI";
constexpr const char *kFormStateStore = "zv175.INI";
// What an exit asked for by the system could not save, for the next start to tell.
constexpr const char *kNotSavedSection = "NotSavedAtExit";
constexpr size_t kNotSavedKept = 20;

template <typename F> void Guarded(F &&f)
{
    try {
        f();
    } catch (...) {
        // The step's failure is not reported; the handler goes on with the next step.
    }
}

// A control's hint stays in panel 1 while the pointer is on that control. The toolkit sends
// the control its leave only when it tracked the pointer onto it; after a drop-down list or a
// menu closes, the window system can put the pointer back on the control behind the toolkit's
// tracking, and the hint then stayed until another control showed its own. The pointer
// entering any other control of the main window takes such a hint away.
class HintFollowsPointer : public QObject
{
  public:
    explicit HintFollowsPointer(TMainForm &main) : QObject(&main), main_(main)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::StatusTip && type != QEvent::Enter)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        if (type == QEvent::StatusTip) {
            // Seen first at the control that shows it, then at each of its parents.
            const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
            if (tip.isEmpty() || widget->window() != &main_) {
                owner_ = nullptr;
            } else if (widget->statusTip() == tip) {
                owner_ = widget;
                const std::string text = FromQString(tip);
                const size_t bar = text.find('|');
                shown_ = bar == std::string::npos ? text : text.substr(bar + 1);
            }
        } else if (owner_ && widget != owner_ && widget->window() == &main_ &&
                   !owner_->isAncestorOf(widget)) {
            owner_ = nullptr;
            // Only the hint itself: a read-out or a message written since stays.
            if (main_.StatusBar && main_.StatusBar->Text(1) == shown_)
                main_.ApplicationEvents1Hint("");
        }
        return false;
    }

  private:
    TMainForm &main_;
    QPointer<QWidget> owner_;
    std::string shown_;
};

void SetComboFontBlack(QComboBox *combo)
{
    QPalette pal = combo->palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    combo->setPalette(pal);
}
} // namespace

TMainForm::TMainForm(QWidget *owner) : QMainWindow(owner)
{
    // One copy of the program works on a folder: a second one, started while the first runs,
    // changes none of its files (not even by a Shift held at this start), so that what the
    // first one saves is what stays. Its settings read says so.
    if (!ClaimFolderForThisProcess(ProgramFolder())) {
        keptFolder_ = IncludeTrailingSlash(ProgramFolder());
        KeepUnchanged(keptFolder_);
    }
    BuildComponents();
    BindDataSourceCommands();
    BindInstalledCommands();
    // Escape is File › Exit, but first it closes the item list or a menu that is dropped down.
    InstallPopupTakesEscape();
    // A file the program keeps that is found damaged is told in a box, by name.
    SetDamagedFileReporter(
        [](const std::string &text) { MessageBox(text, ApplicationTitle(), MB_ICONWARNING); });
    // The store is the update INI: one that cannot be used is said, and set aside, before the
    // portfolio list is read from it.
    SetAsideUnusableSettings(UpdateIniPath());
    // The portfolio list comes from the store while the form is built, before anything
    // below can delete the store.
    Guarded([&] {
        TIniFile store(ProgramFile(kFormStateStore));
        OvcMenuMRU2->Load(store, "OvcMenuMRU2");
    });
    ApplyConstructorStates();
    move(0, 0);
    OvcMenuMRU1->SetVisible(true);
    OvcMenuMRU1->OnClick = [this](const std::string &entry) { OvcMenuMRU1Click(entry); };
    OvcMenuMRU2->OnClick = [this](const std::string &entry) { OvcMenuMRU2Click(entry); };
    SetApplicationExceptionHandler(
        [this](const std::exception &e) { ApplicationEvents1Exception(e); });
    SetComboFontBlack(ComboBox1);
    new HintFollowsPointer(*this);
    JolvReportRunning = TciReportRunning = ZarvoPlusReportRunning = false;
    if (IsKeyDown(HeldKey::Shift))
        DeleteFile(UpdateIniPath());
    MainForm = this;
    // The menu state follows every change of the window in front: a chart activated, opened
    // or closed, a dialog shown or gone.
    activeFormConnections_[0] =
        connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
            // The item box names the chart in front.
            if (w && !Closing && ComboBox1) {
                const int index = ComboBox1->findText(w->windowTitle(),
                                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (index >= 0 && index != ComboBox1->currentIndex())
                    ComboBox1->setCurrentIndex(index);
            }
            PostMenuUpdate();
        });
    activeFormConnections_[1] =
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { PostMenuUpdate(); });
    FormCreate();
    // The window's placement and the chart font, as they were left. Only here: a portfolio
    // switch replays FormCreate and must keep the window where it is and the font picked.
    Guarded([&] {
        TIniFile store(ProgramFile(kFormStateStore));
        if (!RestoreFormState(*this, store, "TMainForm"))
            setWindowState(windowState() | Qt::WindowMaximized);
        // A placement from another screen layout, or a damaged one, comes back on a screen;
        // the show fits the frame too once it is known.
        KeepOnScreen(*this, store.ReadInteger("TMainForm", "DefaultMonitor", 0));
        std::string font = store.ReadString("Fonts", "Font", "");
        if (!font.empty()) {
            QFont f;
            if (f.fromString(ToQString(font)))
                FontDialog1->setCurrentFont(f);
        }
        if (store.ValueExists("Fonts", "Color"))
            SetChartFontColor(*FontDialog1, store.ReadInteger("Fonts", "Color", 0));
    });
}

TMainForm::~TMainForm()
{
    // Windows that go with this one must not run the menu state of a half-destroyed form.
    for (const QMetaObject::Connection &c : activeFormConnections_)
        disconnect(c);
    // The chart windows go with the MDI area below. Each one that goes activates the next, and
    // a chart's activation handlers (and the menu merge's) run the event loop and reach
    // widgets Qt has just freed: nothing follows the activation from here on.
    if (MdiArea)
        QObject::disconnect(MdiArea, &QMdiArea::subWindowActivated, nullptr, nullptr);
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // The item combo box's focus and close-up handlers would run on a half-destroyed form as
    // the tool bar goes.
    delete findChild<QObject *>(QStringLiteral("ComboBoxLiveUpdates"), Qt::FindDirectChildrenOnly);
    if (!closeQueryDone_)
        FormDestroy();
    // A window that goes without an Exit still keeps the portfolio list.
    if (!windowStoreWritten_)
        Guarded([&] {
            TMemIniFile store(ProgramFile(kFormStateStore));
            OvcMenuMRU2->Save(store, "OvcMenuMRU2");
            store.UpdateFile();
        });
    SetApplicationExceptionHandler(nullptr);
    if (MainForm == this)
        MainForm = nullptr;
    if (!keptFolder_.empty())
        StopKeepingUnchanged(keptFolder_);
    for (const std::string &path : keptFiles_)
        StopKeepingUnchanged(path);
}

void TMainForm::ApplyConstructorStates()
{
    ArmExitCheck = true;
    UseTemplate = TemplateBusy = UaUpdateBusy = PeriodChange = false;
    BarWidth = 1;
    PortfolioName.clear();
    SettingsIniName.clear();
    ItemListFile.clear();
    auto set = [&](const char *name, bool enabled, bool visible) {
        if (TMenuItem *m = menus_.Find(name)) {
            m->SetEnabled(enabled);
            m->SetVisible(visible);
        }
    };
    set("ZarvoPlusReport1", false, false);
    for (const char *n : {"KeyReversalDay1", "KeyReversalDay2", "ParabolicZarvo1", "AndrewsLines1",
                          "AndrewsLines2", "VintrelsPage1"})
        set(n, true, true);
    set("ActionReactionLines1", false, false);
    set("ActionReactionLines2", false, false);
    set("N3DChart1", false, false);
    Button("OvcSpeedButton2")->SetEnabled(false);
    Button("OvcSpeedButton2")->SetVisible(false);
}

std::string TMainForm::SettingsIniPath() const
{
    return ProgramFile(SettingsIniName);
}
std::string TMainForm::UpdateIniPath() const
{
    return ProgramFile(kUpdateIni);
}

std::string TMainForm::ListFileName(const std::string &folder) const
{
    std::string name = folder;
    for (char &c : name)
        if (c == ':' || c == '\\' || c == '/')
            c = ' ';
    std::string whole = name + " " + ItemListFile;
    // The longest name a folder entry takes, in bytes. A name past it could never be written:
    // its folder text is cut, and a check value of the whole name keeps apart long folders
    // that begin alike. Every name within the limit stays as it always was.
    constexpr size_t kMaxNameBytes = 255;
    if (whole.size() <= kMaxNameBytes)
        return whole;
    unsigned long long check = 14695981039346656037ull; // 64-bit FNV-1a
    for (unsigned char c : whole)
        check = (check ^ c) * 1099511628211ull;
    std::string tail = " " + IntToHex(check, 16) + " " + ItemListFile;
    if (tail.size() > kMaxNameBytes)
        tail = " " + IntToHex(check, 16) + ".txt";
    return name.substr(0, kMaxNameBytes - tail.size()) + tail;
}

void TMainForm::FormCreate()
{
    // Every number the program formats or parses uses '.' whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    ReaderLibrary = nullptr;
    if (const LiveDataService &live = InstalledLiveDataService(); live.windowCreated)
        live.windowCreated();
    SetApplicationExceptionHandler(
        [this](const std::exception &e) { ApplicationEvents1Exception(e); });
    SetComboFontBlack(ComboBox1);
    PeriodChange = false;
    JolvReportRunning = TciReportRunning = ZarvoPlusReportRunning = false;
    if (OvcMenuMRU2->Count() == 0) {
        PortfolioName.clear();
        SettingsIniName = "ZV175.ini";
        ItemListFile = "list.txt";
    } else if (PortfolioName.empty()) {
        PortfolioName = OvcMenuMRU2->Items().front();
        SettingsIniName = PortfolioName + ".ini";
        ItemListFile = PortfolioName + ".txt";
    }
    if (IsKeyDown(HeldKey::Shift))
        DeleteFile(SettingsIniPath());
    QStatusBar *bar = statusBar();
    int height = std::max(bar->sizeHint().height(), 16);
    ProgressMeter =
        std::make_unique<TProgressMeter>(bar, 2, 2, StatusBar->PanelWidth(0) - 4, height, nullptr);
    closeQueryDone_ = false;
}

void TMainForm::FormShow()
{
    startFailuresTold_.clear();
    // Before anything reads or writes them.
    SetAsideUnusableSettings();
    try {
        TIniFile update(UpdateIniPath());
        AutoUpdateCheck = update.ReadBool("CkUpdate", "AutoUpdateCheck", true);
        if (AutoUpdateCheck)
            if (const DailyUpdateCheck &check = InstalledDailyUpdateCheck())
                check(*this);
    } catch (const FolderNotWritable &e) {
        TellFolderNotWritable(e);
    } catch (const std::exception &e) {
        startFailuresTold_.push_back(e.what());
        ShowException(e);
    }
    for (const char *n :
         {"UpdateRotations1", "TCISystemReport1", "ParabolicZarvoPlusReport1", "DDSSystem1"}) {
        Menu(n)->SetEnabled(true);
        Menu(n)->SetVisible(true);
    }
    Button("OvcSpeedButton35")->SetEnabled(true);
    Button("OvcSpeedButton35")->SetVisible(true);
    PendingPeriod.clear();
    unreachedChildren_.clear();
    closedByRefusedExit_.clear();
    ItemList = std::make_unique<TStringList>();
    PrintInProgress = false;
    {
        TIniFile ini(SettingsIniPath());
        try {
            ReadSettings(ini);
        } catch (...) {
            ApplySettingDefaultsAfterFailure();
        }
        ApplyColourFixups();
        TellWhatTheLastExitCouldNotSave(ini);
    }
    ProcessMessages();
    libraryLoadFailed_ = true;
    LoadZarvoLibrary();
    LoadTradesysLibrary();
    libraryLoadFailed_ = false;
    if (DataType < 0) {
        DataType = 0;
        PostMessage(this, WM_APP + 1);
        return;
    }
    RestoreComboBox();
    try {
        BindReader();
    } catch (...) {
        // BindReader has shown its failure; the resume step reports the missing items.
    }
    UpdateMainCaption(DataFolder);
    // From here until the resume has reopened them, an Exit keeps the stored charts.
    try {
        unreachedChildren_ = StoredChildren();
    } catch (const std::exception &) {
        unreachedChildren_.clear();
    }
    PostMessage(this, WM_APP + 2);
}

void TMainForm::TellWhatTheLastExitCouldNotSave(TIniFile &ini)
{
    std::vector<std::string> texts;
    try {
        for (int k = 1; k <= int(kNotSavedKept); ++k) {
            const std::string text = ini.ReadString(kNotSavedSection, Format("Text%d", k), "");
            if (!text.empty())
                texts.push_back(text);
        }
        if (texts.empty())
            return;
        // Told once: gone before the box shows.
        ini.EraseSection(kNotSavedSection);
    } catch (const std::exception &) {
        return;
    }
    std::string text = "When the system ended the program last time, this could not be saved:";
    for (const std::string &t : texts)
        text += "\r" + t;
    MessageBox(text, ApplicationTitle(), MB_ICONWARNING);
}

void TMainForm::UpdateMenuItems()
{
    if (const MenuStateUpdater &update = InstalledMenuStateUpdater())
        update(*this);
}

void TMainForm::PostMenuUpdate()
{
    if (menuUpdatePosted_)
        return;
    menuUpdatePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            menuUpdatePosted_ = false;
            try {
                UpdateMenuItems();
            } catch (const std::exception &e) {
                ApplicationEvents1Exception(e);
            }
        },
        Qt::QueuedConnection);
}

void TMainForm::OvcMenuMRU1Click(const std::string &entry)
{
    // Of several windows with that caption, the one last in the focus order.
    const std::vector<QMdiSubWindow *> windows = MDIChildren();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (FromQString((*it)->windowTitle()) == entry) {
            MdiArea->setActiveSubWindow(*it);
            OvcMenuMRU1->Add(entry);
            return;
        }
}

void TMainForm::OvcMenuMRU2Click(const std::string &itemText)
{
    if (const TextCommand *run = FindTextCommand("OvcMenuMRU2Click")) {
        try {
            (*run)(*this, itemText);
        } catch (const std::exception &e) {
            ApplicationEvents1Exception(e);
        }
    }
}

void TMainForm::FileExit1Execute()
{
    if (exitDone_ || ExitRunning)
        return;
    // A step that pumps events may have the session half-changed (a chart closed for a period
    // change and not yet open again): the Exit runs once it has returned.
    if (InsideStep()) {
        RequestQuit([self = QPointer<TMainForm>(this)] {
            if (self)
                self->FileExit1Execute();
        });
        return;
    }
    Closing = true;
    ExitRunning = true;
    try {
        close();
    } catch (const std::exception &) {
        // A failure while closing leaves the program running; the user may try again.
    }
    ExitRunning = false;
}

void TMainForm::FormActivate()
{
    Recalculating = false;
    TemplateBusy = false;
    Busy = false;
    // An Exit asked for and not answered yet stays asked: the window manager may activate the
    // window after it.
    if (!QuitRequested())
        Closing = false;
    LiveUpdates = true;
}

void TMainForm::ApplySettingDefaultsAfterFailure()
{
    BackgroundColor = 0;
    UpBarColor = 0xFFFF;
    DownBarColor = UpBarColor;
    MaxP = 135;
    MaxS = 20;
    TciUpColor = 0xFF0000;
    TciDownColor = 0x0000FF;
    KrdColor = 255;
    ImtColor = 255;
    MdmColor = 0x00FF00;
    LngColor = 0xFFFF;
    JolvProColor = 0x00FF00;
    TrendLineColor = 255;
}

void TMainForm::ApplyColourFixups()
{
    if (UpBarColor == BackgroundColor)
        UpBarColor = 0xFFFF;
    if (DownBarColor == BackgroundColor)
        DownBarColor = UpBarColor;
    if (TciUpColor == BackgroundColor)
        TciUpColor = 0xFF0000;
    if (TciDownColor == BackgroundColor)
        TciDownColor = 0x0000FF;
    if (ImtColor == BackgroundColor)
        ImtColor = 255;
    if (MdmColor == BackgroundColor)
        MdmColor = 0x00FF00;
    if (LngColor == BackgroundColor)
        LngColor = 0xFFFF;
}

void TMainForm::RestoreComboBox()
{
    ComboBox1->setCurrentIndex(-1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    listFileRead_.clear();
    listFileTrouble_.clear();
    listFileMissing_ = false;
    try {
        TStringList lines;
        std::string once = ProgramFile(ItemListFile);
        if (FileExists(once)) {
            listFileRead_ = once;
            lines.LoadKeptFile(once, ItemLineShapeOf(DataType));
            DeleteFile(once);
        } else {
            listFileRead_ = ItemListPathToRead();
            // Something that cannot be read is not opened at all (a pipe would never answer);
            // the resume says why its charts are missing.
            listFileTrouble_ = UnreadableReason(listFileRead_);
            // A link whose drive is away: it can be neither read nor written now, and is left.
            if (listFileTrouble_.empty())
                listFileTrouble_ = LinkIntoMissingFolder(listFileRead_);
            listFileMissing_ = listFileTrouble_.empty() && !FileExists(listFileRead_);
            if (!listFileTrouble_.empty())
                throw Exception(listFileTrouble_);
            if (!listFileMissing_) {
                std::string text;
                if (!ReadWholeText(listFileRead_, text, &listFileTrouble_, TextKind::ItemList, {},
                                   ItemLineShapeOf(DataType)))
                    throw Exception(listFileTrouble_);
                lines.SetText(text);
            }
        }
        ComboBox1->clear();
        for (const auto &l : lines.Lines())
            ComboBox1->addItem(ToQString(l));
    } catch (...) {
        ComboBox1->clear();
    }
    ComboBox1->setCurrentIndex(-1);
    QApplication::restoreOverrideCursor();
}

std::string TMainForm::ItemListPathToRead() const
{
    const std::string own = ProgramFile(ListFileName(DataFolder));
    if (FileExists(own) || !DataTypeHasFolder(DataType))
        return own;
    std::vector<std::string> older;
    if (NormalisedFolder(storedFolderText_) == DataFolder)
        older.push_back(storedFolderText_);
    // Folders picked in the browser were kept without their trailing separator.
    older.push_back(DataFolder.substr(0, DataFolder.size() - (DataFolder.empty() ? 0 : 1)));
    for (const std::string &text : older) {
        const std::string path = ProgramFile(ListFileName(text));
        if (text != DataFolder && FileExists(path))
            return path;
    }
    return own;
}

bool TMainForm::DataSourceNamed() const
{
    return DataType >= 0 && (!DataFolder.empty() || !DataTypeHasFolder(DataType));
}

void TMainForm::SetDataFolder(const std::string &folder)
{
    DataFolder = DataTypeHasFolder(DataType) ? NormalisedFolder(folder) : folder;
}

void TMainForm::SaveComboBox()
{
    SaveComboBoxTo(ProgramFile(ListFileName(DataFolder)));
}

std::vector<QMdiSubWindow *> TMainForm::MDIChildren() const
{
    QList<QMdiSubWindow *> stack = MdiArea->subWindowList(QMdiArea::StackingOrder);
    return std::vector<QMdiSubWindow *>(stack.rbegin(), stack.rend());
}

int TMainForm::MDIChildCount() const
{
    return int(MdiArea->subWindowList().size());
}

void TMainForm::FormCloseQuery(bool &canClose)
{
    canClose = true;
    if (UaUpdateBusy) {
        canClose = false;
        return;
    }
    // Each file of the exit that cannot be written has said so by name; the user then decides
    // once whether to quit without it. A folder that takes no file at all is told once, and
    // the exit goes on: asking again would change nothing.
    bool writeFailed = false;
    auto write = [&](auto &&step) {
        try {
            step();
        } catch (const FolderNotWritable &e) {
            TellFolderNotWritable(e);
        } catch (const std::exception &e) {
            if (std::find(startFailuresTold_.begin(), startFailuresTold_.end(), e.what()) ==
                startFailuresTold_.end())
                ShowException(e);
            writeFailed = true;
        }
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A combo box that start-up never restored (a library failed to load) would overwrite
    // the folder's list with nothing.
    if (!libraryLoadFailed_)
        write([&] { SaveComboBox(); });
    QApplication::restoreOverrideCursor();
    // The session as the user leaves it, taken before its charts close. The charts close
    // before the reader and the libraries go, so that nothing a chart does while it closes
    // calls into a freed library.
    const std::vector<ChildEntry> session = SessionCharts();
    std::vector<QMdiSubWindow *> children = MDIChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QMdiSubWindow> child = *it;
        if (child)
            child->close();
        ProcessMessages();
    }
    std::vector<QPointer<QMdiSubWindow>> stillOpen;
    bool chartFailed = false;
    for (QMdiSubWindow *child : MDIChildren()) {
        if (child->isHidden())
            continue;
        stillOpen.emplace_back(child);
        if (auto *chart = dynamic_cast<IChartWindow *>(child->widget()))
            chartFailed = chartFailed || chart->SaveFailed();
    }
    // A chart kept open by a held Escape has had its save cancelled by the key: it closes
    // unsaved, before the item list, the reader and the libraries it uses go, and the program
    // ends.
    if (!stillOpen.empty() && !chartFailed) {
        for (const QPointer<QMdiSubWindow> &child : stillOpen)
            if (child)
                if (auto *chart = dynamic_cast<IChartWindow *>(child->widget()))
                    chart->CloseWithoutSaving();
        ProcessMessages();
        stillOpen.clear();
    }
    writeFailed = writeFailed || chartFailed;
    // Every change of the exit to the settings file in one replace, the clean-exit mark with
    // them: a kill at any moment leaves the file of the start (and the next start warns) or
    // the whole new one.
    bool settingsWritten = false;
    write([&] {
        TMemIniFile ini(SettingsIniPath());
        WriteSettings(ini, session);
        // An exit the system asked for has shown no box: what it could not save is told at the
        // next start.
        ini.EraseSection(kNotSavedSection);
        if (!BoxesWait()) {
            const std::vector<std::string> notSaved = TakeBoxesNotShown();
            for (size_t k = 0; k < notSaved.size() && k < kNotSavedKept; ++k)
                ini.WriteString(kNotSavedSection, Format("Text%d", int(k + 1)), notSaved[k]);
        }
        // The default portfolio's settings share the file with the window's store.
        const bool withStore =
            exitWritesWindowStore_ && SameText(ini.FileName(), ProgramFile(kFormStateStore));
        if (withStore)
            WriteWindowStore(ini);
        ini.UpdateFile();
        settingsWritten = true;
        windowStoreWritten_ = withStore;
    });
    // Nobody may be there to answer when the system ends the program: it quits with what
    // could be saved, and each file that could not has been named on standard error.
    if (writeFailed && !BoxesWait()) {
        for (const QPointer<QMdiSubWindow> &child : stillOpen)
            if (child)
                if (auto *chart = dynamic_cast<IChartWindow *>(child->widget()))
                    chart->CloseWithoutSaving();
        ProcessMessages();
    } else if (writeFailed) {
        const int answer = MessageBox("Some of your settings and charts could not be saved.\r\r"
                                      "Quit without saving them?",
                                      "Confirm", MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            // The charts this Exit closed stay in the session, each once, wherever the charts
            // still open now stand.
            const std::vector<ChildEntry> open = SessionCharts();
            for (const ChildEntry &e : session) {
                const auto same = [&](const ChildEntry &o) {
                    return o.item == e.item && o.period == e.period;
                };
                if (std::none_of(open.begin(), open.end(), same) &&
                    std::none_of(closedByRefusedExit_.begin(), closedByRefusedExit_.end(), same))
                    closedByRefusedExit_.push_back(e);
            }
            // The program runs on: its clean-exit mark goes down again.
            if (settingsWritten && ArmExitCheck)
                Guarded([&] { TIniFile(SettingsIniPath()).WriteBool("Params", "ExitOK", false); });
            canClose = false;
            Closing = false;
            return;
        }
        for (const QPointer<QMdiSubWindow> &child : stillOpen)
            if (child)
                if (auto *chart = dynamic_cast<IChartWindow *>(child->widget()))
                    chart->CloseWithoutSaving();
        ProcessMessages();
    }
    Guarded([&] { ItemList.reset(); });
    Guarded([&] {
        ReaderTable = TReaderTable{};
        if (DataType == 13) {
            DetachBuiltInTc2000Reader();
        } else if (DataType == 12) {
            if (const LiveDataService &live = InstalledLiveDataService(); live.stop)
                live.stop();
        } else {
            FreeLibrary(ReaderLibrary);
        }
        ReaderLibrary = nullptr;
    });
    Guarded([&] { FreeTradesysLibrary(); });
    Guarded([&] { FreeZarvoLibrary(); });
    Guarded([&] { ProgressMeter.reset(); });
    closeQueryDone_ = true;
}

void TMainForm::TellFolderNotWritable(const FolderNotWritable &e)
{
    // A second copy has said at its start that it writes nothing in the program folder.
    if (!keptFolder_.empty() && KeptUnchanged(e.Folder()))
        return;
    if (std::find(foldersTold_.begin(), foldersTold_.end(), e.Folder()) != foldersTold_.end())
        return;
    foldersTold_.push_back(e.Folder());
    std::string folder = e.Folder();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    MessageBox("The folder " + folder +
                   " cannot be written.\r\rSettings and charts changed since the program "
                   "started cannot be saved there.",
               ApplicationTitle(), MB_ICONWARNING);
}

void TMainForm::FormClose() {}

void TMainForm::FormDestroy()
{
    // The window's activation handler is no longer called once it is destroyed.
}

void TMainForm::OvcFormState1SaveState()
{
    Guarded([&] {
        TMemIniFile update(UpdateIniPath());
        OvcFormState1SaveState(update);
        update.UpdateFile();
    });
}

void TMainForm::OvcFormState1SaveState(TCustomIniFile &update)
{
    Guarded([&] {
        update.WriteInteger("TMainForm", "DefaultMonitor", MonitorNumber(*this) + 1);
        if (update.ReadInteger("TMainForm", "ShowCmd", 0) == 2)
            update.WriteInteger("TMainForm", "ShowCmd", 0);
    });
}

void TMainForm::WriteWindowStore(TMemIniFile &store)
{
    SaveFormState(*this, store, "TMainForm");
    OvcFormState1SaveState(store);
    // The font is kept once the user has picked one; the system's font is not made a stored
    // choice.
    const std::string font = FromQString(FontDialog1->currentFont().toString());
    if (font != systemFontText_ || store.ValueExists("Fonts", "Font"))
        store.WriteString("Fonts", "Font", font);
    if (FontDialog1->property(kChartFontColorProperty).isValid() ||
        store.ValueExists("Fonts", "Color"))
        store.WriteInteger("Fonts", "Color", ChartFontColor(*FontDialog1));
    OvcMenuMRU2->Save(store, "OvcMenuMRU2");
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    // The window system's close (the frame's close box) while a step pumps events (the start
    // between two of the charts it reopens) is the Exit asked at that moment: it runs once the
    // step has returned, as the Exit command's does, never on a half-changed session.
    if (!ExitRunning && InsideStep()) {
        e->ignore();
        FileExit1Execute();
        return;
    }
    bool canClose = true;
    exitWritesWindowStore_ = true;
    windowStoreWritten_ = false;
    FormCloseQuery(canClose);
    exitWritesWindowStore_ = false;
    if (!canClose) {
        windowStoreWritten_ = false;
        e->ignore();
        return;
    }
    // Every section of the store in one replace, unless the settings write carried them.
    if (!windowStoreWritten_)
        Guarded([&] {
            TMemIniFile store(ProgramFile(kFormStateStore));
            WriteWindowStore(store);
            store.UpdateFile();
            windowStoreWritten_ = true;
        });
    FormClose();
    exitDone_ = true;
    e->accept();
}

void TMainForm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // A window shown again after its Exit is in use again.
    exitDone_ = false;
    if (formShown_)
        return;
    formShown_ = true;
    KeepOnScreen(*this);
    try {
        FormShow();
    } catch (const std::exception &ex) {
        ApplicationEvents1Exception(ex);
    }
}

bool TMainForm::event(QEvent *e)
{
    if (e->type() == AppMessageEvent::EventType()) {
        Dispatch(static_cast<AppMessageEvent *>(e)->message);
        return true;
    }
    if (e->type() == QEvent::WindowActivate) {
        // The window manager frames the window only after it is shown, so the frame that
        // the first show could not know of is fitted onto the screen at the first activation.
        if (formShown_ && !frameFitted_ && windowHandle() &&
            !windowHandle()->frameMargins().isNull()) {
            frameFitted_ = true;
            KeepOnScreen(*this);
        }
        FormActivate();
    }
    // A hint goes into its panel; the status bar's own message would hide every panel (the
    // mouse read-out among them) until the next hint took it away.
    if (e->type() == QEvent::StatusTip) {
        ApplicationEvents1Hint(FromQString(static_cast<QStatusTipEvent *>(e)->tip()));
        return true;
    }
    return QMainWindow::event(e);
}

void TMainForm::ApplicationEvents1Hint(const std::string &hint)
{
    if (!StatusBar)
        return;
    const size_t bar = hint.find('|');
    hintShown_ = bar == std::string::npos ? hint : hint.substr(bar + 1);
    StatusBar->SetText(1, hintShown_);
    if (StatusBar->Bar())
        StatusBar->Bar()->repaint();
}

void TMainForm::ResetStatusPanels()
{
    if (!StatusBar)
        return;
    StatusBar->SetText(0, kHelpPanelText);
    StatusBar->SetText(1, "   "); // blank, as a closing chart leaves it
    hintShown_.clear();
    if (StatusBar->Bar())
        StatusBar->Bar()->repaint();
}

void TMainForm::Dispatch(TMessage &message)
{
    // Only the latest are kept: a live session posts a message for every value it receives.
    constexpr size_t kHandledMessagesKept = 256;
    if (handledMessages_.size() >= kHandledMessagesKept)
        handledMessages_.erase(handledMessages_.begin());
    handledMessages_.push_back(message.Msg);
    // A failing step ends in the application's exception handler, as any event handler's.
    try {
        switch (message.Msg) {
        case WM_APP + 1:
            OnFirstRun();
            break;
        case WM_APP + 2:
            OnResumeSession();
            break;
        case WM_APP + 5:
            OnChartReZoom();
            break;
        case WM_APP + 6:
        case WM_APP + 7:
        case WM_APP + 8:
        case WM_APP + 9:
            // The live-data client's notifications and its reload request.
            if (const LiveDataService &live = InstalledLiveDataService(); live.handle)
                live.handle(message.Msg);
            break;
        default:
            // WM_APP+4 does nothing.
            break;
        }
    } catch (const std::exception &e) {
        ApplicationEvents1Exception(e);
    }
}

void TMainForm::OnChartReZoom()
{
    // The re-zoom works on chart windows, which the commands know.
    if (const CommandBinding *c = FindCommand("OnChartReZoom"))
        c->run(*this);
}

void TMainForm::ApplicationEvents1Exception(const std::exception &e)
{
    if (dynamic_cast<const AlreadyTold *>(&e))
        return;
    MessageBox(e.what(), "Application Error", MB_ICONERROR | MB_TASKMODAL);
}

void TMainForm::BindInstalledCommands()
{
    for (const CommandBinding &command : InstalledCommands()) {
        const std::string name = command.name;
        auto run = [this, name] {
            // Looked up when it runs, so a row installed again later is the one that runs.
            if (const CommandBinding *c = FindCommand(name)) {
                try {
                    c->run(*this);
                } catch (const std::exception &e) {
                    ApplicationEvents1Exception(e);
                }
            }
        };
        for (const std::string &m : command.menus)
            if (TMenuItem *item = Menu(m))
                item->OnClick = run;
        for (const std::string &b : command.buttons)
            if (TSpeedButton *button = Button(b))
                button->OnClick = run;
    }
}
