// The chart window's construction: its components, the form-state store, the creation handler,
// the window events and the [Children] period code.
#include "TMDIChild.h"

#include "TMyCandleSeries.h"
#include "chart_names.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "prompt_tool.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/formstate.h"
#include "ui/mdi.h"
#include "ui/menu.h"
#include "ui/menu_merge.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace charting;

namespace
{
const char *const kPeriodMenu[] = {
    ">Period1|Time Period||h",
    "N1Minute1|1 Minute",
    "N3Minutes1|3 Minutes",
    "N5Minutes1|5 Minutes",
    "N10Minutes1|10 Minutes",
    "N15Minutes1|15 Minutes",
    "N30Minutes1|30 Minutes",
    "N60Minutes1|60 Minutes",
    "-",
    "Daily1|Daily|Ctrl+Shift+D",
    "Weekly1|Weekly|Ctrl+Shift+W",
    "Monthly1|Monthly|Ctrl+Shift+M",
    "<",
    nullptr,
};

TMenuItem *AddItem(QMenu *menu, const char *name, const char *caption, QObject *owner)
{
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    auto *item = new TMenuItem(action, nullptr, owner);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

TShiftState ShiftOf(Qt::KeyboardModifiers m)
{
    TShiftState s;
    if (m & Qt::ShiftModifier)
        s << ssShift;
    if (m & Qt::AltModifier)
        s << ssAlt;
    if (m & Qt::ControlModifier)
        s << ssCtrl;
    return s;
}

void SetUpPointSeries(TPointSeries *s, TSeriesPointerStyle style, bool hollow)
{
    s->Cursor = Qt::PointingHandCursor;
    s->Marks.Visible = false;
    s->ShowInLegend = false;
    s->Pointer.Visible = true;
    s->Pointer.Style = style;
    s->Pointer.HorizSize = 12;
    s->Pointer.VertSize = 12;
    if (hollow)
        s->Pointer.Brush.Style = bsClear;
    s->XValues.DateTime = true;
}

// The period suffix a live chart of `line` opens in: the bar length its period-free file
// stores, which the opening reads whatever period is pending, else `pending`. Its close
// stores the window's place under the period it closes in, so the place is read from there.
std::string LiveOpeningSuffix(const TMainForm *owner, const std::string &line,
                              const std::string &pending)
{
    const std::string symbol = ChartSymbolPart(line, true);
    if (symbol.empty())
        return pending;
    try {
        const std::string portfolio = owner ? SafeFileNamePart(owner->PortfolioName) : "";
        std::string path = ProgramFile(portfolio + symbol + ".INI");
        if (!FileExists(path))
            path = ProgramFile(symbol + ".INI");
        TIniFile ini(path);
        return LivePeriodSuffix(
            ini.ReadInteger(ChartSectionName(line, symbol), "IntraDayTimePeriod", 1440), pending);
    } catch (const std::exception &) {
        // A file that cannot be read gives the chart no period of its own.
        return pending;
    }
}
} // namespace

TMDIChild::TMDIChild(TMainForm *Owner)
    : TMDIChild(Owner, Owner ? CurrentItemLine(*Owner) : std::string())
{
}

TMDIChild::TMDIChild(TMainForm *Owner, std::string itemLine)
    : QWidget(nullptr), owner_(Owner), itemLine_(std::move(itemLine))
{
    setObjectName(QStringLiteral("MDIChild"));
    BuildComponents();
    // The window may be painted before its opening completes (a period change shows it at
    // once): its plot is in the program's chart colour from the first frame, not in the
    // chart component's white.
    Chart1->BackWall.Color = owner_ ? owner_->BackgroundColor : 0;
    ConnectEvents();

    IntraDay = false;
    Saved = false;
    openedForReport_ = TciReportRunning || ZarvoPlusReportRunning || JolvReportRunning;
    openedDataType_ = DataType;
    pendingPeriod_ = owner_ ? owner_->PendingPeriod : std::string();
    PeriodSuffix = pendingPeriod_;
    if (PeriodSuffix == "~D")
        PeriodSuffix.clear();
    MenuRebuild = false;

    // The form-state store: <portfolio><symbol columns><period>[.INI] in the program folder.
    const std::string &line = itemLine_;
    std::string name = SafeFileNamePart(WindowStateSymbol(line, openedDataType_ == 12));
    if (owner_ && owner_->PeriodChange) {
        owner_->PeriodChange = false;
        name += SafeFileNamePart(owner_->OldPeriod);
    } else if (openedDataType_ == 12 && !(owner_ && owner_->TemplateBusy)) {
        name += SafeFileNamePart(LiveOpeningSuffix(owner_, line, PeriodSuffix));
    } else {
        name += SafeFileNamePart(PeriodSuffix);
    }
    if (name.find('.') == std::string::npos)
        name += ".INI";
    FormStateFile =
        ProgramFile((owner_ ? SafeFileNamePart(owner_->PortfolioName) : std::string()) + name);
    FormStateSection =
        SafeSectionName(TrimRight(Format("%-20.20s", TrimRight(line))) + " FormState");

    FormCreate(this);
}

TMDIChild::~TMDIChild()
{
    // A window destroyed without being closed still frees what it owns, in the close order.
    if (!closed_) {
        TCloseAction action = caFree;
        FormClose(this, action);
    }
}

void TMDIChild::BuildComponents()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Chart1 = new TChart(this);
    // Keys go to the chart whenever the window takes the focus.
    setFocusProxy(Chart1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->RightAxis->Title.Caption = "Prices";
    Chart1->LeftAxis->SetMinMax(0, 1000);
    Chart1->LeftAxis->SetVisible(false);
    Chart1->View3D = false;
    Chart1->SetMarginLeft(1);
    Chart1->SetMarginTop(1);
    Chart1->SetMarginRight(1);
    Chart1->SetMarginBottom(1);
    column->addWidget(Chart1, 1);

    LNGseries = Chart1->AddSeries<TPointSeries>();
    LNGseries->SetName("LNGseries");
    SetUpPointSeries(LNGseries, psRectangle, false);

    MyPopUpMenu = new QMenu(this);
    PointUp1 = AddItem(MyPopUpMenu, "PointUp1", "Set Point to High", this);
    PointDown1 = AddItem(MyPopUpMenu, "PointDown1", "Set Point to Low", this);
    ClearAllPoints1 = AddItem(MyPopUpMenu, "ClearAllPoints1", "Clear All Rotations", this);
    Cancel1 = AddItem(MyPopUpMenu, "Cancel1", "Cancel", this);

    MDMseries = Chart1->AddSeries<TPointSeries>();
    MDMseries->SetName("MDMseries");
    SetUpPointSeries(MDMseries, psCircle, false);
    IMTseries = Chart1->AddSeries<TPointSeries>();
    IMTseries->SetName("IMTseries");
    SetUpPointSeries(IMTseries, psRectangle, true);

    JOLVSeries = Chart1->AddSeries<TFastLineSeries>();
    JOLVSeries->SetName("JOLVSeries");
    JOLVSeries->SetSeriesColor(clGray);
    JOLVSeries->Pen.Width = 2;
    JOLVSeries->SetVertAxis(Chart1->RightAxis);
    ZPSeries = Chart1->AddSeries<TFastLineSeries>();
    ZPSeries->SetName("ZPSeries");
    ZPSeries->SetSeriesColor(clWhite);
    ZPSeries->Pen.Width = 2;
    ZPSeries->SetVertAxis(Chart1->RightAxis);
    JolvPro = Chart1->AddSeries<TCandleSeries>();
    JolvPro->SetName("JolvPro");
    JolvPro->CandleStyle = csCandleBar;
    JolvPro->SetSeriesColor(clLime);
    JolvPro->UpCloseColor = clLime;
    JolvPro->DownCloseColor = clLime;
    JolvPro->SetVertAxis(Chart1->RightAxis);

    ChartTool3 = Chart1->AddTool<TCursorTool>();
    ChartTool3->SetActive(false);
    ChartTool1 = Chart1->AddTool<TDrawLineTool>();
    ChartTool1->Pen.Color = clRed;
    ChartTool1->EnableDraw = false;
    ChartTool1->EnableSelect = false;
    ChartTool2 = Chart1->AddTool<chart::TPromptTool>();
    ChartTool2->Position = ppRightTop;
    ChartTool2->SetActive(false);
    ChartTool5 = Chart1->AddTool<TAnnotationTool>();
    ChartTool5->SetActive(false);

    NotePopupMenu1 = new QMenu(this);
    EditNote1 = AddItem(NotePopupMenu1, "EditNote1", "Edit Note", this);
    DeleteNote1 = AddItem(NotePopupMenu1, "DeleteNote1", "Delete Note", this);
    DoNothing1 = AddItem(NotePopupMenu1, "DoNothing1", "Cancel", this);
    QMenu *shapes = NotePopupMenu1->addMenu(QStringLiteral("Shape"));
    Shapr1 = new TMenuItem(shapes->menuAction(), shapes, this);
    Shapr1->setObjectName(QStringLiteral("Shapr1"));
    Rectangle1 = AddItem(shapes, "Rectangle1", "Rectangle", this);
    Circle1 = AddItem(shapes, "Circle1", "Circle", this);
    Triangle1 = AddItem(shapes, "Triangle1", "Triangle", this);
    ReverseTriangle1 = AddItem(shapes, "ReverseTriangle1", "InvertTriangle", this);
    Diamond1 = AddItem(shapes, "Diamond1", "Diamond", this);

    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setPageStep(3000);
    ScrollBar1->setSingleStep(300);
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(ScrollBar1);

    DDSAnnotationCallout = Chart1->AddTool<TAnnotationTool>();
    DDSAnnotationCallout->Position = ppRightBottom;
    DDSAnnotationCallout->SetActive(false);
    PZPtool = Chart1->AddTool<TAnnotationTool>();
    PZPtool->SetText("PARA Zarvo Plus");
    PZPtool->SetActive(false);
    MouseMovement = Chart1->AddTool<TAnnotationTool>();
    MouseMovement->SetActive(false);

    TrendLinesPopupMenu1 = new QMenu(this);
    Extendline1 = AddItem(TrendLinesPopupMenu1, "Extendline1", "Extend line", this);
    DrawParallel1 = AddItem(TrendLinesPopupMenu1, "DrawParallel1", "Draw Parallel", this);
    RemoveLine1 = AddItem(TrendLinesPopupMenu1, "RemoveLine1", "Remove Line", this);
    LinesColor1 = AddItem(TrendLinesPopupMenu1, "LinesColor1", "Lines Color", this);
    Cancel2 = AddItem(TrendLinesPopupMenu1, "Cancel2", "Cancel", this);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setVisible(false);
    MenuTable periodMenu;
    periodMenu.Build(MainMenu1, kPeriodMenu, this);
    Period1 = periodMenu.Item("Period1");
    // Shown in the main window's menu bar while this chart is in front.
    SetMenuGroupIndex(Period1->Action(), 12);
    SetFormMenu(this, MainMenu1);
    N1Minute1 = periodMenu.Item("N1Minute1");
    N3Minutes1 = periodMenu.Item("N3Minutes1");
    N5Minutes1 = periodMenu.Item("N5Minutes1");
    N10Minutes1 = periodMenu.Item("N10Minutes1");
    N15Minutes1 = periodMenu.Item("N15Minutes1");
    N30Minutes1 = periodMenu.Item("N30Minutes1");
    N60Minutes1 = periodMenu.Item("N60Minutes1");
    Daily1 = periodMenu.Item("Daily1");
    Weekly1 = periodMenu.Item("Weekly1");
    Monthly1 = periodMenu.Item("Monthly1");

    Series1 = Chart1->AddSeries<TCandleSeries>();
    Series1->SetName("Series1");
    Series1->SetVertAxis(Chart1->RightAxis);

    STDDEV = Chart1->AddTool<TAnnotationTool>();
    STDDEV->SetActive(false);
}

void TMDIChild::ConnectEvents()
{
    Chart1->OnMouseMove = [this](TShiftState s, int x, int y) { Chart1MouseMove(s, x, y); };
    Chart1->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
        Chart1MouseDown(b, s, x, y);
    };
    Chart1->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
        Chart1MouseUp(b, s, x, y);
    };
    Chart1->OnClick = [this] { Chart1Click(); };
    Chart1->OnDblClick = [this] { Chart1DblClick(); };
    Chart1->OnClickSeries = [this](TChartSeries *series, int index, TMouseButton b, TShiftState s,
                                   int x, int y) { Chart1ClickSeries(series, index, b, s, x, y); };
    Chart1->OnClickAxis = [this](TChartAxis *axis, TMouseButton b, TShiftState s, int x, int y) {
        Chart1ClickAxis(axis, b, s, x, y);
    };
    Chart1->OnScroll = [this] { Chart1Scroll(); };
    Chart1->OnZoom = [this] { Chart1Zoom(); };
    Chart1->OnUndoZoom = [this] { Chart1UndoZoom(); };
    Chart1->OnResize = [this] { Chart1Resize(); };
    Chart1->OnAfterDraw = [this] { Chart1AfterDraw(); };
    Chart1->OnBeforeDrawAxes = [this] { Chart1BeforeDrawAxes(); };
    Chart1->OnBeforeDrawSeries = [this] { Chart1BeforeDrawSeries(); };
    Chart1->OnGetAxisLabel = [this](TChartAxis *axis, TChartSeries *series, int index,
                                    std::string &text) {
        Chart1GetAxisLabel(axis, series, index, text);
    };
    Chart1->OnGetNextAxisLabel = [this](TChartAxis *axis, int index, double &value, bool &stop) {
        Chart1GetNextAxisLabel(axis, index, value, stop);
    };

    LNGseries->OnAfterDrawValues = [this](TChartSeries *s) { LNGseriesAfterDrawValues(s); };
    MDMseries->OnAfterDrawValues = [this](TChartSeries *s) { MDMseriesAfterDrawValues(s); };
    IMTseries->OnAfterDrawValues = [this](TChartSeries *s) { IMTseriesAfterDrawValues(s); };
    LNGseries->OnClick = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                                int y) { LNGseriesClick(s, i, b, sh, x, y); };
    MDMseries->OnClick = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                                int y) { MDMseriesClick(s, i, b, sh, x, y); };
    IMTseries->OnClick = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                                int y) { IMTseriesClick(s, i, b, sh, x, y); };
    JOLVSeries->OnClick = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                                 int y) { JOLVSeriesClick(s, i, b, sh, x, y); };
    // The Zarvo Plus line has no click of its own: the press scan of Chart1MouseDown, which
    // reaches a few pixels beside the line, opens its box, and a second handler here would open
    // it twice for a press on the line itself.
    for (TChartSeries *s :
         {static_cast<TChartSeries *>(JOLVSeries), static_cast<TChartSeries *>(ZPSeries)}) {
        s->OnBeforeDrawValues = [this](TChartSeries *x) { AllBeforeDrawValues(x); };
        s->OnAfterDrawValues = [this](TChartSeries *x) { AllAfterDrawValues(x); };
    }

    ChartTool1->OnNewLine = [this](TDrawLineTool *t) { ChartTool1NewLine(t); };
    ChartTool1->OnDraggedLine = [this](TDrawLineTool *t) { ChartTool1DraggedLine(t); };
    STDDEV->OnClick = [this](TAnnotationTool *t, TMouseButton b, TShiftState s, int x, int y) {
        STDDEVClick(t, b, s, x, y);
    };

    PointUp1->OnClick = [this] { PointUp1Click(this); };
    PointDown1->OnClick = [this] { PointDown1Click(this); };
    ClearAllPoints1->OnClick = [this] { ClearAllPoints1Click(this); };
    Cancel1->OnClick = [this] { Cancel1Click(this); };
    EditNote1->OnClick = [this] { EditNote1Click(this); };
    DeleteNote1->OnClick = [this] { DeleteNote1Click(this); };
    Rectangle1->OnClick = [this] { Rectangle1Click(this); };
    Circle1->OnClick = [this] { Circle1Click(this); };
    Triangle1->OnClick = [this] { Triangle1Click(this); };
    ReverseTriangle1->OnClick = [this] { ReverseTriangle1Click(this); };
    Diamond1->OnClick = [this] { Diamond1Click(this); };
    Extendline1->OnClick = [this] { Extendline1Click(this); };
    DrawParallel1->OnClick = [this] { DrawParallel1Click(this); };
    RemoveLine1->OnClick = [this] { RemoveLine1Click(this); };
    LinesColor1->OnClick = [this] { LinesColor1Click(this); };
    N1Minute1->OnClick = [this] { N1Minute1Click(this); };
    N3Minutes1->OnClick = [this] { N3Minutes1Click(this); };
    N5Minutes1->OnClick = [this] { N5Minutes1Click(this); };
    N10Minutes1->OnClick = [this] { N10Minutes1Click(this); };
    N15Minutes1->OnClick = [this] { N15Minutes1Click(this); };
    N30Minutes1->OnClick = [this] { N30Minutes1Click(this); };
    N60Minutes1->OnClick = [this] { N60Minutes1Click(this); };
    Daily1->OnClick = [this] { Daily1Click(this); };
    Weekly1->OnClick = [this] { Weekly1Click(this); };
    Monthly1->OnClick = [this] { Monthly1Click(this); };

    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int) { ScrollBar1Change(); });

    // The form sees keys before its controls.
    Chart1->installEventFilter(this);
    ScrollBar1->installEventFilter(this);
}

