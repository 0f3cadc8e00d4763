#include "menu_state.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart_windows.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/menu.h"
#include "ui/mru.h"

#include <QMetaObject>
#include <QTabWidget>

#include <initializer_list>
#include <utility>

using namespace charting;

namespace commands
{

namespace
{
constexpr int kCsiData = 0, kAsciiData = 6, kEsignalData = 12;
constexpr int kTc2000Data = 10, kTc2000LiveData = 13;
constexpr int kPeriodPage = 1;

struct Items {
    TMainForm &main;

    TMenuItem &operator[](const char *name) const { return *main.Menu(name); }
    void Enable(std::initializer_list<const char *> names, bool on) const
    {
        for (const char *n : names)
            main.Menu(n)->SetEnabled(on);
    }
    void Check(std::initializer_list<const char *> names, bool on) const
    {
        for (const char *n : names)
            main.Menu(n)->SetChecked(on);
    }
    void Show(std::initializer_list<const char *> names, bool on) const
    {
        for (const char *n : names)
            main.Menu(n)->SetVisible(on);
    }
    void EnableButtons(std::initializer_list<const char *> names, bool on) const
    {
        for (const char *n : names)
            main.Button(n)->SetEnabled(on);
    }
    void Bold(const char *button, bool on) const { main.Button(button)->SetBold(on); }
};

void StepA(const Items &m, TMainForm &main)
{
    m.Enable({"GetTemplate1"}, main.UseTemplate);
    const bool csi = DataType == kCsiData;
    m.Show({"UADataFolder1", "UADataUpdate1"}, csi);
    m.Enable({"UADataFolder1", "UADataUpdate1"}, csi);
    const bool ascii = DataType == kAsciiData;
    m.Show({"ManualUpdate1", "CreateaContract1"}, ascii);
    m.Enable({"ManualUpdate1", "CreateaContract1"}, ascii);
    m.Check({"AutoUpdateCheck1"}, main.AutoUpdateCheck);
    // The Period menu follows the data type also while no chart is open, so that it is back as
    // soon as the live type is left.
    m.Show({"Period1"}, DataType != kEsignalData);
}

void PairModes(const Items &m, int mode, const char *first, const char *second)
{
    if (mode == 1) {
        m[first].SetChecked(true);
        m[second].SetChecked(false);
    } else if (mode == 2) {
        m[first].SetChecked(false);
        m[second].SetChecked(true);
    }
}

void StepB(const Items &m, TMainForm &main, int charts)
{
    const bool any = charts > 0;
    m.Enable({"RemovePortfolio1"}, main.OvcMenuMRU2->Count() > 0);
    m.Enable({"Studies1"}, any);
    PairModes(m, main.ColorLinesMode, "Medium1", "Long1");
    PairModes(m, main.SltdLinesMode, "Long2", "SLTD1");
    m.Enable({"ShortTerm1"}, false);
    m.Enable({"ZarvoSetup1", "IntermediateTerm1", "MediumTerm1", "LongTerm1", "ShowSTDDEVBars1"},
             any);
    if (m["ViewToolbar1"].Checked())
        main.OvcNotebook1->setVisible(any);
    m.Enable({"FileCloseItem",     "PrintallPages1",  "Clipboard1",     "CharttoFile1",
              "LogScale1",         "Candlesticks1",   "LineChart1",     "InvertedPrices1",
              "WindowCascadeItem", "WindowTileItem2", "WindowTileItem", "PreviousChart1",
              "NextChart1",        "PageDown1",       "PageUp1",        "LastDate1",
              "FirstDate1",        "Daily1",          "Weekly1",        "Monthly1",
              "Quarterly1",        "Yearly1",         "Colors1"},
             any);
    m.EnableButtons({"ToolButton2", "ToolButton8", "ToolButton10", "ToolButton11", "ToolButton12",
                     "ToolButton13", "ToolButton18", "ToolButton19"},
                    any);
}

// Check marks of a main-menu item and its pop-up twin from one flag.
void Twins(const Items &m, std::initializer_list<std::pair<const char *, const char *>> pairs,
           bool on)
{
    for (const auto &[main, twin] : pairs) {
        m[main].SetChecked(on);
        m[twin].SetChecked(on);
    }
}

void StepC(const Items &m, TMainForm &main, TMDIChild &c)
{
    TChartAxis *price = c.Chart1->RightAxis;
    // C1 .. C3: price scale, candle style, inversion.
    m.Bold("OvcSpeedButton3", price->Logarithmic());
    m["LogScale1"].SetChecked(price->Logarithmic());
    const int style = c.Bars ? static_cast<int>(c.Bars->CandleStyle) : 1;
    const bool candles = style == csCandleStick, line = style == csLine;
    m.Bold("OvcSpeedButton4", candles);
    m.Bold("OvcSpeedButton36", line);
    m["Candlesticks1"].SetChecked(candles);
    m["LineChart1"].SetChecked(line);
    if (c.Bars) {
        c.Bars->UpCloseColor = candles || line ? main.BackgroundColor : main.UpBarColor;
        c.Bars->DownCloseColor = main.DownBarColor;
    }
    const bool inverted = price->Inverted();
    m.Bold("OvcSpeedButton5", inverted);
    price->Title.Caption = inverted ? "Inverted Prices" : "Price";
    price->Title.Font.Color = inverted ? TColor(0x0000FF) : TColor(0);
    m["InvertedPrices1"].SetChecked(inverted);

    // C4 .. C7: periods.
    QWidget *periodPage = main.OvcNotebook1->widget(kPeriodPage);
    // The live source changes an intraday chart's period through the chart's own menu; any
    // other intraday chart goes back to daily bars through the period commands.
    if (c.IntraDay && DataType == kEsignalData) {
        periodPage->setEnabled(false);
        m["Period1"].SetEnabled(false);
        if (main.OvcNotebook1->currentIndex() == kPeriodPage)
            main.OvcNotebook1->setCurrentIndex(0);
    } else {
        periodPage->setEnabled(true);
        m["Period1"].SetEnabled(true);
    }
    const std::pair<bool, std::pair<const char *, const char *>> periods[] = {
        {c.Daily, {"OvcSpeedButton7", "Daily1"}},
        {c.Weekly, {"OvcSpeedButton8", "Weekly1"}},
        {c.Monthly, {"OvcSpeedButton9", "Monthly1"}},
        {c.Quarterly, {"OvcSpeedButton10", "Quarterly1"}},
        {c.Yearly, {"OvcSpeedButton11", "Yearly1"}}};
    for (const auto &[on, names] : periods)
        m.Bold(names.first, on);
    if (DataType == kEsignalData) {
        m["Period1"].SetEnabled(false);
        m["Period1"].SetVisible(false);
    } else {
        m["Period1"].SetVisible(true);
    }
    for (const auto &[on, names] : periods)
        m[names.second].SetChecked(on);

    // C8 .. C11: read-out, grid, cursor.
    m["PriceUnits1"].SetChecked(main.DisplayFormat != 0);
    m["AutoRound1"].SetChecked(main.DisplayFormat == 0);
    m["FollowTheMouse1"].SetChecked(main.StudyValues == 0);
    m["FollowTheCursor1"].SetChecked(main.StudyValues != 0);
    const bool grid = m["GridLines1"].Checked();
    c.Chart1->BottomAxis->Grid.Visible = grid;
    price->Grid.Visible = grid;
    c.CursorBar = -1;
    c.SkipNextMouseMove = true;

    // C12 .. C16: turning points; the term buttons stay plain on intraday charts.
    m["ShowSTDDEVBars1"].SetChecked(main.StdDevBars);
    m.Bold("OvcSpeedButton37", main.StdDevBars);
    m["LongTerm1"].SetChecked(c.ShowLNG);
    m.Bold("OvcSpeedButton19", c.ShowLNG && !c.IntraDay);
    m["MediumTerm1"].SetChecked(c.ShowMDM);
    m.Bold("OvcSpeedButton18", c.ShowMDM && !c.IntraDay);
    m["ShortTerm1"].SetChecked(false);
    m["ShortTerm1"].SetEnabled(false);
    m["IntermediateTerm1"].SetChecked(c.ShowIMT);
    m.Bold("OvcSpeedButton17", c.ShowIMT && !c.IntraDay);

    // C17 .. C24: systems.
    m["TCI2"].SetChecked(c.TCIOn);
    m.Bold("OvcSpeedButton22", c.TCIOn);
    if (c.DDSOn) {
        m["TCISystem1"].SetChecked(false);
        m["TCISystem1"].SetEnabled(false);
        m.EnableButtons({"OvcSpeedButton34"}, false);
    } else {
        m.Enable({"TCISystem1", "TCISystemReport1"}, true);
        m.EnableButtons({"OvcSpeedButton34"}, true);
        m["TCISystem1"].SetChecked(c.TCIsystemOn);
        m.Bold("OvcSpeedButton34", c.TCIsystemOn);
    }
    m["JolvSystem1"].SetChecked(c.JolvOn);
    m.Bold("OvcSpeedButton23", c.JolvOn);
    if (c.DDSOn) {
        // Zarvo Plus runs as the DDS system's stop, not as a system of its own: both look off.
        m.Check({"ZarvoPlus2", "ParabolicZarvo1"}, false);
        m.Enable({"ZarvoPlus2", "ParabolicZarvo1"}, false);
        m.EnableButtons({"OvcSpeedButton24", "OvcSpeedButton38"}, false);
        m.Bold("OvcSpeedButton24", false);
        m.Bold("OvcSpeedButton38", false);
    } else {
        m.Enable({"ZarvoPlus2", "ParabolicZarvo1", "ZarvoPlusReport1", "ParabolicZarvoPlusReport1"},
                 true);
        m.EnableButtons({"OvcSpeedButton24", "OvcSpeedButton38"}, true);
        if (c.UseParaZarvoP) {
            m["ParabolicZarvo1"].SetChecked(true);
            m["ZarvoPlus2"].SetChecked(false);
            m["ZarvoPlus2"].SetEnabled(false);
            m.Bold("OvcSpeedButton38", true);
            m.Bold("OvcSpeedButton24", false);
            m.EnableButtons({"OvcSpeedButton24"}, false);
        } else {
            m.EnableButtons({"OvcSpeedButton24"}, true);
            m.Bold("OvcSpeedButton38", false);
            m["ZarvoPlus2"].SetChecked(c.ZarvoPlusOn);
            m["ZarvoPlus2"].SetEnabled(true);
            m["ParabolicZarvo1"].SetChecked(false);
            m.Bold("OvcSpeedButton24", c.ZarvoPlusOn);
            m.EnableButtons({"OvcSpeedButton38"}, !c.ZarvoPlusOn);
            m["ParabolicZarvo1"].SetEnabled(!c.ZarvoPlusOn);
        }
    }
    m["DDSSystem1"].SetChecked(c.DDSOn);
    m.Bold("OvcSpeedButton35", c.DDSOn);
    m.Check({"topbottomthirdofthe52Weeks1", "TopBottom3rdofLast52Weeks1"}, c.DDSthirdOn);
    m.Enable({"SelectPoint51", "Selectpoint52", "SetStop1", "SetStop2"}, !c.DDSOn);
    m.Enable({"MovePoint41", "MovePoint31", "MovePoint21", "MovePoint11", "MovePoint42",
              "MovePoint32", "MovePoint22", "MovePoint12", "DisplayStops1", "DisplayStops2",
              "ClearDDSPoints1", "ClearDDSPoints2"},
             c.DDSOn);
    m["JolvProjection2"].SetChecked(c.JolvProjectionOn);
    m.Bold("OvcSpeedButton25", c.JolvProjectionOn);

    // C25: the automation-server data types choose no folder.
    const bool folder = DataType != kTc2000Data && DataType != kTc2000LiveData;
    m["Folder1"].SetEnabled(folder);
    m.EnableButtons({"ToolButton20"}, folder);

    // C26 .. C31: studies and drawing modes. A study command's items show the flag its row
    // names (a stop study's while no system keeps it for itself).
    for (const CommandBinding &command : InstalledCommands()) {
        if (!command.checkedBy)
            continue;
        const bool on = command.checkedBy(c);
        for (const std::string &item : command.menus)
            main.Menu(item)->SetChecked(on);
    }
    Twins(m, {{"TrendLines1", "TrendLines2"}}, c.TrendLinesOn);
    m["Notes1"].SetChecked(c.NotesOn);
    Twins(m, {{"FibonacciSR1", "FibonacciRetracement1"}}, c.FIBOn);
    m.Enable({"Volitility1", "Volitility2"}, !c.DDSOn);
    const auto paraAndVolit = {"Parabolic1", "Parabolic2", "Volitility1", "Volitility2"};
    if (c.UseParaZarvoP) {
        m["ParabolicZarvo1"].SetChecked(true);
        m.Enable(paraAndVolit, false);
    } else {
        m["ParabolicZarvo1"].SetChecked(false);
        if (c.PARAOn) {
            m["ParabolicZarvo1"].SetEnabled(false);
            m.Enable({"Volitility1", "Volitility2"}, false);
        } else {
            m["ParabolicZarvo1"].SetEnabled(true);
            m.Enable({"Volitility1", "Volitility2"}, !c.DDSOn);
        }
        if (c.VOLITOn) {
            m["ParabolicZarvo1"].SetEnabled(false);
            m.Enable({"Parabolic1", "Parabolic2"}, false);
        } else {
            m.Enable({"ParabolicZarvo1", "Parabolic1", "Parabolic2"}, true);
        }
    }
    Twins(m, {{"SwingSystem1", "SwingSystem2"}}, c.SWINGOn);
    Twins(m, {{"KeyReversalDay1", "KeyReversalDay2"}}, c.KeyReversalDayOn);
    if (c.DDSOn) {
        // The DDS system sets Zarvo Plus on as its own stop, which only the DDS commands
        // switch: the two items show as their buttons do, greyed.
        m.Check({"ZarvoPlus2", "ParabolicZarvo1"}, false);
        m.Enable({"ZarvoPlus2", "ParabolicZarvo1"}, false);
    } else if (c.UseParaZarvoP) {
        m["ParabolicZarvo1"].SetEnabled(true);
        m["ParabolicZarvo1"].SetChecked(true);
        m["ZarvoPlus2"].SetEnabled(false);
        m["ZarvoPlus2"].SetChecked(false);
        m.Enable(paraAndVolit, false);
    } else if (c.ZarvoPlusOn) {
        m["ParabolicZarvo1"].SetEnabled(false);
        m["ParabolicZarvo1"].SetChecked(false);
        m["ZarvoPlus2"].SetEnabled(true);
        m["ZarvoPlus2"].SetChecked(true);
        m.Enable(paraAndVolit, true);
    }
    // The greying above keeps a stop study from being switched on beside the other; one that is
    // on shows checked and can always be switched off by its key and its items. A stop that a
    // system keeps for itself (the DDS system's volatility stop, the parabolic of Para Zarvo
    // Plus) is that system's: its items stay greyed and show no study of the user's.
    const bool paraOfSystem = c.UseParaZarvoP;
    const bool volitOfSystem = c.DDSOn || c.UseParaZarvoP;
    if (c.PARAOn && !paraOfSystem)
        m.Enable({"Parabolic1", "Parabolic2"}, true);
    if (c.VOLITOn && !volitOfSystem)
        m.Enable({"Volitility1", "Volitility2"}, true);
    if (volitOfSystem)
        m.Enable({"Volitility1", "Volitility2"}, false);
    if (paraOfSystem)
        m.Enable({"Parabolic1", "Parabolic2"}, false);
}

void StepD(const Items &m, TMainForm &main)
{
    m["DMIADX1"].SetEnabled(false);
    m["DMIADX1"].SetVisible(false);
    m["UseDST1"].SetChecked(main.IsDST);
}
} // namespace

void UpdateMenuItems(TMainForm &main)
{
    const Items m{main};
    StepA(m, main);
    const int charts = ChartCount(main);
    try {
        StepB(m, main, charts);
    } catch (const std::exception &) {
        // The menus can no longer show what the charts are: the program closes through its
        // normal close once the current event is handled, every chart saved.
        QMetaObject::invokeMethod(
            &main, [&main] { main.FileExit1Execute(); }, Qt::QueuedConnection);
    }
    if (charts > 0) {
        TMDIChild *front = FirstChart(main);
        if (!front)
            return;
        StepC(m, main, *front);
    }
    StepD(m, main);
}

void InstallMenuState()
{
    SetMenuStateUpdater([](TMainForm &main) { UpdateMenuItems(main); });
    // Also a command of its own, for the code below the commands (studies, tools, systems)
    // that brings the menus up to date after it changed a chart.
    InstallCommand({"UpdateMenuItems", {}, {}, [](TMainForm &main) { UpdateMenuItems(main); }});
}

} // namespace commands
