// The data source of the main window: binding the reader of the data type, the item list and
// the item combo box, the posted start-up steps and the data-type, data-folder, select and UA
// commands.
#include "chart_window.h"
#include "core/error.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"
#include "core/numbered_keys.h"
#include "core/numfmt.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "data_source_dialogs.h"
#include "data_types.h"
#include "globals.h"
#include "live_data.h"
#include "main_form.h"
#include "services/csi_auto_proxy.h"
#include "services/vendor_settings.h"
#include "tc2000.h"
#include "ui/application.h"
#include "ui/messagebox.h"
#include "ui/mru.h"
#include "ui/quit_request.h"
#include "ui/statusbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <type_traits>

namespace
{
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A reader text, copied at once: the reader reuses its buffer on the next call.
std::string ReaderText(GetItemTextProc proc, int item)
{
    if (!proc)
        return {};
    const char *text = proc(item);
    return text ? std::string(text) : std::string();
}

void ReportNotAvailable(int code)
{
    MessageBox(DataTypeNotAvailableMessage(code), ApplicationTitle(), MB_ICONINFORMATION | MB_OK);
}

const char *const kNoData = "No data found ";

// Whether something in the folder (not below it) stands there that no read can take: a pipe, a
// device, a file without the right to read it.
bool FolderHoldsUnreadableFile(const std::string &folder)
{
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind))
            continue;
        if (!UnreadableReason(it->path().string()).empty())
            return true;
    }
    return false;
}

// The item combo box holds the live data's values back while the user works in it: from the
// moment it takes the focus (ComboBox1Enter) until its drop-down list closes (ComboBox1CloseUp).
class ComboBoxLiveUpdates : public QObject
{
  public:
    ComboBoxLiveUpdates(TMainForm &main, QComboBox &combo)
        : QObject(&main), main_(main), popup_(combo.view()->window())
    {
        // The main window's destructor removes it by this name before the combo box goes.
        setObjectName(QStringLiteral("ComboBoxLiveUpdates"));
        combo.installEventFilter(this);
        popup_->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched != popup_ && EnteredByUser(event))
            main_.LiveUpdates = false;
        else if (event->type() == QEvent::Hide && watched == popup_)
            main_.LiveUpdates = true;
        return QObject::eventFilter(watched, event);
    }

  private:
    // A click, Tab or a shortcut: not the focus the box gets back when the window is activated
    // again or its own list closes.
    static bool EnteredByUser(QEvent *event)
    {
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        default:
            return false;
        }
    }
    TMainForm &main_;
    QObject *popup_;
};
} // namespace

void TMainForm::BindDataSourceCommands()
{
    auto wire = [this](void (TMainForm::*command)(), std::initializer_list<const char *> menus,
                       std::initializer_list<const char *> buttons) {
        for (const char *m : menus)
            Menu(m)->OnClick = [this, command] { RunCommand(command); };
        for (const char *b : buttons)
            Button(b)->OnClick = [this, command] { RunCommand(command); };
    };
    // A new data type changes which items the menus offer (the period and folder commands, the
    // vendor's download items), whether or not a chart opens after it.
    auto changeDataType = [this] {
        RunCommand(&TMainForm::ToolButton6Click);
        RunCommand(&TMainForm::UpdateMenuItems);
    };
    Menu("Browse1")->OnClick = changeDataType;
    Button("ToolButton6")->OnClick = changeDataType;
    wire(&TMainForm::Folder1Click, {"Folder1"}, {"ToolButton20"});
    wire(&TMainForm::ToolButton1Click, {"FileOpenItem"}, {"ToolButton1"});
    wire(&TMainForm::UADataFolder1Click, {"UADataFolder1"}, {});
    wire(&TMainForm::UADataUpdate1Click, {"UADataUpdate1"}, {});
    wire(&TMainForm::GETDataDir1Click, {"GETDataDir1"}, {});
    auto hint = [this](const char *button, const char *tip, const char *status) {
        Button(button)->Button()->setToolTip(QString::fromLatin1(tip));
        Button(button)->Button()->setStatusTip(QString::fromLatin1(status));
    };
    hint("ToolButton6", "Browse", "Select A Data Type and Browse for the Data Folder");
    hint("ToolButton20", "Change the data folder", "Change the data folder");
    hint("ToolButton1", "Select", "Select the Items of Interest");
    Menu("UADataFolder1")
        ->Action()
        ->setStatusTip(QStringLiteral("Find the folder that CSI UA uses for data"));
    ComboBox1->setToolTip(QStringLiteral("Select an Item"));
    ComboBox1->setStatusTip(QStringLiteral("Select the Item You Want to Chart"));
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        // The pick ends the combo box's hint, which would otherwise stay until the pointer
        // passed over another control; a text the opening writes there stays.
        if (StatusBar && !hintShown_.empty() && StatusBar->Text(1) == hintShown_)
            ApplicationEvents1Hint("");
        RunCommand(&TMainForm::ComboBox1Click);
    });
    new ComboBoxLiveUpdates(*this, *ComboBox1);
}

