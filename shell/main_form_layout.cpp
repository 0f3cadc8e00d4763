// The main window's components, laid out as its form always had them: the menu bar
// MainMenu1, the tool bar ToolBar2 with the item combo box, the tool strip OvcNotebook1 with
// its four pages, the MDI client area and the status bar.
#include "main_form.h"

#include "command_table.h"
#include "core/error.h"
#include "core/text.h"
#include "ui/menu_merge.h"
#include "ui/mru.h"
#include "ui/statusbar.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// "Name|Caption|Shortcut|flags"; flags h = hidden, d = disabled; ">" opens a submenu, "<"
// closes it, "-" is a separator.
const char *const kMainMenu[] = {
    ">File1|File",
    "Browse1|&Data Type...",
    "Folder1|Data &Folder...",
    "UADataFolder1|UA Data Folder...",
    "UADataUpdate1|UA Data Update",
    "FileOpenItem|&Select...",
    "ChartFont1|Chart Font|Ctrl+Alt+F|h",
    "-",
    "GetTemplate1|Get Template",
    "SaveTemplate1|Save Template",
    "-",
    ">PortfolioManager1|Portfolio Manager",
    "NewPortfolio1|New Portfolio",
    "<",
    "RemovePortfolio1|Remove Portfolio",
    "-",
    "FileCloseItem|Print",
    "PrintallPages1|Print all Pages",
    "-",
    ">Clipboard1|&Chart to Clipboard",
    "MetaFileEMF1|MetaFile (EMF)",
    "MetaFile1|MetaFile (WMF)",
    "Bitmap1|Bitmap (BMP)",
    "<",
    ">CharttoFile1|Chart to File",
    "MeatFileEMF1|MetaFile (EMF) file",
    "MetaFileWMF1|MetaFile (WMF) file",
    "Bitmap2|Bitmap (BMP) file",
    "JPEGJPEGfile1|JPEG (JPG) file",
    "GIFfile1|GIF file|Ctrl+Alt+G|h",
    "SpreadsheetCSV1|Spreadsheet (CSV)  file",
    "<",
    "-",
    "ManualUpdate1|Manual Update",
    "CreateaContract1|Create a Contract",
    "-",
    "Send1|Send",
    "-",
    "GETDataDir1|Advance GET Zarvo path",
    "-",
    "FileExitItem|E&xit|Esc",
    "<",
    ">Chart1|Chart",
    "N3DChart1|&3D Chart||hd",
    "LogScale1|&Log Scale",
    "Candlesticks1|&Candlesticks",
    "LineChart1|Line Chart",
    "InvertedPrices1|&Inverted Prices",
    "WhatIf1|What If ...||hd",
    "-",
    "Nocursor1|&No Cursor",
    "VerticalCursor1|&Vertical Cursor",
    "HorizontalCursor1|&Horizontal Cursor",
    "BothCursors1|&Both Cursors",
    "-",
    "GridLines1|&Grid Lines",
    "Weekends1|&Weekends",
    "-",
    "MoonLines1|Zarvo Color Grid Lines|F6",
    "Orlek1|Orlek|Alt+F6|h",
    ">ZarvoColorLines1|Weekly Zarvo Color Lines ",
    "Medium1|Medium",
    "Long1|Long",
    "<",
    ">MonthlyZarvoColorLines1|Monthly Zarvo Color Lines",
    "Long2|Long",
    "SLTD1|SLTD",
    "<",
    ">DisplayFormat1|Display Format",
    "PriceUnits1|Price Units",
    "AutoRound1|Auto Round",
    "<",
    ">StudyValues1|Study Values ",
    "FollowTheMouse1|Follow The Mouse",
    "FollowTheCursor1|Follow The Cursor",
    "<",
    ">CandleStickType1|Candlestick Type",
    "HollowUpCandlestick1|Hollow Up Candlestick",
    "<",
    ">BarWidth1|Bar Width",
    "N1pixel1|1 Pixel Wide",
    "N2pixel1|2 Pixels Wide",
    "N4pixels1|4 Pixels Wide",
    "<",
    "UseDST1|Use DST",
    "<",
    ">Period1|Period",
    "Daily1|&Daily Chart|Shift+D",
    "Weekly1|&Weekly Chart|Shift+W",
    "Monthly1|&Monthly Chart|Shift+M",
    "Quarterly1|&Quarterly Chart|Shift+Q",
    "Yearly1|&Yearly Chart|Shift+Y",
    "<",
    ">Zarvo1|Turning Points",
    "ShortTerm1|Short Term",
    "IntermediateTerm1|Intermediate Term|Alt+I",
    "MediumTerm1|Medium Term|Alt+M",
    "LongTerm1|Long Term|Alt+L",
    "-",
    "ZarvoSetup1|Zarvo Setup",
    "ShowSTDDEVBars1|Show STD DEV Bars",
    "-",
    "StockView1|&View Stock Groups",
    "-",
    "UpdateRotations1|Update Rotations",
    "VintrelsPage1|Vintrels Login",
    "Newsletter1|Newsletter",
    "<",
    ">Studies1|Studies",
    "TCI2|&TC Index",
    "TCISystem1|TCI System",
    "TCISystemReport1|TCI System Report",
    "-",
    "ZarvoPlus2|&Zarvo Plus",
    "ZarvoPlusReport1|Zarvo Plus Report",
    "ParabolicZarvo1|Para Zarvo Plus|P",
    "ParabolicZarvoPlusReport1|Para Zarvo Plus Report",
    "-",
    "JolvSystem1|&Jolv System",
    "JolvSystem2|Jolv System Report",
    "-",
    ">DDSSystem1|DDS System",
    "SelectPoint51|Select Point 5|R",
    "-",
    "MovePoint41|Move Point 4",
    "MovePoint31|Move Point 3",
    "MovePoint21|Move Point 2",
    "MovePoint11|Move Point 1",
    "-",
    "SetStop1|Stops Only|S",
    "DisplayStops1|Entry Point",
    "-",
    "topbottomthirdofthe52Weeks1|Top / Bottom 3rd of Last 52 Weeks|F3",
    "-",
    "ClearDDSPoints1|Clear DDS Points|E",
    "<",
    "-",
    "JolvProjection2|Jolv Projection|A",
    "-",
    ">Group11|Moving Averages",
    "MovingAverage11|Moving Average1|M",
    "MovingAverage21|Moving Average2|N",
    "MovingAverage31|Moving Average3|O",
    "<",
    ">Channels1|Channels",
    "BollingerBands1|Bollinger Bands|Ctrl+B",
    "KeltnerChannel1|Keltner Channel",
    "<",
    ">Tools1|Oscillators",
    "Stocastic1|Stochastic|Ctrl+S",
    "MACD1|MACD|Ctrl+W",
    "CCI2|CCI|Ctrl+K",
    "<",
    ">VoskarSystems1|Voskar Systems",
    "DMI1|DMI|Ctrl+D",
    "Parabolic1|Parabolic|Ctrl+P",
    "RSI1|RSI|Ctrl+R",
    "Volitility1|Volatility|Ctrl+Q",
    "ADX1|ADX|Ctrl+A",
    "SwingSystem1|Swing Index System",
    "DMIADX1|+DI - DI   ADX",
    "<",
    ">LowerStudies1|Misc",
    "VolumeandOI1|Volume and OI|Ctrl+V",
    "KeyReversalDay1|Key Reversal Day",
    "momentumindex1|Momentum Index|Ctrl+U",
    "MoneyFlowIndicator1|Money Flow Index",
    "<",
    ">LineStudies1|Line Studies",
    "TrendLines1|Trend Lines|L",
    "-",
    "FibonacciSR1|Fibonacci Retracement|Ctrl+F",
    "AndrewsLines1|Andrews Median Lines|Ctrl+H",
    "ActionReactionLines1|Action Reaction Lines|Ctrl+C",
    "-",
    ">FibonacciTime1|Fibonacci Time ...",
    "FibonacciTime11|Fibonacci Time(1)",
    "FibonacciTime21|Fibonacci Time(2)",
    "FibonacciTime31|Fibonacci Time(3)",
    "<",
    "FibonacciTimeExtension1|Fibonacci Time Extension",
    "FibonacciTime2|Fibonacci Alternate Time Projection ",
    "-",
    "FibonacciPriceindevelopment1|Fibonacci Price Retracement ",
    "FibonacciPriceExtension1|Fibonacci Price Extension",
    "FibonacciAlternatePriceProjection1|Fibonacci Alternate Price Projection",
    "-",
    "Elliot1|Elliott Wave",
    "<",
    "<",
    ">View1|View",
    "ViewToolbar1|View &Toolbar|F11",
    "ViewScrollbar1|View Scrollbar",
    "SingleCharts1|&Single Charts|F12",
    "PriceBox1|&Price Box|Ins",
    "ClickablePricebox1|Clickable Price box",
    ">Colors1|&Colors",
    "Background1|&Background",
    "UpBars1|&Both Bars",
    "UpBars2|Up Bars",
    "DownBars1|Down Bars",
    "<",
    "NumberofBars1|Number of Bars..",
    "Calendar1|Calendar|C",
    "Notes1|Notes|Ctrl+N",
    "<",
    ">Window1|Windows",
    "WindowCascadeItem|&Cascade",
    "WindowTileItem|Tile &Horizontally",
    "WindowTileItem2|Tile &Vertically",
    "-",
    "PreviousChart1|Previous Chart|\\",
    "NextChart1|Next Chart|/",
    "PageDown1|Page Down|PgDown",
    "PageUp1|Page Up|PgUp",
    "LastDate1|Last Date|End",
    "FirstDate1|First Date|Home",
    "-",
    "RefreshAllOpenWindows1|Refresh All Open Windows|Ctrl+Alt+R",
    "OpenAllCharts1|Open All Charts",
    "<",
    ">Help2|Help",
    "Contents1|&Contents|F1",
    "SearchforHelpOn1|&Search for Help On...||hd",
    "HowtoUseHelp1|&How to Use Help||hd",
    "-",
    "AstronomicalCalendar1|Astronomical Calendar|Ctrl+Alt+A|h",
    "Calculator1|Calculator",
    "-",
    "CheckforUpgrade1|Check for Upgrade|Ctrl+Alt+U",
    "AutoUpdateCheck1|Auto Update Check",
    "ReadMeFile1|ReadMe File",
    "-",
    "About1|&About...",
    "ClearStudies1|Clear Studies|Ctrl+Alt+X|h",
    "SendRotations1|SendRotations|Ctrl+Alt+T|h",
    "ErrorCheck1|ErrorCheck|Ctrl+Alt+E|h",
    "<",
    "SelectCharts1|   Select Charts   ",
    nullptr};

