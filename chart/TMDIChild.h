#pragma once
// The chart window, which is at the same time the chart document: one per open chart, an MDI
// child of the main window. It holds the chart component with its fixed series and tools, the
// chart's names and bar period, every flag of what the chart shows, the objects of the enabled
// studies, drawing tools and systems, and the bar series.
//
// Ownership: every object a pointer field or a tool array points to belongs to the window.
// A study or system object exists exactly while its flag is set; FormClose frees them all,
// and whatever FormClose did not reach (a window that never opened completely) goes with the
// window itself.
//
// The operations are defined across several files:
//   chart/child.cpp       construction, form state, period code, component set-up
//   chart/open.cpp        FormShow: the opening from the chart INI files
//   chart/close.cpp       FormClose
//   chart/commodity.cpp   the commodity and industry-group tables
//   chart/notes.cpp       AddNote, DeleteNote1Click
//   chart/printing.cpp    PrintActiveChart, PrintAllPages
//   chart/trend_lines.cpp trend-line anchoring and the trend-line menu
//   chart/note_boxes.cpp  note boxes: fit, editing, shapes, anchoring
//   chart/recalc.cpp      recalculation, bar loading, titles, date/bar conversions, periods
//   chart/save.cpp        FormCloseQuery
//   chart/view.cpp        drawing, axes, scrolling, keys, mouse, activation
#include "core/datetime.h"
#include "core/ini.h"
#include "parabolic_zarvo.h"
#include "period_bars.h"
#include "pick.h"
#include "shell/chart_window.h"
#include "systems/include/tradesys_api.h"

#include "charting/Charting.h"

#include "studies/study_state.h"
#include "sysview/system_state.h"
#include "timingview/turning_point_state.h"
#include "tools/tool_state.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;
class QScrollBar;
class TMainForm;
class TMenuItem;
class TMyCandleSeries;

