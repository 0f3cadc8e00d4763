/*
 * Registers the display commands and holds the helpers that carry them out. Each command is a
 * name, its menu items, its buttons and a function on the main form, which changes a setting and
 * then brings charts and menus into line. Settings live in different places: some in main form
 * fields, some in globals, some on the chart itself, and some only in a menu item's check mark.
 * Where UpdateMenuItems derives marks or chart properties from a setting, the setting has to be
 * written before that call, and the repaint comes after it where the drawing depends on the
 * result.
 */
#include "display_options.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/live_symbol_stop.h"
#include "chart_windows.h"
#include "shell/chart_font.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "studies/TMyKeyReversalDay.h"
#include "sysview/system_dialogs.h"
#include "ui/custom_colors.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

using namespace charting;

namespace commands
{

namespace
{
// The font dialog offers the font's colour beside its effects: a button that opens the colour
// dialog, added once.
void AddFontColorButton(QFontDialog &dialog)
{
    // The font dialog is one shared object of the main form and is passed here at each use, so the
    // object name is what tells that the button is already there.
    if (dialog.findChild<QPushButton *>(QStringLiteral("FontColorButton")))
        return;
    auto *button = new QPushButton(QStringLiteral("Color..."), &dialog);
    button->setObjectName(QStringLiteral("FontColorButton"));
    // rowCount is the first row below the existing ones, so the button gets a row of its own; a
    // layout that is not a grid simply takes it at the end.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(button, grid->rowCount(), 0);
    else if (dialog.layout())
        dialog.layout()->addWidget(button);
    // The dialog is the context object, so the connection ends with it and the captured reference
    // can't outlive it.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog] {
        int color = ChartFontColor(dialog);
        if (ChooseColor(color))
            SetChartFontColor(dialog, color);
    });
}

constexpr int kEsignalData = 12;
constexpr TColor kWhite = 0xFFFFFF, kBlack = 0;
// The colour the dialog's own palette offers for black.
constexpr int kDialogBlack = 0x400040;

// The name must be one that Menu knows, since the result is dereferenced directly.
TMenuItem &Item(TMainForm &main, const char *name)
{
    return *main.Menu(name);
}

// Returns the state after the flip, which callers use as the new value of the setting.
bool ToggleCheck(TMainForm &main, const char *name)
{
    TMenuItem &item = Item(main, name);
    item.SetChecked(!item.Checked());
    return item.Checked();
}

void Add(const char *name, std::vector<std::string> menus, std::vector<std::string> buttons,
         std::function<void(TMainForm &)> run)
{
    InstallCommand({name, std::move(menus), std::move(buttons), std::move(run)});
}

// A command on the chart in front: nothing without one.
void OnActiveChart(TMainForm &main, const std::function<void(TMDIChild &)> &f)
{
    if (ChartCount(main) == 0)
        return;
    if (TMDIChild *c = ActiveChart(main))
        f(*c);
}

void RepaintActive(TMainForm &main)
{
    if (ChartCount(main) == 0)
        return;
    if (TMDIChild *c = ActiveChart(main))
        c->Chart1->Repaint();
}

// Only a pure black wall gives a white outline: 0 yields 0xFFFFFF, while a dark grey such as
// 0x202020 still yields black. The wall colour is read from the chart, so it has to be set before
// this is called.
TColor OutlineFor(const TMDIChild &c)
{
    return c.Chart1->BackWall.Color == 0 ? kWhite : kBlack;
}

void ApplyBackground(TMainForm &main)
{
    ForEveryChart(main, [&](TMDIChild &c) {
        c.Chart1->BackWall.Color = main.BackgroundColor;
        // Must follow the wall colour, from which OutlineFor works out the contrast.
        if (c.Bars)
            c.Bars->Pen.Color = OutlineFor(c);
        if (DataType == kEsignalData) {
            try {
                StopLiveSymbol(c.SymbolFile);
            } catch (const std::exception &) {
                // A feed that cannot be stopped keeps running; the colour is set all the same.
            }
        }
        // Raised before the repaint is asked for, so the flag is already set whenever the drawing
        // takes place.
        c.DdsRerunPending = true;
        c.Chart1->Repaint();
    });
}

void ApplyBarColours(TMainForm &main)
{
    const bool candles = Item(main, "Candlesticks1").Checked();
    ForEveryChart(main, [&](TMDIChild &c) {
        if (!c.Bars)
            return;
        c.Bars->DownCloseColor = main.DownBarColor;
        // With candlesticks checked, rising bars are filled with the background colour, which
        // makes them look hollow; otherwise they take the chosen up colour.
        c.Bars->UpCloseColor = candles ? main.BackgroundColor : main.UpBarColor;
        c.Bars->SetSeriesColor(c.Bars->DownCloseColor);
        c.Bars->Pen.Color = OutlineFor(c);
        c.Chart1->Repaint();
    });
}