// The pop-up menus of the study buttons of the "Studies" page and of the DDS button; each item
// is a twin of a main-menu item and takes its state. Lines as above, without shortcuts.
struct PopupSpec {
    // Key under which BuildMenus files the menu in popups_. PopupMenu finds it by exact text, so
    // the spelling counts, as in Gruop6PopupMenu1.
    const char *name;
    // Held without the closing nullptr that kMainMenu carries itself; BuildMenus appends it to a
    // copy before the lines are read.
    std::vector<const char *> lines;
};
// One QMenu is made per entry. The item names differ from those of their main-menu twins
// (MovingAverage12 here, MovingAverage11 there).
const PopupSpec kPopups[] = {
    {"Group1PopupMenu1",
     {"MovingAverage12|Moving Average1", "MovingAverage22|Moving Average2",
      "MovingAverage32|Moving Average3"}},
    {"Group2PopupMenu1", {"BollingerBands2|Bollinger Bands", "KeltnerChannel2|Keltner Channel"}},
    {"Group3PopupMenu1", {"Stocastic2|Stochastic", "MACD2|MACD", "CCI1|CCI"}},
    {"Group4PopupMenu1",
     {"DMI2|DMI", "Parabolic2|Parabolic", "RSI2|RSI", "Volitility2|Volatility", "ADX2|ADX",
      "SwingSystem2|Swing Index System"}},
    {"Group5PopupMenu1",
     {"VolumeandOI2|Volume and OI", "KeyReversalDay2|Key Reversal Day",
      "MomentumIndex2|Momentum Index", "MoneyFlowIndicator2|Money Flow Index"}},
    {"Gruop6PopupMenu1",
     {"TrendLines2|Trend Lines",
      "-",
      "FibonacciRetracement1|Fibonacci Retracement",
      "AndrewsLines2|Andrews Median Lines",
      "ActionReactionLines2|Action Reaction Lines",
      "-",
      "FibonacciTimeindevelopment1|Fibonacci Time ",
      "FibonacciTimeExtension2|Fibonacci Time Extension",
      "FibonacciAlternateTimeProjection1|Fibonacci Alternate Time Projection",
      "-",
      "FibonacciPriceindevelopment2|Fibonacci Price Retracement ",
      "FibonacciPriceExtension2|Fibonacci Price Extension",
      "FibonacciAlternatePriceProjection2|Fibonacci Alternate Price Projection",
      "-",
      "ElliottWave1|Elliott Wave"}},
    {"PopupMenu1",
     {"Selectpoint52|Select point 5", "-", "MovePoint42|Move Point 4", "MovePoint32|Move Point 3",
      "MovePoint22|Move Point 2", "MovePoint12|Move Point 1", "-", "SetStop2|Stops Only",
      "DisplayStops2|Display Stops", "-",
      "TopBottom3rdofLast52Weeks1|Top / Bottom 3rd of Last 52 Weeks", "-",
      "ClearDDSPoints2|Clear DDS Points"}},
};