void TMDIChild::FormCreate(QObject *)
{
    Forex = false;
    Period1->SetEnabled(DataType == 12);
    Period1->SetVisible(DataType == 12);
    BarMinutes = 1440;
    // The minute entries stay enabled: a live chart closed in daily, weekly or monthly bars
    // opens in them again, and these entries are its only way back to minute bars.
    Daily1->SetChecked(true);
    Weekly1->SetChecked(false);
    Monthly1->SetChecked(false);
}

TMDIChild *TMDIChild::Open(TMainForm &main, const std::string &itemText)
{
    QMdiArea *area = main.MdiArea;
    // The area shows nothing of the new window until it stands where it goes: a window that
    // comes up maximised is shown by the toolkit at its own size first and maximised after.
    // The hold ends when the opening begins (OpenShownWindow), unless a command that hands over
    // the front window keeps one of its own.
    const bool painting = area->updatesEnabled();
    area->setUpdatesEnabled(false);
    auto *child = new TMDIChild(&main, itemText);
    child->setWindowTitle(::ToQString(itemText));
    QMdiSubWindow *sub = AddMdiChild(*area, *child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(::ToQString(itemText));
    // The size the window gets back when it is restored: while the other charts are
    // maximised the new one opens maximised too, and without this it would restore to its
    // smallest size. A stored placement replaces it when the window is shown.
    const QSize room = area->viewport()->size();
    PlaceNewMdiChild(*area, *sub, std::max(room.width() * 2 / 3, 480),
                     std::max(room.height() * 2 / 3, 320));

    // Activation of the MDI children drives each chart's activate and deactivate handlers.
    auto active = std::make_shared<bool>(false);
    QObject::connect(area, &QMdiArea::subWindowActivated, child,
                     [child, sub, active](QMdiSubWindow *w) {
                         if (w == sub && !*active) {
                             *active = true;
                             child->FormActivate(child);
                         } else if (w != sub && *active) {
                             *active = false;
                             child->FormDeactivate(child);
                         }
                     });

    // The window comes up at its stored place and size, maximised when it was or when the
    // area's other windows are, and only then does its opening run: the toolkit shows a window
    // that it maximises at its own size first, and the first show would run the opening there,
    // the window standing un-maximised through the load.
    QPointer<TMDIChild> guard(child);
    child->placing_ = true;
    child->RestorePlacement();
    if (guard)
        sub->show();
    if (!guard) {
        if (painting)
            area->setUpdatesEnabled(true);
        return nullptr;
    }
    child->placing_ = false;
    if (child->shown_)
        child->OpenShownWindow();
    else if (!MdiFrontBeingReplaced(*area))
        area->setUpdatesEnabled(true); // not shown yet: its first show runs the opening
    ProcessMessages();
    if (guard)
        guard->Chart1->Repaint();
    return guard.data();
}

void TMDIChild::RestorePlacement()
{
    if (placed_ || !FormStateActive)
        return;
    placed_ = true;
    QWidget *window = parentWidget() ? parentWidget() : this;
    try {
        TIniFile store(FormStateFile);
        RestoreFormState(*window, store, FormStateSection);
    } catch (const std::exception &) {
        // A placement that cannot be read leaves the default one.
    }
}

void TMDIChild::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (shown_)
        return;
    shown_ = true;
    if (placing_)
        return; // Open runs the opening once the window stands where it goes
    RestorePlacement();
    OpenShownWindow();
}