void TMainForm::RunCommand(void (TMainForm::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception &e) {
        ApplicationEvents1Exception(e);
    }
}

// --- Reader binding and caption ---

void TMainForm::BindReader()
{
    bindFailure_.clear();
    try {
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        if (const char *name = DataTypeLibraryName(DataType))
            ReaderLibraryName = name;
        // The built-in live reader: the client starts and fills the table; no library.
        if (DataType == 12 && InstalledLiveDataService().bind) {
            InstalledLiveDataService().bind(ReaderTable);
            return;
        }
        // The built-in TC2000 reader: attached, filled and connected to its server; no library.
        if (DataType == 13) {
            BindBuiltInTc2000Reader(ReaderTable);
            return;
        }
        if (DataType == 12)
            throw Exception(DataTypeNotAvailableMessage(DataType));
        HMODULE h = LoadLibrary(ProgramFolder() + ReaderLibraryName);
        if (!h)
            throw Exception("Unable to load:  " + ReaderLibraryName + " ");
        ReaderLibrary = h;
        auto bind = [h](auto &slot, const char *name) {
            slot =
                reinterpret_cast<std::remove_reference_t<decltype(slot)>>(GetProcAddress(h, name));
        };
        TReaderTable &t = ReaderTable;
        bind(t.ReadMaster, "ReadMaster");
        if (!t.ReadMaster)
            throw Exception("ReadMaster is NULL");
        if (DataType == 6) {
            bind(t.ASCIIparams, "ASCIIparams");
            bind(t.GetLongSymbol, "GetLongSymbol");
        }
        bind(t.GetMenuLine, "GetMenuLine");
        bind(t.GetSymbolA, "GetSymbolA");
        bind(t.GetKWSymbolA, "GetKWSymbolA");
        bind(t.GetName, "GetName");
        bind(t.GetContractMon, "GetContractMon");
        bind(t.GetFormat, "GetFormat");
        bind(t.OpenComm, "OpenComm");
        bind(t.ReadComm, "ReadComm");
        bind(t.CloseComm, "CloseComm");
        bind(t.Rconv, "Rconv");
        bind(t.Dconv, "Dconv");
        if (DataType == 0 || DataType == 6)
            bind(t.GetFileName, "GetFileName");
        if (DataType == 10) {
            bind(t.DoStartUp, "DoStartUp");
            WrapTc2000Plugin(t);
            if (t.DoStartUp)
                t.DoStartUp();
        }
    } catch (const std::exception &e) {
        bindFailure_ = e.what();
        ShowException(e);
        throw;
    }
}

void TMainForm::UpdateMainCaption(const std::string &folder)
{
    std::string caption = " ORVANTA Vintrel   ";
    if (OvcMenuMRU2->Count() > 0)
        caption += " <" + PortfolioName + ">  ";
    caption += DataTypeCaptionName(DataType);
    caption += " - ";
    caption += folder;
    setWindowTitle(ToQString(caption));
}

// --- Item list and combo box ---