// One button of a tool strip page. BuildNotebook turns each row of the four tables below into a
// QToolButton and a TSpeedButton around it.
struct ButtonSpec {
    // Becomes both the Qt object name and the key in buttons_. That map is shared by the four
    // pages and the tool bar, so a name used twice would make the later button replace the earlier
    // one in lookups.
    const char *name;
    const char *caption;
    // Puts an 8 pixel gap in front of the button; no line is drawn, unlike the separators of the
    // tool bar.
    bool separatorBefore;
};

// The order of the rows is the order of the buttons from left to right. Gaps before
// OvcSpeedButton2, OvcSpeedButton12 and OvcSpeedButton16 split this page into four groups.
const ButtonSpec kChartPage[] = {{"OvcSpeedButton1", "Print Chart", false},
                                 {"OvcSpeedButton2", "3D  Chart", true},
                                 {"OvcSpeedButton3", "Log Scale", false},
                                 {"OvcSpeedButton4", "Candle- sticks", false},
                                 {"OvcSpeedButton36", "Line Chart", false},
                                 {"OvcSpeedButton5", "Invert Prices", false},
                                 {"OvcSpeedButton12", "No Cursor", true},
                                 {"OvcSpeedButton13", "Vertical Cursor", false},
                                 {"OvcSpeedButton14", "Horizontal Cursor", false},
                                 {"OvcSpeedButton15", "Both Cursors", false},
                                 {"OvcSpeedButton16", "Grid Lines", true}};