// The close action a close handler chooses.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TMDIChild : public QWidget,
                  public IChartWindow,
                  public StudyState,
                  public ToolState,
                  public SystemState,
                  public TurningPointState
{
    Q_OBJECT
  public:
    // The main window passes itself and the item line the chart is opened for; the window
    // joins its MDI area in OpenChartWindow. Without a line, the item box's current line is
    // the chart's, as it stands now.
    TMDIChild(TMainForm *Owner, std::string itemLine);
    explicit TMDIChild(TMainForm *Owner);
    ~TMDIChild() override;

    TMainForm *Owner() const { return owner_; }

    // Opens a chart window for an item line in the main window's MDI area, captioned with the
    // line; showing it runs the opening.
    static TMDIChild *Open(TMainForm &main, const std::string &itemText);

    // [Children] period code: "~I" with the minutes, "~D", "~W", "~M", "~Q", "~Y", or empty.
    std::string ChildrenPeriodCode() const override;
    // The shell's refresh of every open chart: a full recalculation, bars read again.
    void Reload() override;
    void ItemListRebuilt() override;
    // Whether this chart is the one in front: the active window of its MDI area, or a chart
    // outside one.
    bool IsFrontChart() const;
    // The scroll bar as activation leaves it: usable on the chart in front alone, while View
    // Scrollbar is checked. A rebuild of the chart sets it so again.
    void ScrollBarForActivation();
    bool SaveFailed() const override { return saveFailed_; }
    void CloseWithoutSaving() override;
    bool OpenedForReport() const override { return openedForReport_; }

    // Chart file names, every part made safe so that the name stays in the program folder:
    // program folder + portfolio + symbol part + period suffix + ".INI", and the text file of
    // note `index` (program folder + portfolio + SymbolFile + PeriodSuffix + "Note<i>.TXT";
    // "template" in place of SymbolFile while the main window's TemplateBusy is set).
    std::string ChartFilePath(const std::string &symbolPart, const std::string &suffix) const;
    // The period suffix the window state is stored under when the chart closes: its period's,
    // which for a live chart is the one it shows now (its period changes in place), the one the
    // chart opens in next.
    std::string WindowStateSuffix() const;
    std::string NoteFilePath(int index) const;
    // The same under another period suffix: the notes read from another period's file have
    // their texts under that period's name.
    std::string NoteFilePath(int index, const std::string &suffix) const;

    // --- Form events (chart/child.cpp, open.cpp, close.cpp) ---
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormClose(QObject *Sender, TCloseAction &Action);

    // --- Commodity and industry-group tables (chart/commodity.cpp) ---
    int CommodityNumber() const;
    std::string CommodityCaption(bool forMenu) const;
    std::string CommodityCode() const;

    // --- Notes (chart/notes.cpp, chart/note_boxes.cpp) ---
    void AddNote(QObject *Sender, int style, double x0, double y0, double tag);
    void DeleteNote1Click(QObject *Sender);
    // Fits the current note's box to its text: one line height per line, one "X" wider than
    // the widest line, in the notes' font at the current scale.
    void FitNoteToText(QObject *Sender);
    // Every paint: a note not yet dated takes the date of its place, a dated one is put on the
    // bar of its date (and stays where it is when no bar answers the date).
    void ReanchorNotes();

    // --- Recalculation, loading and period commands (chart/recalc.cpp) ---
    void RecalcChart(QObject *Sender);
    void LoadBars();
    void UpdateChartTitles();
    TDateTime BarToDateTime(double x);
    double DateTimeToBar(TDateTime date);
    void N1Minute1Click(QObject *Sender);
    void N3Minutes1Click(QObject *Sender);
    void N5Minutes1Click(QObject *Sender);
    void N10Minutes1Click(QObject *Sender);
    void N15Minutes1Click(QObject *Sender);
    void N30Minutes1Click(QObject *Sender);
    void N60Minutes1Click(QObject *Sender);
    void Daily1Click(QObject *Sender);
    void Weekly1Click(QObject *Sender);
    void Monthly1Click(QObject *Sender);

    // --- Save on close (chart/save.cpp) ---
    void FormCloseQuery(QObject *Sender, bool &CanClose);

    // --- View and interaction (chart/view.cpp) ---
    void FormActivate(QObject *Sender);
    // endPlacement false: the chart stays the one in front (a click on the tool strip's tabs),
    // so a tool being placed goes on; the picks and modes end all the same.
    void FormDeactivate(QObject *Sender, bool endPlacement = true);
    // Key: a Qt key code; set to 0 when the key was handled.
    void FormKeyDown(QObject *Sender, int &Key, charting::TShiftState Shift);
    void RescalePriceAxis();
    // Every shown pane study shows its values at the bar of screen X (only X is used).
    void DispAllValues(charting::TShiftState Shift, int X, int Y);
    void ReanchorTrendLines();
    void PrintAllPages();
    void PrintActiveChart();
    void Chart1MouseMove(charting::TShiftState Shift, int X, int Y);
    void Chart1MouseDown(charting::TMouseButton Button, charting::TShiftState Shift, int X, int Y);
    void Chart1MouseUp(charting::TMouseButton Button, charting::TShiftState Shift, int X, int Y);
    void Chart1Click();
    void Chart1DblClick();
    void Chart1ClickSeries(charting::TChartSeries *Series, int ValueIndex,
                           charting::TMouseButton Button, charting::TShiftState Shift, int X,
                           int Y);
    void Chart1ClickAxis(charting::TChartAxis *Axis, charting::TMouseButton Button,
                         charting::TShiftState Shift, int X, int Y);
    void Chart1Scroll();
    void Chart1Zoom();
    void Chart1UndoZoom();
    void Chart1Resize();
    void Chart1AfterDraw();
    void Chart1BeforeDrawAxes();
    void Chart1BeforeDrawSeries();
    void Chart1GetAxisLabel(charting::TChartAxis *Sender, charting::TChartSeries *Series,
                            int ValueIndex, std::string &LabelText);
    void Chart1GetNextAxisLabel(charting::TChartAxis *Sender, int LabelIndex, double &LabelValue,
                                bool &Stop);
    void AllBeforeDrawValues(charting::TChartSeries *Sender);
    void AllAfterDrawValues(charting::TChartSeries *Sender);
    void ScrollBar1Change();
    void ScrollBar1Enter();
    void ScrollBar1Scroll(int ScrollCode, int &ScrollPos);
    void ChartTool1NewLine(charting::TDrawLineTool *Sender);
    void ChartTool1DraggedLine(charting::TDrawLineTool *Sender);
    void AndrewsLinesMove(charting::TDragPointTool *Sender, int Index);
    void RemoveLine1Click(QObject *Sender);
    void DrawParallel1Click(QObject *Sender);
    void Extendline1Click(QObject *Sender);
    void LinesColor1Click(QObject *Sender);
    void EditNote1Click(QObject *Sender);
    void Rectangle1Click(QObject *Sender);
    void Circle1Click(QObject *Sender);
    void Triangle1Click(QObject *Sender);
    void ReverseTriangle1Click(QObject *Sender);
    void Diamond1Click(QObject *Sender);
    void STDDEVClick(charting::TAnnotationTool *Sender, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);

    // --- Interaction (chart/mouse_move.cpp, mouse_down.cpp, mouse_up.cpp, price_box.cpp,
    //     dds_callout.cpp) ---
    // The centre X of the visible bar nearest to screen X (the left one of two equally near),
    // or X when no bar is visible.
    int NearestBarIndex(int X);
    // Sets the cursor tool ChartTool3 up for the main window's cursor mode; in vertical mode
    // CursorBar snaps to the nearest bar, in horizontal mode CursorY takes Y.
    void UpdateCursorTool(int X, int Y);
    // Fills and places the price box ChartTool5 for PriceBoxBar (nothing while the main
    // window's price box is off), then the DDS callout.
    void UpdatePriceBox();
    // Shows the DDS callout for a bar at or after the DDS system's entry, or hides it.
    void UpdateDdsAnnotation(int bar);
    // The end of a pick of `kind`: its prompt hidden (chart::EndPick), zooming allowed, a zoom
    // drag dropped.
    void EndPickPrompt(chart::PickKind kind);

    // --- Turning-point display and system series ---
    void Series1AfterDrawValues(charting::TChartSeries *Sender);
    void LNGseriesAfterDrawValues(charting::TChartSeries *Sender);
    void LNGseriesClick(charting::TChartSeries *Sender, int ValueIndex,
                        charting::TMouseButton Button, charting::TShiftState Shift, int X, int Y);
    void MDMseriesAfterDrawValues(charting::TChartSeries *Sender);
    void MDMseriesClick(charting::TChartSeries *Sender, int ValueIndex,
                        charting::TMouseButton Button, charting::TShiftState Shift, int X, int Y);
    void IMTseriesAfterDrawValues(charting::TChartSeries *Sender);
    void IMTseriesClick(charting::TChartSeries *Sender, int ValueIndex,
                        charting::TMouseButton Button, charting::TShiftState Shift, int X, int Y);
    void PointUp1Click(QObject *Sender);
    void PointDown1Click(QObject *Sender);
    void ClearAllPoints1Click(QObject *Sender);
    void Cancel1Click(QObject *Sender);
    void JOLVSeriesClick(charting::TChartSeries *Sender, int ValueIndex,
                         charting::TMouseButton Button, charting::TShiftState Shift, int X, int Y);
    void ZPSeriesClick(charting::TChartSeries *Sender, int ValueIndex,
                       charting::TMouseButton Button, charting::TShiftState Shift, int X, int Y);

    // --- Published components, in declaration order ---
    // The chart, filling the client area above the scroll bar. Prices on the right axis, dates
    // on the bottom axis, the left axis hidden (0 to 1000, for the DDS year-thirds band).
    charting::TChart *Chart1 = nullptr;
    // (The printer set-up dialog is made by each print command, over the program's printer.)
    charting::TPointSeries *LNGseries = nullptr; // long-term turning points
    QMenu *MyPopUpMenu = nullptr;                // turning-point menu
    TMenuItem *PointUp1 = nullptr;
    TMenuItem *PointDown1 = nullptr;
    TMenuItem *ClearAllPoints1 = nullptr;
    TMenuItem *Cancel1 = nullptr;
    charting::TPointSeries *MDMseries = nullptr;     // medium-term turning points
    charting::TPointSeries *IMTseries = nullptr;     // intermediate-term turning points
    charting::TFastLineSeries *JOLVSeries = nullptr; // Jolv system line
    charting::TFastLineSeries *ZPSeries = nullptr;   // Zarvo Plus system line
    charting::TCandleSeries *JolvPro = nullptr;      // Jolv projection candles
    charting::TCursorTool *ChartTool3 = nullptr;     // cursor while a tool is placed
    charting::TDrawLineTool *ChartTool1 = nullptr;   // user trend lines
    charting::TAnnotationTool *ChartTool2 = nullptr; // prompt of point picks (chart/pick.h)
    charting::TAnnotationTool *ChartTool5 = nullptr; // price box
    // The level labels the drawing tools wrote at the plot's right edge in the last paint: the
    // prompt keeps clear of them.
    std::vector<charting::TRect> ToolLabelBoxes;
    // The form-state store (OvcIniFileStore1 / OvcFormState1): the window's placement kept in
    // this file and section of the program folder while FormStateActive is set.
    std::string FormStateFile;
    std::string FormStateSection;
    bool FormStateActive = true;
    QMenu *NotePopupMenu1 = nullptr; // note menu
    TMenuItem *EditNote1 = nullptr;
    TMenuItem *DeleteNote1 = nullptr;
    TMenuItem *DoNothing1 = nullptr;
    TMenuItem *Shapr1 = nullptr;
    TMenuItem *Rectangle1 = nullptr;
    TMenuItem *Circle1 = nullptr;
    TMenuItem *Triangle1 = nullptr;
    TMenuItem *ReverseTriangle1 = nullptr;
    TMenuItem *Diamond1 = nullptr;
    QScrollBar *ScrollBar1 = nullptr;                          // large change 3000, small 300
    charting::TAnnotationTool *DDSAnnotationCallout = nullptr; // DDS system box
    charting::TAnnotationTool *PZPtool = nullptr;              // "PARA Zarvo Plus"
    charting::TAnnotationTool *MouseMovement = nullptr;        // mouse-movement marker
    QMenu *TrendLinesPopupMenu1 = nullptr;                     // trend-line menu
    TMenuItem *Extendline1 = nullptr;
    TMenuItem *DrawParallel1 = nullptr;
    TMenuItem *RemoveLine1 = nullptr;
    TMenuItem *LinesColor1 = nullptr;
    TMenuItem *Cancel2 = nullptr;
    // The window's own menu with the "Time Period" items (kept off screen; the main window
    // shows the period commands).
    QMenuBar *MainMenu1 = nullptr;
    TMenuItem *Period1 = nullptr;
    TMenuItem *N1Minute1 = nullptr;
    TMenuItem *N3Minutes1 = nullptr;
    TMenuItem *N5Minutes1 = nullptr;
    TMenuItem *N10Minutes1 = nullptr;
    TMenuItem *N15Minutes1 = nullptr;
    TMenuItem *N30Minutes1 = nullptr;
    TMenuItem *N60Minutes1 = nullptr;
    TMenuItem *Daily1 = nullptr;
    TMenuItem *Weekly1 = nullptr;
    TMenuItem *Monthly1 = nullptr;
    charting::TCandleSeries *Series1 = nullptr;  // design-time series, emptied at opening
    charting::TAnnotationTool *STDDEV = nullptr; // standard-deviation note

    // --- Fields, in declaration order ---
    std::array<double, 5> WhatIfValues{}; // date (0 = none), open, high, low, close
    std::string ChartIniName;
    bool Saved = false;
    int DataIndex = 0;
    int PriceBoxBar = 0;
    // Screen X of the cursor (-1 = none) and screen Y of the mouse for the horizontal cursor.
    int CursorBar = -1;
    int CursorY = 0;
    int CursorToolValue = 0;
    int BarsPerPage = 0;
    int ThisMaxP = 0;
    int ThisMaxS = 0;
    bool SkipNextMouseMove = false;
    bool MenuRebuild = false;
    bool Forex = false;
    bool IntraDay = false;
    bool Daily = false;
    bool Weekly = false;
    bool Monthly = false;
    bool Quarterly = false;
    bool Yearly = false;
    // Last reader bar that passed the loader's checks (chart titles, system reports); the
    // loader's other working state lives in the loader itself.
    TDateTime LastRecordDate = 0;
    double LastClose = 0;
    double PrevClose = 0;
    TDateTime CutDate = 0;
    TDateTime LastLoadEnd = 0;
    std::string ChartName;
    std::string IniSection;
    std::string SymbolFile;
    std::string PeriodSuffix;
    std::string ChartTitle;
    std::string SavedSection;
    // Bar position and price at which the clickable price box (MouseMovement) was opened.
    double MouseMarkerX = 0, MouseMarkerY = 0;
    int BarCount = 0;
    // Where the last page ends: the bars of the last load with its spare blank bars, before
    // the blank bars its stored objects' dates need (0 before the first load).
    int LastPageEnd = 0;
    bool ScrollChangeGuard = false;
    bool BlankBarsAppended = false;
    int WorM = 0;
    bool TrendLinesOn = false;
    bool NotesOn = false;
    // The placement, pick or mode that ChartTool2 is the prompt of (chart/pick.h).
    chart::PickState Pick;
    // The Fibonacci retracement pick's band in pixels: the press point (RubberX0 = 0: no press
    // yet) and the moving point (RubberX1 > 0: a band is on screen).
    int RubberX0 = 0, RubberX1 = 0, RubberY0 = 0, RubberY1 = 0;
    bool UseParaZarvoP = false;
    // Per-bar volume, open interest and bar time (HHMM), one entry per bar; made at opening.
    std::unique_ptr<std::vector<int>> Volumes;
    std::unique_ptr<std::vector<int>> OpenInterests;
    std::unique_ptr<std::vector<int>> BarTimes;
    int BarVolume = 0;
    int BarOpenInterest = 0;
    // Note boxes (owned; a deleted note leaves a null slot) and their anchor dates.
    std::vector<std::unique_ptr<charting::TChartShape>> Notes;
    std::vector<TDateTime> NoteDates;
    // Start and end date of each trend line of ChartTool1 (0 = unknown).
    std::vector<TDateTime> LineStartDates, LineEndDates;
    int CurrentNote = 0;
    bool NoteMouseDown = false; // a note is grabbed by a right press in notes mode
    bool NoteEditing = false;
    int VolitBusy = 0;
    bool DdsRerunPending = false;
    // Bottom-axis value under the mouse plus 0.5 (0 when it cannot be had), for the double
    // click's re-zoom.
    double MouseBarValue = 0;
    // The press opened the Zarvo Plus system box (cleared at the release); a left press in
    // notes mode made a new note, whose editor selects its text.
    bool ZPSeriesClickDone = false;
    bool NewNote = false;
    bool MouseDownPending = false;
    charting::TDrawLine *SelectedLine = nullptr; // the line the latest press hit (not owned)
    std::unique_ptr<TIniFile> ChartIni;          // the pass-2 chart INI while the chart opens
    std::unique_ptr<TMemIniFile> SaveIni; // the per-period chart INI while the chart is saved
    // Intraday loads: the earliest and latest bar time (HHMM) and the smallest step between two
    // bar times; scrolling continues blank bars with them (a close of 16:00 before any load).
    int FirstRecordTime = 0, LastRecordTime = 1600, BarSpacing = 0;
    int BarMinutes = 0;
    bool TCIOn = false;
    bool JolvOn = false;
    bool ZarvoPlusOn = false;
    bool DDSOn = false;
    bool DDSPick = false;
    bool DDSthirdOn = false;
    // What the DDS system switched on for its stop when it first ran (Zarvo Plus, the
    // volatility study), not the user: stored off, so that the chart of another period does
    // not inherit them; the system switches them on again when it reruns.
    bool DdsBroughtZarvoPlus = false, DdsBroughtVolatility = false;
    // "DDSmoveflag4", "DDSmoveflag3", "DDSmoveflag2", "DDSmoveflag1", in this order.
    std::array<int, 4> DDSMoveFlags{};
    bool ShowIMT = false, ShowMDM = false, ShowLNG = false;
    bool Comm = false, Stock = false;
    int Reference = 0;
    int UseShort = 0;
    bool Inverted = false;
    bool IMTlines = false;
    int DDSX1 = 0;
    std::string DDSY1, DDSZ1;
    double DdsMarkPrice1 = 0;
    int DdsMarkBar1 = 0;
    double DdsMarkPrice2 = 0;
    int DdsMarkBar2 = 0;
    // On the left axis, behind the series; shown by the DDS system.
    std::unique_ptr<charting::TColorBandTool> YearThirdsBand;
    bool TciReportDelete = false, TciReportAdd = false;
    int TciReportMF = 0;
    bool ZarvoPlusReportDelete = false, ZarvoPlusReportAdd = false;
    int ZarvoPlusReportMF = 0;
    bool JolvReportDelete = false, JolvReportAdd = false;
    int JolvReportMF = 0;
    // The trading-system blocks (ZarvoPlusBlock, JolvSystemBlock, JolvSummary, TciResult,
    // ZarvoPlusSummary, SystemBars, ZarvoPlusTrade) join here with the library interfaces that
    // define them.
    std::unique_ptr<TMyCandleSeries> Bars; // the bar series, made at opening

  protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void BuildComponents();
    void ConnectEvents();
    void PrepareChart();              // opening step 1
    void SetChartIdentity();          // opening step 2
    void ReadPeriodFreeFile();        // opening steps 3 and 4
    void ReconcilePeriod();           // opening step 5
    void OpenPerPeriodFile();         // opening step 6 (file and first keys)
    void ReadDisplayKeys();           // opening step 7
    void ReadToolLists();             // opening step 8
    void ReadAndrewsStudiesSystems(); // opening step 9 (after "KELTNER")
    void ConvertOldTrendLines();
    void ReadTrendLines();
    void ReadNotes(QObject *Sender);
    void ReadWhatIf();
    void CompleteOpening(QObject *Sender); // opening step 10
    void CreateFlaggedObjects();
    void RestorePlacement();
    // The opening of a window that has been shown: the area paints again, and FormShow runs.
    void OpenShownWindow();
    // Tells, by name and with the reason, of a chart file that stands but cannot be read.
    void TellUnreadableChartFile(const std::string &path, const std::string &why);
    // The period suffix of the file that the opening read the notes from: the chart's own
    // period, or "" when a period without a file of its own took the period-free one.
    std::string notesSuffix_;

    TMainForm *owner_;
    // The item line and period the chart was created for: its identity is theirs, whatever
    // a box or another window does to the item box before the opening reads them.
    std::string itemLine_;
    std::string pendingPeriod_;
    std::string toldUnreadable_; // the chart file last told as unreadable at this opening
    bool shown_ = false;
    bool placed_ = false;
    bool placing_ = false; // Open shows and places the window; the opening waits for it
    bool closed_ = false;
    bool saveFailed_ = false;
    bool discard_ = false;
    // Set when the window is made while a system report runs: whatever happens later, its
    // settings go only to the run's throw-away file.
    bool openedForReport_ = false;
    // The data type the chart was opened under. Its save names its files by it: a data-type
    // switch sets the new type before the charts of the old one close.
    int openedDataType_ = -1;
    // Whether another chart window that is open, and not one of a report's, shows this
    // chart's item line.
    bool NameStaysOpen() const;

    // --- recalculation and loading (chart/recalc.cpp, chart/bar_loader.cpp,
    //     chart/titles_and_dates.cpp) ---
  public:
    // The loader's dates (LastLoadEnd above is the end reached by the load before).
    TDateTime LastBarDate = 0;   // reader bar being handled; after a load, where blank bars go on
    TDateTime FirstDataDate = 0; // first reader bar of the load (base of the progress meter)
    TDateTime ExpectedDate = 0;  // daily charts: the next day still owed a bar
    // The reader-bar buffer ReadComm fills; after an intraday load its time field holds the
    // running time from which scrolling continues blank bars. FillerBar: a daily gap bar as the
    // trading systems get it.
    ReaderBar ReaderBarBuffer{};
    ReaderBar FillerBar{};
    // The trading-system records, in the library's layouts; the library keeps the address of
    // ZarvoPlusBlock between InitZarvoPlus and CloseZarvoPlus.
    ::SystemResult SystemResult{};
    ::SystemSummary SystemSummary{};
    ::ZarvoPlusBlock ZarvoPlusBlock{};
    ::ZarvoPlusSummary ZarvoPlusSummary{};
    // One parabolic SAR record per bar while the parabolic study is on (TMyPARA::Calculate
    // makes them over each load's bars; a load empties them, and they stay empty without the
    // study), and the parabolic Zarvo Plus state derived from them.
    std::vector<ParaSarRecord> ParaSarRecords;
    ParaZarvoPlusState ParaZarvoPlus{};
    // The chart's period from its flags (Daily when none is set).
    chart::ChartPeriod Period() const;
    // DateTimeToBar that tells "no bar answers" (the date lies past the last bar, or is not
    // above 0) apart from bar 0: std::nullopt then.
    std::optional<double> FindDateTimeBar(TDateTime date);
    // The quarter of a date: 1 for January to March ... 4; 0 for no valid month.
    static int QuarterOfDate(TDateTime date);

  private:
    void RunRecalc(QObject *Sender);
    // Every installed study, tool and system computes over the bars just loaded.
    void CalculateKinds();
    void FeedSystems(const ReaderBar &bar, int barCount);
    void EndLoadStep();
    // A recalculation asked for while another one runs waits for it to end.
    bool recalcDeferred_ = false;
    bool deferredMenuRebuild_ = false;
    bool zarvoRefusedShown_ = false;
    // The last load was ended by the program's quit: the recalculation leaves the chart as it
    // stands, since the program is ending.
    bool loadEndedByQuit_ = false;
    // The chart's paging over the bars loaded: one page in the window, the last.
    void ApplyPaging();
};
