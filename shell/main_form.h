#pragma once
// The main window: the MDI frame and the holder of the program's global state.
#include "core/stringlist.h"
#include "ui/folderbrowser.h"
#include "ui/menu.h"
#include "ui/messages.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QTabWidget;
class QToolBar;
class QFontDialog;
class TMenuMRU;
class TProgressMeter;
class TStatusPanels;
class TCustomIniFile;
class TIniFile;
class TMemIniFile;
class ICsiAutoProxy;
class FolderNotWritable;

// The text of status panel 0 while nothing else is shown there.
inline constexpr const char *kHelpPanelText = " F1 for Help";

class TMainForm : public QMainWindow
{
    Q_OBJECT
  public:
    explicit TMainForm(QWidget *owner = nullptr);
    ~TMainForm() override;

    // Life cycle, callable again on the same object by the portfolio commands.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool &canClose);
    void FormClose();
    void FormDestroy();
    void OvcFormState1SaveState();
    // The same on an image of the update INI that the caller writes.
    void OvcFormState1SaveState(TCustomIniFile &update);
    void Dispatch(TMessage &message);
    void ApplicationEvents1Exception(const std::exception &e);
    // The long part of a hint (after "|", or the whole hint) into status panel 1.
    void ApplicationEvents1Hint(const std::string &hint);
    // Panel 0 back to its own text and panel 1 emptied, once what wrote them (a live chart,
    // the wait for the live data) is over.
    void ResetStatusPanels();

    // Binds every installed command row (shell/command_table.h) to its menu items and tool
    // buttons; the constructor does it for the rows installed before it.
    void BindInstalledCommands();

    // Posted start-up steps.
    void OnFirstRun();
    void OnResumeSession();
    void OnChartReZoom();

    // Derives every menu item's and button's state from the main window's settings and the
    // chart in front (the installed updater of shell/command_table.h does the work).
    void UpdateMenuItems();
    // The same, once, after the events being handled now: for the activation of a chart or a
    // dialog, which may come in the middle of a chart's opening or closing.
    void PostMenuUpdate();
    // A chart entry of the Windows menu's list: that chart comes to the front.
    void OvcMenuMRU1Click(const std::string &entry);
    // A portfolio of the Portfolio Manager list was chosen (the installed text command of the
    // same name switches to it).
    void OvcMenuMRU2Click(const std::string &itemText);
    // Exit: closes the program through the normal close, every chart saved.
    void FileExit1Execute();
    // A write refused because its folder takes no file: the folder is named once while this
    // window lives; later refusals there say nothing more.
    void TellFolderNotWritable(const FolderNotWritable &e);
    // The main window became the active window: every guard flag is reset.
    void FormActivate();

    // Opens a chart window captioned with an item line (the chart window does the rest when
    // it is shown); failures are swallowed, as every caller goes on with its next step.
    void OpenChartWindow(const std::string &itemText);
    // The chart window in front after pending messages are handled, or null.
    QMdiSubWindow *FirstChart();

    // The data source: the bound reader, the item list and the commands that choose them.
    void BindReader();
    void UpdateMainCaption(const std::string &folder);
    void LoadItemList();
    void ComboBox1Click();
    void ToolButton1Click(); // Select
    void ToolButton6Click(); // Data Type
    void Folder1Click();     // Data Folder
    void UADataFolder1Click();
    void UADataUpdate1Click();
    void GETDataDir1Click();
    void RefreashallOpenwindows1Click();
    // The live data type: the symbol list editor in place of a data folder, and the wait at
    // resume until the data manager is ready.
    void EditLiveSymbols();
    void WaitForLiveData();
    // Called by both update paths just before the updater starts; it has nothing to do.
    void SetThisUpdate() {}

    // ListFileName(folder): the per-folder item list file name.
    std::string ListFileName(const std::string &folder) const;
    std::string SettingsIniPath() const;
    std::string UpdateIniPath() const;

    // Components looked up by their names.
    TMenuItem *Menu(const std::string &name) const { return menus_.Item(name); }
    const MenuTable &Menus() const { return menus_; }
    // The pop-up menus of the tool-strip buttons, by component name.
    QMenu *PopupMenu(const std::string &name) const;
    TSpeedButton *Button(const std::string &name) const;
    // The chart windows, the one in front first.
    std::vector<QMdiSubWindow *> MDIChildren() const;
    int MDIChildCount() const;