// Print Chart comes back at the head of each page as a button of its own: OvcSpeedButton1, 6, 21
// and 32. A change of state meant for one of them has to be made on all four.
const ButtonSpec kPeriodPage[] = {
    {"OvcSpeedButton6", "Print Chart", false},      {"OvcSpeedButton7", "Daily  Chart ", true},
    {"OvcSpeedButton8", "Weekly Chart", false},     {"OvcSpeedButton9", "Monthly Chart", false},
    {"OvcSpeedButton10", "Quarterly Chart", false}, {"OvcSpeedButton11", "Yearly Chart", false},
    {"OvcSpeedButton42", "FIB Time", true}};
// The longest row of the four, with 18 buttons and no gaps, so this is the page most likely to
// need the scroll arrows of ToolStripPage.
const ButtonSpec kStudiesPage[] = {{"OvcSpeedButton21", "Print Chart", false},
                                   {"OvcSpeedButton22", "TC  Index", false},
                                   {"OvcSpeedButton23", "JOLV System", false},
                                   {"OvcSpeedButton24", "ZARVO PLUS", false},
                                   {"OvcSpeedButton38", "PARA ZARVO+", false},
                                   {"OvcSpeedButton34", "TCI System", false},
                                   {"OvcSpeedButton35", "DDS", false},
                                   {"OvcSpeedButton25", "JOLV Projection", false},
                                   {"OvcSpeedButton27", "Moving Averages", false},
                                   {"OvcSpeedButton26", "Channels", false},
                                   {"OvcSpeedButton28", "Osc.", false},
                                   {"OvcSpeedButton30", "Voskar Systems", false},
                                   {"OvcSpeedButton29", "Misc.", false},
                                   {"OvcSpeedButton33", "Line Studies", false},
                                   {"OvcSpeedButton39", "FIB Time", false},
                                   {"OvcSpeedButton40", "FIB PriceRet", false},
                                   {"OvcSpeedButton41", "FIB PriceExt", false},
                                   {"OvcSpeedButton43", "FIB APP", false}};
