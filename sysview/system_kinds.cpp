#include "system_kinds.h"

#include "TMyDDSsystem.h"
#include "TMySWING.h"
#include "TMyTCIsystem.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "shell/main_form.h"
#include "system_boxes.h"
#include "system_dialogs.h"
#include "ui/messagebox.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <string>

namespace sysview
{

void InstallSystemKinds()
{
    // The swing system and the Jolv projection keep their flags under per-period keys; the
    // TCI and DDS systems' flags are read with the chart's other system keys.
    StudyKind projection;
    projection.key = "JolvProjection";
    projection.order = kind_order::JolvProjection;
    projection.flag = [](TMDIChild &c) -> bool & { return c.JolvProjectionOn; };
    // The bar load empties the candles; the recalculation builds them again.
    projection.calculate = [](TMDIChild &c) { BuildJolvProjection(c); };
    InstallStudyKind(std::move(projection));

    // Every load: the bars the Jolv and Zarvo Plus lines start on are looked up again.
    StudyKind lines;
    lines.name = "SystemLines";
    lines.order = kind_order::JolvProjection - 5;
    lines.beforeLoad = [](TMDIChild &c) { ForgetSystemLineBars(c); };
    lines.clear = [](TMDIChild &c) { ForgetSystemLineBars(c); };
    InstallStudyKind(std::move(lines));

    StudyKind swing;
    swing.key = "SWING";
    swing.order = kind_order::Swing;
    swing.flag = [](TMDIChild &c) -> bool & { return c.SWINGOn; };
    swing.create = [](TMDIChild &c) { c.MySWING = MakeKind<TMySWING>(&c); };
    swing.clear = [](TMDIChild &c) { c.MySWING.reset(); };
    swing.beforeLoad = [](TMDIChild &c) {
        if (c.MySWING)
            c.MySWING->Clear();
    };
    swing.calculate = [](TMDIChild &c) {
        if (!c.MySWING)
            c.MySWING = MakeKind<TMySWING>(&c);
        c.MySWING->Clear();
        c.MySWING->Calculate();
    };
    InstallStudyKind(std::move(swing));

    StudyKind tci;
    tci.name = "TCIsystem";
    tci.order = kind_order::TCISystem;
    tci.flag = [](TMDIChild &c) -> bool & { return c.TCIsystemOn; };
    tci.create = [](TMDIChild &c) { c.MyTCIsystem = MakeKind<TMyTCIsystem>(&c); };
    tci.clear = [](TMDIChild &c) { c.MyTCIsystem.reset(); };
    tci.beforeLoad = [](TMDIChild &c) {
        if (c.MyTCIsystem)
            c.MyTCIsystem->Clear();
    };
    // The chart's record follows every run at once.
    tci.calculate = [](TMDIChild &c) {
        if (!c.MyTCIsystem)
            c.MyTCIsystem = MakeKind<TMyTCIsystem>(&c);
        c.MyTCIsystem->Calculate();
        c.MyTCIsystem->FillSystemRecord(&c.TciSystemResult);
    };
    InstallStudyKind(std::move(tci));

    StudyKind dds;
    dds.name = "DDS";
    dds.order = kind_order::DDSSystem;
    dds.flag = [](TMDIChild &c) -> bool & { return c.DDSOn; };
    dds.create = [](TMDIChild &c) { c.MyDDSsystem = MakeKind<TMyDDSsystem>(&c); };
    dds.clear = [](TMDIChild &c) {
        if (c.MyDDSsystem)
            c.MyDDSsystem->Clear();
        c.MyDDSsystem.reset();
    };
    dds.beforeLoad = [](TMDIChild &c) {
        if (c.MyDDSsystem)
            c.MyDDSsystem->Clear();
    };
    // The point labels stay in view on the start bar.
    dds.fitPriceAxis = [](TMDIChild &c, int first, int last, double &low, double &high) {
        if (!c.Bars)
            return;
        const int end = std::min(last, c.Bars->Count() - 1);
        for (int i = std::max(first, 0); i <= end; ++i) {
            if (c.Bars->XLabel(i) != std::to_string(c.DDSX1))
                continue;
            if (c.DDSTopValue > 0)
                high = std::max(high, c.DDSTopValue);
            if (c.DDSBottomValue > 0)
                low = std::min(low, c.DDSBottomValue);
            break;
        }
    };
    InstallStudyKind(std::move(dds));

    ChartHandlers &h = InstalledChartHandlers();
    h.RerunDDSsystem = [](TMDIChild &c) {
        if (!c.MyDDSsystem)
            c.MyDDSsystem = MakeKind<TMyDDSsystem>(&c);
        c.MyDDSsystem->Clear();
        c.MyDDSsystem->Run();
        if (c.MyDDSsystem)
            c.MyDDSsystem->AfterDrawHook(&c.ZarvoPlusSummary);
    };
    h.StartDDSsystem = [](TMDIChild &c) {
        // The system runs Zarvo Plus as its own stop, in its plain form: the parabolic variant
        // and its parabolic study, which would go on being drawn with no system computing
        // them, are switched off. The plain form is then the system's, brought in by its first
        // run like the volatility study, not the user's: the chart of another period does not
        // take it.
        if (c.UseParaZarvoP) {
            c.UseParaZarvoP = false;
            c.ZarvoPlusOn = false;
            if (c.PARAOn) {
                c.PARAOn = false;
                if (const StudyKind *para = FindStudyKind("PARA"); para && para->clear)
                    para->clear(c);
            }
        }
        c.MyDDSsystem = MakeKind<TMyDDSsystem>(&c);
        c.MyDDSsystem->ShowSummary = true;
        c.MyDDSsystem->Clear();
        c.MyDDSsystem->Run();
        if (MainForm)
            MainForm->UpdateMenuItems();
    };
    h.DDSEntry = [](TMDIChild &c, double &entryPrice, int &entryBar) {
        if (!c.MyDDSsystem)
            return false;
        entryPrice = c.MyDDSsystem->ActualEntry;
        entryBar = c.MyDDSsystem->ActualEntryBar;
        return true;
    };
    h.JOLVSeriesClick = [](TMDIChild &c, charting::TChartSeries *s, int i, charting::TMouseButton,
                           charting::TShiftState, int, int) { JOLVSeriesClick(c, s, i); };
    h.ZPSeriesClick = [](TMDIChild &c, charting::TChartSeries *s, int i, charting::TMouseButton,
                         charting::TShiftState, int, int) { ZPSeriesClick(c, s, i); };
    h.PriceBoxSystemLines = [](TMDIChild &c, int bar) { return PriceBoxSystemLines(c, bar); };
    h.BeforeDrawSeries = [](TMDIChild &c) { PlaceSystemLines(c); };

    // A swing calculation without a limit asks for the limit of its own chart, but not while a
    // template is applied: no dialog comes up then that nobody asked for.
    SetSwingLimitPrompt([](TMDIChild &c) {
        if (MainForm && MainForm->TemplateBusy)
            return;
        // The chart that asks comes to the front while it asks, and stays there after.
        QPointer<QMdiSubWindow> window = qobject_cast<QMdiSubWindow *>(c.parentWidget());
        QMdiArea *area = window ? window->mdiArea() : nullptr;
        if (area && area->activeSubWindow() != window)
            area->setActiveSubWindow(window);
        {
            TfrmSWINGSetup dialog(c);
            ExecModal(dialog);
        }
        if (area && window && area->activeSubWindow() != window)
            area->setActiveSubWindow(window);
    });
}

} // namespace sysview