void TMainForm::LoadItemList()
{
    if (!ItemList)
        ItemList = std::make_unique<TStringList>();
    ItemList->Clear();
    if (DataType == 6) {
        try {
            TIniFile ini(SettingsIniPath());
            AsciiFormat = ini.ReadInteger("ASCII", "Format", 1);
            AsciiExtension = ini.ReadInteger("ASCII", "Extension", 1);
            AsciiType = ini.ReadInteger("ASCII", "Type", 3);
            AsciiSym = ini.ReadBool("ASCII", "Sym", false);
            AsciiTime = ini.ReadInteger("ASCII", "Time", 0);
        } catch (const std::exception &e) {
            ShowException(e);
        }
        AsciiIntraday = 0;
        if (ReaderTable.ASCIIparams)
            ReaderTable.ASCIIparams(AsciiFormat, AsciiExtension, AsciiType, AsciiSym ? 1 : 0,
                                    AsciiTime, AsciiIntraday);
    }
    // A reader that could not be bound lists nothing; say why instead of calling through null:
    // the binding's own failure when there was one.
    if (!ReaderTable.ReadMaster)
        throw Exception(!bindFailure_.empty() ? bindFailure_
                        : DataTypeAvailable(DataType)
                            ? "Unable to load:  " + ReaderLibraryName + " "
                            : DataTypeNotAvailableMessage(DataType));
    const TReaderTable &t = ReaderTable;
    auto addLines = [&](int count, bool wide) {
        for (int n = 0; n < count; ++n) {
            std::string name = ReaderText(t.GetName, n);
            std::string symbol = ReaderText(t.GetSymbolA, n);
            std::string format = ReaderText(t.GetFormat, n);
            std::string month = ReaderText(t.GetContractMon, n);
            ItemList->Add(ItemLine(name, symbol, format, month, wide));
        }
    };
    // Charts stay open across a new listing (a contract created, the items selected again).
    auto tellCharts = [this] {
        for (QMdiSubWindow *child : MDIChildren())
            if (auto *chart = dynamic_cast<IChartWindow *>(child->widget()))
                chart->ItemListRebuilt();
    };
    if (DataType == 10 || DataType == 13) {
        WaitCursor wait;
        DataFolder = Tc2000ListName;
        StBrowser1.SelectedFolder = DataFolder;
        ComboBox1->clear();
        int count = t.ReadMaster(Format("%d", Tc2000ListIndex).c_str(), ReaderErrorBox);
        if (count <= 0)
            throw Exception(kNoData);
        addLines(count, false);
        tellCharts();
        ComboBox1->clear();
        for (const std::string &l : ItemList->Lines())
            ComboBox1->addItem(ToQString(l));
        ComboBox1->setCurrentIndex(-1);
        return;
    }
    int count = 0;
    const int boxesBefore = ReaderBoxesShown();
    {
        WaitCursor wait;
        count = t.ReadMaster(DataFolder.c_str(), ReaderErrorBox);
    }
    // A reader that found nothing because a file of the folder cannot be read at all (a pipe
    // in place of its master file) has said so in its own box: that is the one box.
    if (count <= 0 && ReaderBoxesShown() != boxesBefore && FolderHoldsUnreadableFile(DataFolder))
        throw AlreadyTold(kNoData);
    if (count <= 0)
        throw Exception(kNoData);
    addLines(count, DataType == 12);
    tellCharts();
}

void TMainForm::LoadComboBoxFrom(const std::string &path)
{
    try {
        if (!UnreadableReason(path).empty())
            throw Exception("Cannot open file \"" + path + "\"");
        TStringList lines;
        lines.LoadKeptFile(path, ItemLineShapeOf(DataType));
        ComboBox1->clear();
        for (const std::string &l : lines.Lines())
            ComboBox1->addItem(ToQString(l));
    } catch (...) {
        ComboBox1->clear();
    }
    ComboBox1->setCurrentIndex(-1);
}

void TMainForm::SaveComboBoxTo(const std::string &path)
{
    if (!DataSourceNamed())
        return;
    // A list that could not be read (a folder, a link that loops, no right to read it, no text)
    // is left as it is: the combo box does not hold what it holds.
    std::string text;
    if (!UnreadableReason(path).empty() ||
        (SomethingToRead(path) &&
         !ReadWholeText(path, text, nullptr, TextKind::ItemList, {}, ItemLineShapeOf(DataType))))
        return;
    // A link whose drive is away, as the start found and told it.
    if (path == listFileRead_ && !listFileTrouble_.empty())
        return;
    TStringList lines;
    for (int i = 0; i < ComboBox1->count(); ++i)
        lines.Add(FromQString(ComboBox1->itemText(i)));
    lines.SaveToFile(path);
}