const ButtonSpec kZarvoPage[] = {
    {"OvcSpeedButton32", "Print Chart", false}, {"OvcSpeedButton17", "IMT", false},
    {"OvcSpeedButton18", "MDM", false},         {"OvcSpeedButton19", "LNG", false},
    {"OvcSpeedButton20", "Setup", false},       {"OvcSpeedButton37", " STD DEV  Bars", false}};

// One button of ToolBar2, made by BuildToolBar. Unlike ButtonSpec it has a tool tip and can start
// out hidden.
struct ToolSpec {
    const char *name;
    const char *text;
    const char *tip;
    bool separatorBefore;
    // A hidden button is still created and registered, so Button() finds it and it can be shown
    // later; only its tool bar action is made invisible.
    bool hidden;
};
// BuildToolBar asks for two of these rows by name, ToolButton21 to hang the portfolio menu on it
// and SingleChartButton to make it checkable, so renaming either means changing it there too.
const ToolSpec kToolBar[] = {{"ToolButton6", "Type", "Data Type", false, false},
                             {"ToolButton20", "Folder", "Data Folder", false, false},
                             {"ToolButton1", "Select", "Select Items", false, false},
                             {"ToolButton21", "Portfolio", "Portfolio Manager", false, false},
                             {"ToolButton2", "Print", "Print", true, false},
                             {"ToolButton8", "Cascade", "Cascade", true, false},
                             {"ToolButton10", "Tile H", "Tile Horizontally", false, false},
                             {"ToolButton11", "Tile V", "Tile Vertically", false, false},
                             {"ToolButton13", "Prev", "Previous Chart", false, false},
                             {"ToolButton12", "Next", "Next Chart", false, false},
                             {"ToolButton18", "PgDn", "Page Down", false, true},
                             {"ToolButton19", "PgUp", "Page Up", false, true},
                             {"SingleChartButton", "Single", "Single Charts", true, false},
                             {"ToolButton5", "Exit", "Exit", true, false}};
} // namespace

// Builds the window's parts in an order they depend on. MdiArea comes first because BuildMenus
// makes the menu merge follow it; BuildMenus comes before BuildToolBar, which borrows the
// Portfolio Manager submenu; BuildNotebook must have run before the strip can be put into the
// column. Meant to run once, as each call would create a second set of widgets.
void TMainForm::BuildComponents()
{
    setObjectName(QStringLiteral("MainForm"));
    // The tool strip lies across the window above the MDI client area.
    auto *client = new QWidget(this);
    // A column without margins or spacing, so the strip and the MDI area touch each other and the
    // edges of the central widget.
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MdiArea = new QMdiArea(client);
    MdiArea->setObjectName(QStringLiteral("MDIClient"));
    BuildMenus();
    BuildToolBar();
    BuildNotebook();
    // BuildNotebook creates the strip as a child of the form; it moves under the central widget
    // here, so that the column can lay it out.
    OvcNotebook1->setParent(client);
    column->addWidget(OvcNotebook1);
    // The stretch of 1 gives spare height to the MDI area; the strip has no stretch and a maximum
    // height besides.
    column->addWidget(MdiArea, 1);
    setCentralWidget(client);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    StatusBar = new TStatusPanels(statusBar(), {75, 20}, this);
    StatusBar->SetText(0, kHelpPanelText);
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    // Until the user picks a font, the charts use the system's normal font.
    FontDialog1->setCurrentFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Read back from the dialog instead of from QFontDatabase, so the text describes the font the
    // dialog holds after the call above.
    systemFontText_ = FromQString(FontDialog1->currentFont().toString());
}

