#include "study_kinds.h"

#include "TMyBoll.h"
#include "TMyFIB.h"
#include "TMyKeltner.h"
#include "TMyKeyReversalDay.h"
#include "TMyMA1.h"
#include "TMyMA2.h"
#include "TMyMA3.h"
#include "TMyPARA.h"
#include "TMyVOLIT.h"
#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "fib_pick.h"
#include "study_common.h"
#include "study_rows.h"

namespace studies
{
namespace
{
// A moving average: its read-out at the mouse and its lines of the price box.
template <class T, bool StudyState::*Flag, KindPtr<T> StudyState::*Ptr>
StudyKind AverageRow(const char *key, double order)
{
    StudyKind k = ObjectRow<T, Flag, Ptr>(key, order, false);
    k.readOut = [](TMDIChild &c, int bar, bool priceUnits) {
        return c.*Ptr ? (c.*Ptr)->ReadOut(bar, priceUnits) : std::string();
    };
    k.priceBox = [](TMDIChild &c, int bar) {
        return c.*Ptr ? (c.*Ptr)->PriceBoxText(bar) : std::string();
    };
    return k;
}

// A band study's read-out at the mouse, after its label.
template <class T, KindPtr<T> StudyState::*Ptr> void BandReadOut(StudyKind &k, const char *label)
{
    k.readOut = [label](TMDIChild &c, int bar, bool priceUnits) {
        return c.*Ptr ? (c.*Ptr)->ReadOut(label, bar, priceUnits) : std::string();
    };
}
} // namespace

void InstallStudyKinds()
{
    // The price-pane studies here; the oscillators in panes of their own install their rows
    // below (pane_study_kinds.cpp, line_pane_study_kinds.cpp).
    using namespace kind_order;
    InstallStudyKind(AverageRow<TMyMA1, &StudyState::MA1On, &StudyState::MyMA1>("MA1", MA1));
    InstallStudyKind(AverageRow<TMyMA2, &StudyState::MA2On, &StudyState::MyMA2>("MA2", MA2));
    InstallStudyKind(AverageRow<TMyMA3, &StudyState::MA3On, &StudyState::MyMA3>("MA3", MA3));
    {
        StudyKind k =
            ObjectRow<TMyBoll, &StudyState::BOLLOn, &StudyState::MyBoll>("BOLL", Bollinger, false);
        k.fitPriceAxis = [](TMDIChild &c, int first, int last, double &low, double &high) {
            if (c.MyBoll)
                c.MyBoll->FitPriceAxis(first, last, low, high);
        };
        BandReadOut<TMyBoll, &StudyState::MyBoll>(k, " Boll Bands ");
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = ObjectRow<TMyKeltner, &StudyState::KELTNEROn, &StudyState::MyKeltner>(
            "KELTNER", Keltner, false);
        k.fitPriceAxis = [](TMDIChild &c, int first, int last, double &low, double &high) {
            if (c.MyKeltner)
                c.MyKeltner->FitPriceAxis(first, last, low, high);
        };
        BandReadOut<TMyKeltner, &StudyState::MyKeltner>(k, "  Keltner Channel ");
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k =
            ObjectRow<TMyFIB, &StudyState::FIBOn, &StudyState::MyFIB>("FIB", Fibonacci, false);
        // The retracement exists once its pick is done: a flag read at opening makes it, the
        // recalculation computes it; it is never made by the recalculation alone.
        k.calculate = [](TMDIChild &c) {
            if (c.MyFIB)
                c.MyFIB->Calculate();
        };
        k.completePick = FibCompletePick;
        // Its anchor date makes the blank bar it was picked on, as a tool's dates do: it is
        // read from the chart INI, where the pick stores it, since the load that needs the bar
        // comes before the computation that reads it.
        k.storedDates = [](const TMDIChild &c, std::vector<double> &out) {
            studies::ReadIniQuietly(studies::ChartIniPath(c), [&](TCustomIniFile &ini) {
                out.push_back(TMyFIB::StoredDate(c, ini, 0));
            });
        };
        k.beforeDrawSeries = [](TMDIChild &c) {
            if (c.MyFIB)
                c.MyFIB->FitToPage();
        };
        k.storedPoints = [](const TMDIChild &c, std::vector<std::pair<double, double>> &out) {
            if (c.MyFIB && c.MyFIB->FibDate > 0) {
                out.emplace_back(c.MyFIB->FibDate, c.MyFIB->FibHigh);
                out.emplace_back(c.MyFIB->FibDate, c.MyFIB->FibLow);
            }
        };
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = ObjectRow<TMyVOLIT, &StudyState::VOLITOn, &StudyState::MyVOLIT>(
            "VOLIT", Volatility, false);
        k.priceBox = [](TMDIChild &c, int bar) {
            return c.MyVOLIT ? c.MyVOLIT->PriceBoxText(bar) : std::string();
        };
        // After the parabolic stop in the price box.
        k.priceBoxOrder = Parabolic + 1;
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k =
            ObjectRow<TMyPARA, &StudyState::PARAOn, &StudyState::MyPARA>("PARA", Parabolic, false);
        // Not with the DDS system on, nor while the parabolic serves Zarvo Plus.
        k.priceBox = [](TMDIChild &c, int bar) {
            return c.MyPARA && !c.DDSOn && !c.UseParaZarvoP ? c.MyPARA->PriceBoxText(bar)
                                                            : std::string();
        };
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k =
            ObjectRow<TMyKeyReversalDay, &StudyState::KeyReversalDayOn,
                      &StudyState::MyKeyReversalDay>("KeyReversalDay", KeyReversalDay, false);
        // The marks follow every drawing of the chart, not its recalculation.
        k.calculate = [](TMDIChild &c) {
            if (!c.MyKeyReversalDay)
                c.MyKeyReversalDay = MakeKind<TMyKeyReversalDay>(&c);
        };
        k.afterDraw = [](TMDIChild &c) {
            if (c.MyKeyReversalDay)
                c.MyKeyReversalDay->Calculate();
        };
        InstallStudyKind(std::move(k));
    }
    InstallPaneStudyKinds();
    InstallLinePaneStudyKinds();
}

} // namespace studies