enum class BarColour { Both, Up, Down };

void ChooseBarColour(TMainForm &main, BarColour which)
{
    TMDIChild *front = ChartCount(main) > 0 ? ActiveChart(main) : nullptr;
    if (front && front->TCIOn) {
        // The bars show the TCI colours: their own colour set-up takes over.
        TfrmTCIsetup dialog(&main);
        ExecModal(dialog);
        return;
    }
    // For Both the dialog opens on the up colour, and the choice replaces both colours: from up
    // 0x00FF00 and down 0x0000FF, picking 0x808080 sets the two to 0x808080. Up and Down each
    // leave the other colour alone.
    int color = which == BarColour::Down ? main.DownBarColor : main.UpBarColor;
    if (ChooseColor(color)) {
        if (which != BarColour::Down)
            main.UpBarColor = color;
        if (which != BarColour::Up)
            main.DownBarColor = color;
    }
    // Runs after a cancelled dialog as well, which then applies the unchanged colours again.
    ApplyBarColours(main);
}

void SetBarWidth(TMainForm &main, int width)
{
    // Kept on the main form too, because BarWidth1Click reads it to decide which width item to
    // check.
    main.BarWidth = width;
    ForEveryChart(main, [&](TMDIChild &c) {
        if (c.Bars)
            c.Bars->Pen.Width = width;
        c.JolvPro->Pen.Width = width;
        // The key reversal series exists only for charts that have the study, so the flag and both
        // pointers are tested before its pen is touched.
        if (c.KeyReversalDayOn && c.MyKeyReversalDay && c.MyKeyReversalDay->Series)
            c.MyKeyReversalDay->Series->Pen.Width = width;
        c.RecalcChart(nullptr);
    });
}

// The two flags are independent, which gives the four cursor commands: none, vertical, horizontal
// and both.
void SetCursors(bool vertical, bool horizontal)
{
    VerticalCursorOn = vertical;
    HorizontalCursorOn = horizontal;
}

// The active chart's read-out setting, then its repaint and the menus.
void SetReadout(TMainForm &main, int &setting, int value)
{
    setting = value;
    RepaintActive(main);
    main.UpdateMenuItems();
}

// Works like a pair of radio buttons: choosing the item that is already on leaves it on. The
// values must stay 1 for the first item of a pair and 2 for the second, since UpdateMenuItems sets
// the same marks from the mode.
void SetColourLines(TMainForm &main, int &mode, int value, const char *on, const char *off)
{
    mode = value;
    Item(main, on).SetChecked(true);
    Item(main, off).SetChecked(false);
    RepaintEveryChart(main);
}
} // namespace