void TMainForm::CloseAllCharts(bool processMessages)
{
    std::vector<QMdiSubWindow *> children = MDIChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QMdiSubWindow> child = *it;
        if (child)
            child->close();
        if (processMessages)
            ProcessMessages();
    }
}

void TMainForm::OpenChart(const std::string &itemText)
{
    if (OpenChartWindowHook)
        OpenChartWindowHook(itemText);
    else
        OpenChartWindow(itemText);
}

void TMainForm::ComboBox1Click()
{
    int index = ComboBox1->currentIndex();
    if (index < 0 || Closing)
        return;
    const std::string item = FromQString(ComboBox1->itemText(index));
    const bool single = Menu("SingleCharts1")->Checked();
    // The charts of the last session come back as they were, each once, without a question;
    // so does a chart a command closed to open it again in its place (PeriodChange).
    if (!single) {
        // The copies are counted first: a chart may close while a warning is up.
        int copies = 0;
        for (QMdiSubWindow *child : MDIChildren())
            if (!reopeningSession_ && !PeriodChange && FromQString(child->windowTitle()) == item)
                ++copies;
        for (int n = 0; n < copies; ++n) {
            std::string text = "You will have multiple copies of this chart\r" + item +
                               "\r \rYou are in the \"Multi-Chart\" mode\r"
                               "To eliminate this error, click on View->SingleCharts";
            // Cancel opens nothing and leaves the period hand-over of the next chart alone.
            if (MessageBox(text, "Warning", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                return;
        }
    } else {
        CloseAllCharts(true);
        // The charts that came to the front while the others closed named themselves in the
        // item box: the item chosen is the one that opens.
        ComboBox1->setCurrentIndex(index);
    }
    if (DataType == 12) {
        try {
            TIniFile ini(SettingsIniPath());
            for (int k = MDIChildCount() - 1; k >= 0; --k)
                if (ini.ReadString("Children", Format("Item%d", k), " ") == item) {
                    PendingPeriod = ini.ReadString("Children", Format("Per%d", k), "~I");
                    break;
                }
        } catch (...) {
        }
    }
    OpenChart(item);
    if (single)
        if (QMdiSubWindow *active = MdiArea->activeSubWindow())
            active->showMaximized();
    if (QMdiSubWindow *front = FirstChart())
        if (front->widget())
            front->widget()->setFocus();
}

// --- Posted start-up steps ---

void TMainForm::OnFirstRun()
{
    repaint();
    const std::string qmaster = ProgramFile("Data\\Qmaster");
    if (!FileExists(qmaster)) {
        ToolButton6Click();
        return;
    }
    if (ItemList)
        ItemList->Clear();
    DataType = 0;
    BindReader();
    std::string dataFolder = ExtractFilePath(qmaster);
    dataFolder.pop_back();
    SetDataFolder(ProgramFolder() + "/" + ExtractFileName(dataFolder) + "/");
    StBrowser1.SelectedFolder = DataFolder;
    UpdateMainCaption(DataFolder);
    ComboBox1->setCurrentIndex(-1);
    if (ComboBox1->view()->isVisible())
        ComboBox1->hidePopup();
    ToolButton1Click();
}

std::vector<TMainForm::ChildEntry> TMainForm::StoredChildren()
{
    // The list is read by its keys, from the last down: a damaged Count neither costs a pass
    // over numbers that are not there nor hides the entries that are.
    TIniFile ini(SettingsIniPath());
    const std::vector<int> indexes =
        NumberedKeys(ini, "Children", "Item", std::numeric_limits<int>::max());
    std::vector<ChildEntry> entries;
    for (int i : indexes)
        entries.push_back({ini.ReadString("Children", Format("Item%d", i), " "),
                           ini.ReadString("Children", Format("Per%d", i), "~D")});
    return entries;
}

void TMainForm::OnResumeSession()
{
    // An Exit answered before the resume came has stored the charts as they were.
    if (exitDone_)
        return;
    ProcessMessages();
    repaint();
    OpenPending = false;
    unopenedChildren_.clear();
    std::vector<ChildEntry> stored;
    bool noEntries = true;
    try {
        stored = StoredChildren();
        noEntries = stored.empty();
    } catch (const std::exception &e) {
        ShowException(e);
    }
    // A chart stored more than once (the same item line and period) comes back once, where it
    // stood nearest the front.
    {
        std::vector<ChildEntry> once;
        std::set<std::pair<std::string, std::string>> seen;
        for (auto it = stored.rbegin(); it != stored.rend(); ++it)
            if (seen.insert({UpperCase(TrimRight(it->item)), UpperCase(it->period)}).second)
                once.push_back(*it);
        stored.assign(once.rbegin(), once.rend());
    }
    // Until the charts are open again every entry is kept in its place, so neither a data
    // folder that is away for a while (an unmounted drive) nor an Exit before the last chart is
    // open loses any of them.
    unreachedChildren_ = stored;
    // None of them can be reopened now: they stay behind the charts the user opens.
    auto noneReopened = [&] {
        unopenedChildren_ = stored;
        unreachedChildren_.clear();
    };
    // Start-up has shown why the reader could not be bound; there is nothing to list or reopen.
    if (!ReaderTable.ReadMaster && !bindFailure_.empty()) {
        noneReopened();
        Busy = false;
        return;
    }
    try {
        WaitCursor wait;
        LoadItemList();
        // The live data type reopens its charts once the data manager says it is ready.
        if (DataType == 12)
            WaitForLiveData();
    } catch (...) {
        noneReopened();
        throw;
    }
    std::vector<ChildEntry> notListed;
    // The entry is reached: it is an open chart now, or one that could not be reopened.
    auto reached = [this] {
        if (!unreachedChildren_.empty())
            unreachedChildren_.erase(unreachedChildren_.begin());
    };
    try {
        if (noEntries) {
            // The list drops down once the window manager has put the main window up and given
            // it the keyboard: dropped before, it stands at the screen's corner and Escape does
            // not reach it. A desktop that gives no window the keyboard costs a short wait.
            activateWindow();
            QElapsedTimer waited;
            waited.start();
            while (!isActiveWindow() && !Closing && !QuitRequested() && waited.elapsed() < 2000) {
                ProcessMessages();
                QThread::msleep(5);
            }
            if (!Closing && !QuitRequested())
                ComboBox1->showPopup();
        }
        for (const ChildEntry &entry : stored) {
            // An Exit, or a quit that waits for the reopening to stop, keeps the entries not
            // reached yet.
            if (Closing || QuitRequested())
                break;
            if (OpenPending)
                ProcessMessages();
            if (Closing || QuitRequested())
                break;
            OpenPending = true;
            PendingPeriod = entry.period;
            int index = ComboBox1->findText(ToQString(TrimRight(entry.item)), Qt::MatchFixedString);
            ComboBox1->setCurrentIndex(index);
            // A chart that cannot be reopened (no longer among the items, or failing) is kept
            // for the next start; the others still open.
            if (index < 0) {
                reached();
                unopenedChildren_.push_back(entry);
                notListed.push_back(entry);
                continue;
            }
            const QString caption = ComboBox1->itemText(index);
            reopeningSession_ = true;
            try {
                ComboBox1Click();
            } catch (const std::exception &e) {
                ShowException(e);
            }
            reopeningSession_ = false;
            bool opened = false;
            for (QMdiSubWindow *child : MDIChildren())
                opened = opened || child->windowTitle() == caption;
            // A load stopped by the Exit before its window stayed open keeps its place.
            if (!opened && (Closing || QuitRequested()))
                break;
            reached();
            if (!opened)
                unopenedChildren_.push_back(entry);
        }
    } catch (const std::exception &e) {
        reopeningSession_ = false;
        ShowException(e);
        FileExit1Execute();
    }
    Busy = false;
    if (!Closing && !QuitRequested())
        TellChartsNotReopened(notListed);
}

void TMainForm::TellChartsNotReopened(const std::vector<ChildEntry> &notListed)
{
    // The chart lists of the TC2000 types are the item list itself: no file is read for them.
    const bool fromFile = DataType != 10 && DataType != 13 && !listFileRead_.empty();
    const bool unreadable = fromFile && !listFileTrouble_.empty();
    if (notListed.empty() && !unreadable)
        return;
    std::string text;
    if (!notListed.empty()) {
        text = notListed.size() == 1 ? "This chart of the last session could not be reopened:\r"
                                     : "These charts of the last session could not be reopened:\r";
        // A long list is cut: the box must still fit on the screen.
        constexpr size_t kShown = 20;
        std::set<std::string> named;
        size_t shown = 0, more = 0;
        for (const ChildEntry &e : notListed) {
            const std::string item = TrimRight(e.item);
            if (!named.insert(UpperCase(item)).second)
                continue;
            if (shown < kShown) {
                text += "    " + item + "\r";
                ++shown;
            } else {
                ++more;
            }
        }
        if (more > 0)
            text += "    and " + std::to_string(more) + " more\r";
        text += "\r";
    }
    if (unreadable) {
        text += "The item list file " + listFileRead_ + " cannot be read: " + listFileTrouble_ +
                ". It is left as it is.";
    } else if (fromFile && listFileMissing_) {
        text += "There is no item list file " + listFileRead_ + ".";
    } else if (ComboBox1->count() == 0) {
        text += fromFile ? "The item list file " + listFileRead_ + " is empty."
                         : std::string("The item list is empty.");
    } else {
        text += notListed.size() == 1 ? "Its item is not in the item list"
                                      : "Their items are not in the item list";
        text += fromFile ? " " + listFileRead_ + "." : std::string(".");
    }
    text += "\r\rThe Select command chooses the items of the data folder.";
    MessageBox(text, ApplicationTitle(), MB_ICONWARNING);
}

// --- Select ---

void TMainForm::ToolButton1Click()
{
    if (!DataTypeAvailable(DataType)) {
        ReportNotAvailable(DataType);
        return;
    }
    FolderListFile = ListFileName(DataFolder);
    LoadComboBoxFrom(ItemListPathToRead());
    const bool chartLists = DataType == 10 || DataType == 13;
    // The TC2000 types list a chart list, picked first; the whole list becomes the combo box.
    if (chartLists) {
        {
            TfrmTC4select dialog(*this);
            ExecModal(dialog);
        }
        ProcessMessages();
        DataFolder = Tc2000ListName;
        StBrowser1.SelectedFolder = DataFolder;
        UpdateMainCaption(DataFolder);
        CloseAllCharts(true);
    }
    try {
        WaitCursor wait;
        LoadItemList();
    } catch (...) {
        ComboBox1->clear();
    }
    if (!chartLists) {
        FolderListFile = ListFileName(DataFolder);
        TfrmSetup dialog(*this);
        dialog.FormShow();
        ExecModal(dialog);
    }
    ComboBox1->showPopup();
}

// --- Data Type and Data Folder ---

void TMainForm::ToolButton6Click()
{
    const int previous = DataType;
    {
        TfrmDataType dialog(this);
        if (ExecModal(dialog) != QDialog::Accepted) {
            DataType = previous;
            return;
        }
    }
    if (!DataTypeAvailable(DataType)) {
        const int chosen = DataType;
        DataType = previous;
        ReportNotAvailable(chosen);
        return;
    }
    if (previous == 0 && !DataFolder.empty())
        lastCsiFolder_ = DataFolder;
    // The charts of the type left close as charts of that type: what runs while they close
    // (their saves, the charts that come to the front meanwhile) sees the type they read.
    {
        const int chosen = DataType;
        DataType = previous;
        CloseAllCharts(true);
        DataType = chosen;
    }
    // What the live charts of the type left had written there is no longer true.
    ResetStatusPanels();
    unopenedChildren_.clear();
    unreachedChildren_.clear();
    closedByRefusedExit_.clear();
    if (ItemList)
        ItemList->Clear();
    FolderListFile = ListFileName(DataFolder);
    try {
        SaveComboBoxTo(ProgramFile(FolderListFile));
    } catch (...) {
    }
    // The built-in TC2000 reader starts afresh when it is chosen again.
    if (DataType == 13)
        DetachBuiltInTc2000Reader();
    BindReader();
    // CSI data chosen anew starts the browser at the vendor's usual folder; the data folder
    // itself changes only with the folder picked.
    StBrowser1.SelectedFolder = DataType == 0 && previous != 0 ? "C:\\UA\\" : DataFolder;
    StBrowser1.FallbackFolder = DataFolder;
    // Where that folder is not there, the browser starts in the CSI folder used last, else in
    // the sample data's folder: the folder of the type left (a TC2000 chart list's name, or
    // none for the live data) is no CSI folder.
    if (DataType == 0 && previous != 0) {
        const std::string sample = ProgramFile("Data");
        if (!lastCsiFolder_.empty() && DirectoryExists(lastCsiFolder_))
            StBrowser1.FallbackFolder = lastCsiFolder_;
        else if (DirectoryExists(sample))
            StBrowser1.FallbackFolder = sample + "/";
    }
    if (DataType == 6) {
        TfrmASCII dialog(this, SettingsIniPath());
        ExecModal(dialog);
    }
    if (DataType == 10 || DataType == 13) {
        DataFolder = Tc2000ListName;
        StBrowser1.SelectedFolder = DataFolder;
        UpdateMainCaption(DataFolder);
        ToolButton1Click();
        return;
    }
    if (DataType == 12) {
        EditLiveSymbols();
        try {
            UpdateMainCaption(DataFolder);
            ToolButton1Click();
        } catch (...) {
        }
        return;
    }
    if (!StBrowser1.Execute(this))
        return;
    // The Select command shows the hour-glass while it lists, not over its dialog.
    try {
        SetDataFolder(StBrowser1.SelectedFolder);
        UpdateMainCaption(DataFolder);
        ToolButton1Click();
    } catch (...) {
    }
}

void TMainForm::Folder1Click()
{
    if (!DataTypeAvailable(DataType)) {
        ReportNotAvailable(DataType);
        return;
    }
    RunDataFolderCommand(DataFolder);
}

void TMainForm::RunDataFolderCommand(const std::string &startFolder)
{
    FolderListFile = ListFileName(DataFolder);
    try {
        SaveComboBoxTo(ProgramFile(FolderListFile));
    } catch (...) {
    }
    if (DataType == 12) {
        // The live type has no folder: its symbol list is edited instead, and that confirms.
        EditLiveSymbols();
    } else {
        StBrowser1.SelectedFolder = startFolder;
        StBrowser1.FallbackFolder = DataFolder;
        StBrowser1.Prompt = "Choose a directory for the data";
        if (!StBrowser1.Execute(this)) {
            StBrowser1.SelectedFolder = DataFolder;
            return;
        }
    }
    CloseAllCharts(true);
    unopenedChildren_.clear();
    unreachedChildren_.clear();
    closedByRefusedExit_.clear();
    if (ItemList)
        ItemList->Clear();
    // The Select command shows the hour-glass while it lists, not over its dialog.
    try {
        SetDataFolder(StBrowser1.SelectedFolder);
        UpdateMainCaption(DataFolder);
        ToolButton1Click();
    } catch (...) {
    }
}

// --- The CSI download program ---

void TMainForm::UADataFolder1Click()
{
    if (DataType != 0)
        return;
    if (VendorSettingsFolder().empty())
        return;
    const std::string uaIni = VendorSettingsFile("ua.ini");
    if (!FileExists(uaIni)) {
        MessageBox("No UA data found", "ERROR", MB_ICONERROR);
        return;
    }
    std::string folder = DataFolder;
    {
        TIniFile ini(uaIni);
        folder = ini.ReadString("Program", "Directory", DataFolder);
    }
    // The combo box is saved under the folder being left, and the data folder becomes the
    // download program's only when the user confirms it in the browser.
    RunDataFolderCommand(folder);
}

void TMainForm::UADataUpdate1Click()
{
    if (DataType != 0 || UaUpdateBusy)
        return;
    bool completed = false;
    try {
        UaServer = CreateCsiAutoProxy();
        UaUpdateBusy = true;
        int active = UaServer->IsActive();
        while (active) {
            ProcessMessages();
            // A logout does not wait for the download: it stops, and the program quits.
            if (QuitRequested())
                break;
            if (UaServer->IsComplete()) {
                completed = true;
                break;
            }
            // A short pause between polls keeps the loop from spinning while the download runs.
            QEventLoop pause;
            QTimer::singleShot(20, &pause, &QEventLoop::quit);
            pause.exec();
            active = UaServer->IsActive();
        }
        UaServer->Terminate();
    } catch (const std::exception &e) {
        completed = false;
        ShowException(e);
    }
    UaUpdateBusy = false;
    UaServer.reset();
    if (completed)
        RefreashallOpenwindows1Click();
}

void TMainForm::RefreashallOpenwindows1Click()
{
    // On the live data type every symbol's values stop first, so that each reload asks the data
    // manager for the bars again instead of taking the ones it holds.
    const LiveDataService &live = InstalledLiveDataService();
    const bool liveData = DataType == 12 && live.stopChartSymbol;
    auto stop = [&live](QMdiSubWindow *child) {
        if (!child || !child->widget())
            return;
        try {
            live.stopChartSymbol(*child->widget());
        } catch (const std::exception &) {
            // A feed that cannot be stopped is asked for again all the same.
        }
    };
    std::vector<QMdiSubWindow *> children = MDIChildren();
    if (liveData) {
        Busy = true;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stop(*it);
        Busy = false;
    }
    // From the last window to the first; a window may close while the one before reloads.
    children = MDIChildren();
    QPointer<TMainForm> self(this);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QMdiSubWindow> child = *it;
        if (liveData)
            stop(child);
        ProcessMessages();
        // A quit waits for the reload under way, not for the charts after it.
        if (!self || Closing || QuitRequested())
            return;
        if (!child)
            continue;
        if (auto *chart = dynamic_cast<IChartWindow *>(child->widget())) {
            try {
                chart->Reload();
            } catch (const std::exception &) {
                // A chart that cannot be reloaded keeps what it shows; the next one goes on.
            }
        }
        if (!self)
            return;
        // A load of the symbol that is still under way (one started while the reload let
        // messages run) is waited for before the next chart asks for its bars.
        while (liveData && live.chartLoading && child && child->widget() && !Closing &&
               live.chartLoading(*child->widget())) {
            ProcessMessages();
            if (!self)
                return;
            if (child && child->widget() && live.chartLoading(*child->widget()))
                QThread::msleep(1);
        }
    }
    // Each chart kept its place in the stack, and the one in front stayed in front: what it
    // was doing (a tool being placed, a pick, a pane's line mode) goes on.
}

void TMainForm::EditLiveSymbols()
{
    DataFolder.clear();
    StBrowser1.SelectedFolder = DataFolder;
    if (const LiveDataService &live = InstalledLiveDataService(); live.editSymbols)
        live.editSymbols(*this);
}

void TMainForm::WaitForLiveData()
{
    const LiveDataService &live = InstalledLiveDataService();
    if (!live.ready)
        return;
    QPointer<TMainForm> self(this);
    while (self && !Closing && !QuitRequested() && !live.ready()) {
        QEventLoop pause;
        QTimer::singleShot(1000, &pause, &QEventLoop::quit);
        pause.exec();
        if (!self || Closing || QuitRequested() || live.ready())
            break;
        StatusBar->SetText(0, "Wait..");
        if (StatusBar->Bar())
            StatusBar->Bar()->repaint();
        repaint();
        ProcessMessages();
    }
    if (self && StatusBar && StatusBar->Text(0) == "Wait..")
        StatusBar->SetText(0, kHelpPanelText);
}

void TMainForm::GETDataDir1Click()
{
    MessageBox(Format("%s%s", ProgramFolder(), "Zarvo"), "Advance Get Path", MB_OK);
}