// Fills the menu bar from kMainMenu, attaches the two lists to their submenus, then makes the
// pop-up menus. The Menu() lookups need their items to exist, so they have to stay after
// menus_.Build.
void TMainForm::BuildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    menus_.Build(menuBar(), kMainMenu, this);
    // The portfolio list follows New Portfolio; the recent charts close the Windows menu.
    OvcMenuMRU2 =
        new TMenuMRU(Menu("PortfolioManager1")->Submenu(), 25, TMenuMRU::AddAt::Top, this);
    // The open charts, the most recent first.
    OvcMenuMRU1 = new TMenuMRU(Menu("Window1")->Submenu(), 20, TMenuMRU::AddAt::Top, this);
    // The form is the Qt parent of each pop-up menu and deletes it; popups_ only serves to find it
    // by name.
    for (const PopupSpec &p : kPopups) {
        auto *popup = new QMenu(this);
        popup->setObjectName(QString::fromLatin1(p.name));
        // The table is const and its lines lack the end mark, so a copy is extended. For
        // Group2PopupMenu1 the two lines become three entries, the last one nullptr.
        std::vector<const char *> lines = p.lines;
        lines.push_back(nullptr);
        // The array behind lines.data() is gone at the end of this pass, while the strings it
        // points to are literals and stay valid for the whole run.
        menus_.BuildPopup(popup, lines.data(), this, this);
        popups_[p.name] = popup;
    }
    // The chart in front brings its own menus (a live chart's Time Period) to the menu bar.
    (new TMenuMerge(menuBar(), this))->FollowActiveChild(MdiArea);
}

// Looks up a pop-up menu made by BuildMenus. An unknown name, or a call before BuildMenus has run,
// throws instead of returning null, so callers can use the result without a check. The form keeps
// ownership.
QMenu *TMainForm::PopupMenu(const std::string &name) const
{
    auto it = popups_.find(name);
    if (it == popups_.end())
        throw Exception("No pop-up menu " + name);
    return it->second;
}