void TMDIChild::OpenShownWindow()
{
    // The MDI area keeps from painting while a new window is placed (and maximised). It paints
    // again now, this window in front, and the chart's own empty background stands there
    // through the load instead of the picture of the window behind; a command's own hand-over
    // of the front window keeps its hold until the new chart is whole.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        if (QMdiArea *area = sub->mdiArea();
            area && !area->updatesEnabled() && !MdiFrontBeingReplaced(*area)) {
            sub->raise();
            area->setUpdatesEnabled(true);
            // Painted now, not at the load's first pass through the events: a long load on a
            // busy machine would show the area without the chart until then.
            area->repaint();
        }
    // Whatever escapes the opening's own handling ends in the application's exception
    // handler, as for every other event.
    try {
        FormShow(this);
    } catch (const std::exception &ex) {
        HandleApplicationException(ex);
    }
    // The MDI area activates a new window as it shows it, before the opening has set the
    // chart's period: the activation steps (the period tick of a live chart among them) run
    // again now that the chart is set up, as they would have run after it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub) {
            try {
                FormActivate(this);
            } catch (const std::exception &ex) {
                HandleApplicationException(ex);
            }
        }
}

void TMDIChild::closeEvent(QCloseEvent *e)
{
    if (closed_) {
        e->accept();
        return;
    }
    bool canClose = true;
    try {
        FormCloseQuery(this, canClose);
    } catch (const std::exception &ex) {
        HandleApplicationException(ex);
    }
    if (!canClose) {
        e->ignore();
        return;
    }
    if (FormStateActive) {
        QWidget *window = parentWidget() ? parentWidget() : this;
        try {
            // One replace of the file for all the placement's keys.
            TMemIniFile store(FormStateFile);
            SaveFormState(*window, store, FormStateSection);
            store.UpdateFile();
        } catch (const std::exception &) {
            // The placement is a convenience; a failed write loses nothing else.
        }
    }
    TCloseAction action = caHide;
    FormClose(this, action);
    closed_ = true;
    e->accept();
}