    // --- Fields, in declaration order ---
    int SavedItemIndex = 0;
    bool IsDST = false;
    bool ExitOK = false;
    bool ArmExitCheck = true;
    bool TemplateBusy = false;
    bool UseTemplate = false;
    bool Busy = false;
    bool Closing = false;
    // Set while Exit closes the program, so that the Escape key of the Exit shortcut, still
    // held while the charts close, is not taken as the user cancelling a chart's save.
    bool ExitRunning = false;
    bool LiveUpdates = false;
    int CarryReference = 0;
    int CarryUseShort = 0;
    int CurrentItem = 0;
    int ColorLinesMode = 0;
    int SltdLinesMode = 0;
    bool OrlekLines = false;
    int AsciiFormat = 0;
    int AsciiExtension = 0;
    int AsciiType = 0;
    int SetupFlag = 0;
    int MaNumber = 0;
    int JolvProColor = 0;
    int TrendLineColor = 0;
    int KrdColor = 0;
    int Tc2000ListIndex = 0;
    std::string Tc2000ListName;
    std::string FolderListFile;
    std::string PendingPeriod;
    // Set while a chart closes to be opened again (a period change, a template): the chart
    // that comes back takes its window place from the state stored under OldPeriod, the
    // closing chart's window-state suffix.
    bool PeriodChange = false;
    std::string OldPeriod;
    int DisplayFormat = 0;
    int StudyValues = 0;
    std::string PortfolioName;
    std::string SettingsIniName;
    std::string ItemListFile;
    bool UaUpdateBusy = false;
    bool FibSnap = false;
    bool Recalculating = false;
    int FibPriceColor = 0;
    int FibPriceExtColor = 0;
    int ElliottWaveColor = 0;
    int FibAppColor = 0;
    int FibTimeColor = 0;
    int FibTime2Color = 0;
    int FibTime3Color = 0;
    int FibAtpColor = 0;
    int FibExtColor = 0;
    char RequestSymbol[20] = {};
    int ImtColor = 0;
    int MdmColor = 0;
    int LngColor = 0;
    bool LastComm = false;
    bool LastStock = false;
    int LastNumber = 0;
    bool StdDevBars = false;
    bool ParabolicReport = false;
    bool AutoUpdateCheck = false;
    bool OstrelFont = false;
    bool AsciiSym = false;
    int AsciiTime = 0;
    int AsciiIntraday = 0;
    int BarWidth = 1;
    std::unique_ptr<TStringList> ItemList;
    int BackgroundColor = 0;
    int UpBarColor = 0;
    int DownBarColor = 0;
    std::unique_ptr<TProgressMeter> ProgressMeter;
    bool OpenPending = false;
    std::unique_ptr<ICsiAutoProxy> UaServer; // the vendor's proxy while UA Data Update runs

    // --- Components ---
    QMdiArea *MdiArea = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QTabWidget *OvcNotebook1 = nullptr;
    TStatusPanels *StatusBar = nullptr;
    TMenuMRU *OvcMenuMRU1 = nullptr; // recently opened charts, Windows menu
    TMenuMRU *OvcMenuMRU2 = nullptr; // portfolios, Portfolio Manager menu
    QFontDialog *FontDialog1 = nullptr;
    TSpeedButton *SingleChartButton = nullptr;
    TFolderBrowser StBrowser1;

    // Test hook: the posted messages handled so far.
    const std::vector<unsigned> &HandledMessages() const { return handledMessages_; }
    // Test hook: called in place of OpenChartWindow when set.
    std::function<void(const std::string &)> OpenChartWindowHook;

  protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    // The hint shown last in panel 1, so that an item pick can take it away again.
    std::string hintShown_;
    void BuildComponents();
    void BuildMenus();
    void BuildToolBar();
    void BuildNotebook();
    void ApplyConstructorStates();
    void ReadSettings(TIniFile &ini);
    // A settings file (or the update INI) that cannot be read or holds no settings is said once,
    // by name, and moved aside before the program reads its first settings instead.
    void SetAsideUnusableSettings();
    void SetAsideUnusableSettings(const std::string &path);
    void ApplySettingDefaultsAfterFailure();
    void ApplyColourFixups();
    struct ChildEntry;
    // Every key of the exit into `ini`, the clean-exit mark last; `session` is the user's
    // charts front first (a chart without a period flag has an empty period: counted, not
    // listed).
    void WriteSettings(TCustomIniFile &ini, const std::vector<ChildEntry> &session);
    void WriteChildren(TCustomIniFile &ini, const std::vector<ChildEntry> &session);
    // The user's own open charts, front first; the charts of a report run are not among them.
    // The next start after an exit the system asked for tells once what it could not save.
    void TellWhatTheLastExitCouldNotSave(TIniFile &ini);
    std::vector<ChildEntry> SessionCharts() const;
    void RestoreComboBox();
    void SaveComboBox();
    void BindDataSourceCommands();
    void RunCommand(void (TMainForm::*command)());
    void RunDataFolderCommand(const std::string &startFolder);
    void CloseAllCharts(bool processMessages);
    void LoadComboBoxFrom(const std::string &path);
    void SaveComboBoxTo(const std::string &path);
    // The item list file of the current data folder to read: its own name, or the name an
    // earlier build gave it under the folder's text as stored or picked then.
    std::string ItemListPathToRead() const;
    // Until the user has named a data source (a first start left with Cancel) nothing of it is
    // saved: no empty folder and no item list file named after nothing.
    bool DataSourceNamed() const;
    // Sets the data folder from a picked or stored text.
    void SetDataFolder(const std::string &folder);
    void OpenChart(const std::string &itemText);

    MenuTable menus_;
    std::map<std::string, TSpeedButton *> buttons_;
    std::map<std::string, QMenu *> popups_;
    bool formShown_ = false;
    bool frameFitted_ = false;
    bool menuUpdatePosted_ = false;
    QMetaObject::Connection activeFormConnections_[2];
    bool libraryLoadFailed_ = false;
    // The [Params] Dir text as read, for item list files saved under it before folders were
    // normalised.
    std::string storedFolderText_;
    bool closeQueryDone_ = false;
    // The Exit's sections of the update INI (placement, font, portfolio list) into `store`.
    void WriteWindowStore(TMemIniFile &store);
    // Set by the Exit around its close query: the settings write then carries the update
    // INI's sections too when both are one file, so that the file is replaced once.
    bool exitWritesWindowStore_ = false;
    // The update INI's sections of this Exit are on disk.
    bool windowStoreWritten_ = false;
    std::vector<std::string> foldersTold_;
    // Write failures the start has shown (a settings file behind a link to a drive that is
    // away): the exit does not show them again.
    std::vector<std::string> startFailuresTold_;
    // The program folder, with a trailing '/', while another copy of the program works on it:
    // this one then writes nothing there.
    std::string keptFolder_;
    bool secondCopyTold_ = false;
    // Settings files that could not be read nor moved aside: never written by this run.
    std::vector<std::string> keptFiles_;
    // The font dialog's font before the user picks one (the system's normal font).
    std::string systemFontText_;
    // The failure of the last reader binding, already shown to the user; empty when it bound.
    std::string bindFailure_;
    std::vector<unsigned> handledMessages_;
    // [Children] entries whose chart failed to reopen at resume: written back at close so that
    // one failure does not lose them.
    struct ChildEntry {
        std::string item, period;
    };
    std::vector<ChildEntry> unopenedChildren_;
    // The CSI data folder of this run, kept while another data type is used: CSI chosen again
    // starts the folder browser there.
    std::string lastCsiFolder_;
    // The stored charts the start has not reached yet, in the order it reopens them (the last
    // one in front): an Exit before they are open again keeps each in its place.
    std::vector<ChildEntry> unreachedChildren_;
    // The charts an Exit closed before the user answered No to quitting without what could not
    // be saved: the session keeps them, behind the charts open now.
    std::vector<ChildEntry> closedByRefusedExit_;
    // The window has closed through its Exit: a later request to quit adds nothing.
    bool exitDone_ = false;
    // The resume is reopening the stored charts: the combo box click asks nothing.
    bool reopeningSession_ = false;
    // The item list file start-up read the combo box from, and why it could not be read (empty
    // when it was read, or was not there).
    std::string listFileRead_, listFileTrouble_;
    bool listFileMissing_ = false;
    // Stored charts the resume could not match to a line of the combo box are told once, with
    // the reason.
    void TellChartsNotReopened(const std::vector<ChildEntry> &notListed);
    // The [Children] entries of the settings, from the last index down.
    std::vector<ChildEntry> StoredChildren();
};

// The application's main window (one per program).
extern TMainForm *MainForm;