// Makes the buttons from kToolBar, gives two of them their special behaviour and puts the item
// combo box after the last button. Needs the main menu to be built already, since the Portfolio
// button shares one of its submenus.
void TMainForm::BuildToolBar()
{
    ToolBar2 = addToolBar(QStringLiteral("ToolBar2"));
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    for (const ToolSpec &t : kToolBar) {
        if (t.separatorBefore)
            ToolBar2->addSeparator();
        auto *b = new QToolButton(ToolBar2);
        b->setObjectName(QString::fromLatin1(t.name));
        b->setText(QString::fromLatin1(t.text));
        b->setToolTip(QString::fromLatin1(t.tip));
        // A widget placed in a QToolBar is shown and hidden through the action that addWidget
        // returns; calling setVisible on the button itself would not work reliably, as the tool
        // bar's layout goes by the action.
        QAction *a = ToolBar2->addWidget(b);
        a->setVisible(!t.hidden);
        // The wrapper is what the rest of the form gets from Button(); the bare QToolButton is
        // reached through its Button() method, as done for SingleChartButton below.
        buttons_[t.name] = new TSpeedButton(b, this);
    }
    // Found by the object name set in the loop above, so this has to come after it.
    if (auto *portfolio = ToolBar2->findChild<QToolButton *>(QStringLiteral("ToolButton21"))) {
        // This is the same QMenu object as in the menu bar, not a copy, so entries added to the
        // portfolio list appear in both places.
        portfolio->setMenu(Menu("PortfolioManager1")->Submenu());
        // With InstantPopup a press opens the menu at once and the button's own action is not
        // triggered.
        portfolio->setPopupMode(QToolButton::InstantPopup);
    }
    // The loop has just stored this entry. The subscript does not fail on an unknown name but
    // creates an empty entry, so the row must stay in kToolBar or the next line would work on
    // nothing.
    SingleChartButton = buttons_["SingleChartButton"];
    SingleChartButton->Button()->setCheckable(true);
    ComboBox1 = new QComboBox(ToolBar2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMaxVisibleItems(15);
    // The style hint lets Qt choose another typewriter face where Courier New is not installed.
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    ComboBox1->setFont(fixed);
    // Together with the size policy on the next line this fixes the width at about 40 characters
    // plus an icon. The width then does not follow the longest item, and filling the list with
    // long texts does not push the tool bar wider.
    ComboBox1->setMinimumContentsLength(40);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ToolBar2->addWidget(ComboBox1);
}

namespace
{
// One page of the tool strip: its buttons in a row that scrolls sideways when the window is
// narrower than the row, by the two arrow buttons at its right end (shown only then) or by
// moving the focus along the buttons. The window's width is never held by the row's width.
class ToolStripPage : public QWidget
{
  public:
    // Sets up the scroll area and the two arrows; the row itself starts empty and BuildNotebook
    // fills it through Row(). The hidden horizontal scroll bar serves as the model: its range
    // tells whether the row overflows and its value where the row stands.
    explicit ToolStripPage(QWidget *parent) : QWidget(parent)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        area_ = new QScrollArea(this);
        area_->setObjectName(QStringLiteral("ToolStripArea"));
        area_->setFrameShape(QFrame::NoFrame);
        // The area stretches the row to the viewport's width but not below the row's minimum size.
        // A page wider than its buttons therefore has nothing to scroll, and a narrower one gives
        // the scroll bar a range above zero.
        area_->setWidgetResizable(true);
        // Switching the bar off only hides it; its range, value and signals go on working, and the
        // arrows depend on them.
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Ignored makes the layout disregard the area's preferred width, so a long row cannot hold
        // the window wide.
        area_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row_ = new QWidget(area_);
        area_->setWidget(row_);
        line->addWidget(area_, 1);
        // Both arrows must exist before the scroll bar signals are connected, because UpdateArrows
        // uses both pointers without a check.
        left_ = Arrow(Qt::LeftArrow, "ToolStripLeft", -1);
        right_ = Arrow(Qt::RightArrow, "ToolStripRight", 1);
        line->addWidget(left_);
        line->addWidget(right_);
        QScrollBar *bar = area_->horizontalScrollBar();
        // The range changes when the window is resized or buttons are added to the row, the value
        // when the row is scrolled; either can change which arrows are usable.
        connect(bar, &QScrollBar::rangeChanged, this, [this] { UpdateArrows(); });
        connect(bar, &QScrollBar::valueChanged, this, [this] { UpdateArrows(); });
        // The signals come only on a change, so the first state has to be set by hand.
        UpdateArrows();
    }
    // The widget that takes the buttons. Their layout belongs on it and not on the page, which
    // already has one for the area and the arrows.
    QWidget *Row() const { return row_; }
    // Reports the full row, without the arrows. BuildNotebook relies on the height when it limits
    // the strip.
    QSize sizeHint() const override
    {
        return QSize(row_->sizeHint().width(), row_->sizeHint().height());
    }
    // Keeps the page usable when narrow: room for the two arrows and one more arrow's width of the
    // row between them. With arrows 16 pixels wide that makes 48 pixels, however many buttons the
    // row has.
    QSize minimumSizeHint() const override
    {
        return QSize(left_->sizeHint().width() * 3, row_->minimumSizeHint().height());
    }

  protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        UpdateArrows();
    }

  private:
    // Makes one arrow as a child of the page. The direction is -1 for left and 1 for right, and
    // the click handler keeps it by value because it outlives this call.
    QToolButton *Arrow(Qt::ArrowType type, const char *name, int direction)
    {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setAutoRaise(true);
        // Holding the arrow down repeats the click, so the row keeps moving.
        b->setAutoRepeat(true);
        // Without this a click on an arrow could take the keyboard focus away from the chart or
        // from a button of the row.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        connect(b, &QToolButton::clicked, this, [this, direction] {
            QScrollBar *bar = area_->horizontalScrollBar();
            // Moves by half of the visible width, so half of the buttons stay in sight. With a
            // viewport of 600 and a maximum of 400, clicks to the right go from 0 to 300 and then
            // to 400, since setValue clamps to the range. The lower bound of 1 keeps a click from
            // doing nothing when the viewport has almost no width.
            bar->setValue(bar->value() + direction * std::max(1, area_->viewport()->width() / 2));
        });
        return b;
    }
    // Shows the arrows as a pair and enables them one by one. A row of 900 in a viewport of 600
    // has a maximum of 300: at 0 only the right arrow is enabled, at 300 only the left, between
    // them both. Disabling an arrow at the end instead of hiding it keeps the viewport's width
    // steady while scrolling.
    void UpdateArrows()
    {
        const QScrollBar *bar = area_->horizontalScrollBar();
        // Visible arrows take their width from the area, so once shown they go away only when the
        // row fits into the space beside them.
        const bool overflow = bar->maximum() > 0;
        left_->setVisible(overflow);
        right_->setVisible(overflow);
        left_->setEnabled(bar->value() > bar->minimum());
        right_->setEnabled(bar->value() < bar->maximum());
    }

    // These four are set once in the constructor and belong to their Qt parents, so the page needs
    // no destructor.
    QScrollArea *area_;
    QWidget *row_;
    QToolButton *left_, *right_;
};
} // namespace