void InstallDisplayOptions()
{
    Add("ViewToolbar1Click", {"ViewToolbar1"}, {}, [](TMainForm &main) {
        OnActiveChart(main, [&](TMDIChild &c) {
            // The new state comes from the strip itself and not from the check mark. The mark
            // still has to follow, because UpdateMenuItems sets the strip's visibility only while
            // the item is checked.
            const bool visible = !main.OvcNotebook1->isVisible();
            main.OvcNotebook1->setVisible(visible);
            Item(main, "ViewToolbar1").SetChecked(visible);
            c.CursorBar = -1;
            c.SkipNextMouseMove = true;
        });
    });
    Add("ViewScrollbar1Click", {"ViewScrollbar1"}, {}, [](TMainForm &main) {
        if (ChartCount(main) == 0)
            return;
        // Toggled after the count test, so the mark doesn't change while no chart is open.
        const bool on = ToggleCheck(main, "ViewScrollbar1");
        TMDIChild *front = FirstChart(main);
        ForEveryChart(main, [&](TMDIChild &c) {
            c.ScrollBar1->setVisible(on);
            // All bars are shown or hidden together, but only the front chart's bar has its
            // enabled state changed here.
            if (&c == front)
                c.ScrollBar1->setEnabled(on);
            c.Chart1->Repaint();
        });
    });
    Add("SingleCharts1Click", {"SingleCharts1"}, {"SingleChartButton"}, [](TMainForm &main) {
        const bool on = ToggleCheck(main, "SingleCharts1");
        main.SingleChartButton->SetDown(on);
        if (!on)
            return;
        // Every chart but the one in front closes, the last one first.
        std::vector<QPointer<QMdiSubWindow>> windows;
        // Guarded pointers are collected before anything closes, because closing a window may
        // destroy it or others and changes the list being walked.
        for (QMdiSubWindow *w : main.MDIChildren())
            windows.emplace_back(w);
        // The test uses the old value of i and the body the lowered one: with 4 windows, 3, 2 and
        // 1 are closed and 0 stays. With one window or none the body never runs.
        for (size_t i = windows.size(); i-- > 1;)
            if (windows[i])
                windows[i]->close();
    });
    Add("ClickablePricebox1Click", {"ClickablePricebox1"}, {}, [](TMainForm &main) {
        if (ChartCount(main) == 0)
            return;
        ToggleCheck(main, "ClickablePricebox1");
        ForEveryChart(main, [](TMDIChild &c) {
            if (c.MouseMovement->Active())
                c.MouseMovement->SetActive(false);
            c.Chart1->Repaint();
        });
    });
    Add("OvcSpeedButton3Click", {"LogScale1"}, {"OvcSpeedButton3"}, [](TMainForm &main) {
        OnActiveChart(main, [&](TMDIChild &c) {
            TChartAxis *price = c.Chart1->RightAxis;
            price->SetLogarithmic(!price->Logarithmic());
            // Comes after the flip because UpdateMenuItems reads the axis to set the menu mark and
            // the bold button.
            main.UpdateMenuItems();
            c.Chart1->Repaint();
        });
    });
    Add("OvcSpeedButton4Click", {"Candlesticks1"}, {"OvcSpeedButton4"}, [](TMainForm &main) {
        OnActiveChart(main, [&](TMDIChild &c) {
            if (!c.Bars)
                return;
            // A line chart also goes to candlesticks here, since any style but csCandleStick
            // switches to it; only a second use gives csCandleBar.
            c.Bars->CandleStyle =
                c.Bars->CandleStyle == csCandleStick ? csCandleBar : csCandleStick;
            // Before the repaint, because UpdateMenuItems also resets the up and down bar colours
            // to suit the new style.
            main.UpdateMenuItems();
            c.Chart1->Repaint();
        });
    });
    Add("LineChart1Click", {"LineChart1"}, {"OvcSpeedButton36"}, [](TMainForm &main) {
        OnActiveChart(main, [&](TMDIChild &c) {
            if (!c.Bars)
                return;
            // Leaving the line style leads to csCandleBar, even if the chart showed candlesticks
            // before.
            c.Bars->CandleStyle = c.Bars->CandleStyle == csLine ? csCandleBar : csLine;
            main.UpdateMenuItems();
            c.Chart1->Repaint();
        });
    });
    Add("OvcSpeedButton5Click", {"InvertedPrices1"}, {"OvcSpeedButton5"}, [](TMainForm &main) {
        OnActiveChart(main, [&](TMDIChild &c) {
            TChartAxis *price = c.Chart1->RightAxis;
            price->SetInverted(!price->Inverted());
            // UpdateMenuItems also changes the caption and colour of the price axis title, so the
            // repaint has to follow it.
            main.UpdateMenuItems();
            c.Chart1->Repaint();
        });
    });
    Add("GridLines1Click", {"GridLines1"}, {"OvcSpeedButton16"}, [](TMainForm &main) {
        const bool on = ToggleCheck(main, "GridLines1");
        main.UpdateMenuItems();
        // UpdateMenuItems applies the grid to the front chart only; this loop brings the other
        // charts into line.
        ForEveryChart(main, [&](TMDIChild &c) {
            c.Chart1->BottomAxis->Grid.Visible = on;
            c.Chart1->RightAxis->Grid.Visible = on;
            c.Chart1->Repaint();
        });
    });
    // The cursor lines change at the next mouse move over a chart.
    Add("Nocursor1Click", {"Nocursor1"}, {"OvcSpeedButton12"},
        [](TMainForm &) { SetCursors(false, false); });
    Add("VerticalCursor1Click", {"VerticalCursor1"}, {"OvcSpeedButton13"},
        [](TMainForm &) { SetCursors(true, false); });
    Add("HorizontalCursor1Click", {"HorizontalCursor1"}, {"OvcSpeedButton14"},
        [](TMainForm &) { SetCursors(false, true); });
    Add("BothCursors1Click", {"BothCursors1"}, {"OvcSpeedButton15"},
        [](TMainForm &) { SetCursors(true, true); });
    Add("Weekends1Click", {"Weekends1"}, {}, [](TMainForm &main) {
        ToggleCheck(main, "Weekends1");
        main.UpdateMenuItems();
        // Every chart reloads its bars with weekends or without them.
        ForEveryChart(main, [](TMDIChild &c) {
            // Set just for the length of the RecalcChart call and lowered again before the
            // repaint.
            c.MenuRebuild = true;
            c.RecalcChart(nullptr);
            c.MenuRebuild = false;
            c.Chart1->Repaint();
        });
    });
    Add("MoonLines1Click", {"MoonLines1"}, {}, [](TMainForm &main) {
        ToggleCheck(main, "MoonLines1");
        main.UpdateMenuItems();
        RepaintEveryChart(main);
    });
    Add("Orlek1Click", {"Orlek1"}, {}, [](TMainForm &main) {
        // This state is a main form field, where MoonLines1 above keeps its state in the check
        // mark.
        main.OrlekLines = !main.OrlekLines;
        RepaintEveryChart(main);
    });
    Add("Medium1Click", {"Medium1"}, {},
        [](TMainForm &main) { SetColourLines(main, main.ColorLinesMode, 1, "Medium1", "Long1"); });
    Add("Long1Click", {"Long1"}, {},
        [](TMainForm &main) { SetColourLines(main, main.ColorLinesMode, 2, "Long1", "Medium1"); });
    Add("Long2Click", {"Long2"}, {},
        [](TMainForm &main) { SetColourLines(main, main.SltdLinesMode, 1, "Long2", "SLTD1"); });
    Add("SLTD1Click", {"SLTD1"}, {},
        [](TMainForm &main) { SetColourLines(main, main.SltdLinesMode, 2, "SLTD1", "Long2"); });
    Add("PriceUnits1Click", {"PriceUnits1"}, {},
        [](TMainForm &main) { SetReadout(main, main.DisplayFormat, 1); });
    Add("AutoRound1Click", {"AutoRound1"}, {},
        [](TMainForm &main) { SetReadout(main, main.DisplayFormat, 0); });
    Add("FollowTheMouse1Click", {"FollowTheMouse1"}, {},
        [](TMainForm &main) { SetReadout(main, main.StudyValues, 0); });
    Add("FollowTheCursor1Click", {"FollowTheCursor1"}, {},
        [](TMainForm &main) { SetReadout(main, main.StudyValues, 1); });
    Add("HollowUpCandlestick1Click", {"HollowUpCandlestick1"}, {}, [](TMainForm &main) {
        ToggleCheck(main, "HollowUpCandlestick1");
        RepaintEveryChart(main);
    });
    // The width commands don't touch the marks themselves; they are worked out here from BarWidth.
    // All are cleared first, so a width outside the table, such as 3, leaves none checked.
    Add("BarWidth1Click", {"BarWidth1"}, {}, [](TMainForm &main) {
        const std::pair<int, const char *> widths[] = {
            {1, "N1pixel1"}, {2, "N2pixel1"}, {4, "N4pixels1"}};
        for (const auto &[width, name] : widths)
            Item(main, name).SetChecked(false);
        for (const auto &[width, name] : widths)
            if (width == main.BarWidth)
                Item(main, name).SetChecked(true);
    });
    Add("N1pixel1Click", {"N1pixel1"}, {}, [](TMainForm &main) { SetBarWidth(main, 1); });
    Add("N2pixel1Click", {"N2pixel1"}, {}, [](TMainForm &main) { SetBarWidth(main, 2); });
    Add("N4pixels1Click", {"N4pixels1"}, {}, [](TMainForm &main) { SetBarWidth(main, 4); });
    Add("UseDST1Click", {"UseDST1"}, {}, [](TMainForm &main) {
        // IsDST has to take the new state before UpdateMenuItems, which sets the mark from IsDST
        // and would otherwise undo the toggle.
        main.IsDST = ToggleCheck(main, "UseDST1");
        main.UpdateMenuItems();
    });
    Add("ChartFont1Click", {"ChartFont1"}, {}, [](TMainForm &main) {
        QFontDialog &dialog = *main.FontDialog1;
        // The colour button needs a dialog built from Qt widgets with a layout to join, which a
        // native one doesn't offer.
        dialog.setOptions(QFontDialog::DontUseNativeDialog);
        AddFontColorButton(dialog);
        // The colour button changes the dialog's colour at once, before OK or Cancel, so the old
        // one is remembered here and put back on Cancel.
        const int color = ChartFontColor(dialog);
        main.OstrelFont = ExecModal(dialog) == QDialog::Accepted;
        if (!main.OstrelFont)
            SetChartFontColor(dialog, color);
        RepaintEveryChart(main);
    });
    Add("Background1Click", {"Background1"}, {}, [](TMainForm &main) {
        int color = main.BackgroundColor;
        if (ChooseColor(color))
            main.BackgroundColor = color == kDialogBlack ? 0 : color;
        ApplyBackground(main);
        // A stopped symbol gets no more live values: the live charts ask for theirs again.
        if (DataType == kEsignalData)
            main.RefreashallOpenwindows1Click();
    });
    Add("UpBars1Click", {"UpBars1"}, {},
        [](TMainForm &main) { ChooseBarColour(main, BarColour::Both); });
    Add("UpBars2Click", {"UpBars2"}, {},
        [](TMainForm &main) { ChooseBarColour(main, BarColour::Up); });
    Add("DownBars1Click", {"DownBars1"}, {},
        [](TMainForm &main) { ChooseBarColour(main, BarColour::Down); });
}

} // namespace commands