bool TMDIChild::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll bar takes the focus when clicked and hands it to the chart at once, so that
    // the keys keep reaching the chart.
    if (watched == ScrollBar1 && event->type() == QEvent::FocusIn)
        ScrollBar1Enter();
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        int key = k->key();
        // The period keys are the keypad's + and -; the others of the main keyboard stay text.
        const bool periodKey = key == Qt::Key_Plus || key == Qt::Key_Minus;
        if (periodKey && !(k->modifiers() & Qt::KeypadModifier))
            return QWidget::eventFilter(watched, event);
        FormKeyDown(this, key, ShiftOf(k->modifiers()));
        if (key == 0)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMDIChild::CloseWithoutSaving()
{
    discard_ = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

std::string TMDIChild::WindowStateSuffix() const
{
    return openedDataType_ == 12 ? LivePeriodSuffix(BarMinutes, PeriodSuffix) : PeriodSuffix;
}

std::string TMDIChild::ChildrenPeriodCode() const
{
    if (IntraDay)
        return "~I" + IntToStr(BarMinutes);
    if (Daily)
        return "~D";
    if (Weekly)
        return "~W";
    if (Monthly)
        return "~M";
    if (Quarterly)
        return "~Q";
    if (Yearly)
        return "~Y";
    return {};
}

void TMDIChild::Reload()
{
    MenuRebuild = false;
    CutDate = 0;
    if (TMainForm *main = Owner() ? Owner() : MainForm)
        std::snprintf(main->RequestSymbol, sizeof main->RequestSymbol, "%s", SymbolFile.c_str());
    QPointer<TMDIChild> self(this);
    RecalcChart(qApp);
    if (!self)
        return;
    MenuRebuild = false;
    // The reload does not change which chart is in front: the one in front keeps its bar.
    ScrollBarForActivation();
}

bool TMDIChild::IsFrontChart() const
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || !sub->mdiArea())
        return true;
    return sub->mdiArea()->activeSubWindow() == sub;
}

void TMDIChild::ScrollBarForActivation()
{
    TMainForm *main = Owner() ? Owner() : MainForm;
    TMenuItem *item = main ? main->Menus().Find("ViewScrollbar1") : nullptr;
    ScrollBar1->setEnabled(IsFrontChart() && item && item->Checked());
}

void TMDIChild::ItemListRebuilt()
{
    TMainForm *main = Owner() ? Owner() : MainForm;
    if (!main || !main->ItemList)
        return;
    // A chart whose item left the list keeps its bars; its next load says the item is gone.
    const int index = main->ItemList->IndexOf(ChartName);
    if (index < 0)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    const bool active = sub && main->MdiArea && main->MdiArea->activeSubWindow() == sub;
    DataIndex = index;
    if (active)
        main->CurrentItem = DataIndex;
}