// Makes the strip with its four pages, then fixes its height and hooks up the clicks on its tabs.
// Its buttons go into the same buttons_ map that BuildToolBar fills.
void TMainForm::BuildNotebook()
{
    OvcNotebook1 = new QTabWidget(this);
    OvcNotebook1->setObjectName(QStringLiteral("OvcNotebook1"));
    // The table arrives as a bare pointer, which has lost its length, so the count is passed
    // beside it with std::size.
    auto addPage = [&](const char *title, const ButtonSpec *specs, size_t n) {
        auto *page = new ToolStripPage(OvcNotebook1);
        page->setObjectName(QString::fromLatin1(title));
        auto *row = new QHBoxLayout(page->Row());
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(2);
        for (size_t i = 0; i < n; ++i) {
            if (specs[i].separatorBefore)
                row->addSpacing(8);
            auto *b = new QToolButton(page->Row());
            b->setObjectName(QString::fromLatin1(specs[i].name));
            b->setText(QString::fromLatin1(specs[i].caption));
            b->setAutoRaise(true);
            row->addWidget(b);
            buttons_[specs[i].name] = new TSpeedButton(b, this);
        }
        // Takes up the spare width at the right, so the buttons stay packed to the left on a wide
        // window.
        row->addStretch(1);
        OvcNotebook1->addTab(page, QString::fromLatin1(title));
    };
    addPage("Chart", kChartPage, std::size(kChartPage));
    addPage("Period", kPeriodPage, std::size(kPeriodPage));
    addPage("Studies", kStudiesPage, std::size(kStudiesPage));
    addPage("Zarvo", kZarvoPage, std::size(kZarvoPage));
    // Has to come after the last addPage, as the hint covers the pages present at that moment. It
    // is taken once; a taller button or font set later would not raise the limit.
    OvcNotebook1->setMaximumHeight(OvcNotebook1->sizeHint().height());
    // A click on the strip's tabs ends the pick modes of the chart in front (the commands'
    // OvcNotebook1Click).
    connect(OvcNotebook1, &QTabWidget::tabBarClicked, this, [this] {
        // The signal also comes for a click on the tab that is already open, which a change of
        // page would not report. The command is looked up at each click, and without a binding the
        // click only switches the page.
        if (const CommandBinding *c = FindCommand("OvcNotebook1Click")) {
            // An exception must not leave a slot and run into Qt's event loop, so a failing
            // command is reported here through the form's own handler.
            try {
                c->run(*this);
            } catch (const std::exception &e) {
                ApplicationEvents1Exception(e);
            }
        }
    });
}

// Finds a button of the tool bar or of the strip by its table name, hidden ones included. Like
// PopupMenu it throws on an unknown name, and so also when called before BuildToolBar and
// BuildNotebook have filled the map.
TSpeedButton *TMainForm::Button(const std::string &name) const
{
    auto it = buttons_.find(name);
    if (it == buttons_.end())
        throw Exception("No button " + name);
    return it->second;
}
