// The table rows of the oscillators in panes of their own: their object, their pane axis, the
// read-out at the cursor, fixed labels and the pane range after zoom and scroll.
#include "TMyADX.h"
#include "TMyCCI.h"
#include "TMyDMI.h"
#include "TMyMACD.h"
#include "TMyRSI.h"
#include "study_kinds.h"
#include "study_rows.h"

namespace studies
{

void InstallPaneStudyKinds()
{
    using namespace kind_order;
    {
        StudyKind k = PaneRow<TMyRSI, &StudyState::RSIOn, &StudyState::MyRSI>("RSI", RSI);
        FixedRange<TMyRSI, &StudyState::MyRSI>(k, 0, 100);
        k.nextAxisLabel = [](TMDIChild &c, charting::TChartAxis *axis, int index, double &value,
                             bool &stop) {
            return c.MyRSI &&
                   FixedPaneLabels(c.MyRSI->PaneAxis, axis, {30, 50, 70}, index, value, stop);
        };
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = PaneRow<TMyDMI, &StudyState::DMIOn, &StudyState::MyDMI>("DMI", DMI);
        FixedRange<TMyDMI, &StudyState::MyDMI>(k, 0, 75);
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = PaneRow<TMyMACD, &StudyState::MACDOn, &StudyState::MyMACD>("MACD", MACD);
        // The MACD pane is fitted to what is in view after every change of the window.
        k.viewChanged = [](TMDIChild &c, ViewChange) {
            if (c.MyMACD)
                c.MyMACD->Rescale();
        };
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = PaneRow<TMyCCI, &StudyState::CCIOn, &StudyState::MyCCI>("CCI", CCI);
        FixedRange<TMyCCI, &StudyState::MyCCI>(k, -200, 200);
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = PaneRow<TMyADX, &StudyState::ADXOn, &StudyState::MyADX>("ADX", ADX);
        FixedRange<TMyADX, &StudyState::MyADX>(k, 0, 75);
        InstallStudyKind(std::move(k));
    }
}

} // namespace studies
