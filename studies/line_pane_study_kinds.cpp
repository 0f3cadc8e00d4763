// The table rows of the pane oscillators that carry user lines: their object, pane axis,
// read-out and the pane range after zoom and scroll.
#include "TMyMFI.h"
#include "TMyMOM.h"
#include "TMySTO.h"
#include "study_kinds.h"
#include "study_rows.h"

namespace studies
{

void InstallLinePaneStudyKinds()
{
    using namespace kind_order;
    {
        StudyKind k = PaneRow<TMySTO, &StudyState::STOCHASTICOn, &StudyState::MySTO>("STOCHASTIC",
                                                                                     Stochastic);
        FixedRange<TMySTO, &StudyState::MySTO>(k, 0, 100);
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k =
            PaneRow<TMyMOM, &StudyState::MomentumOn, &StudyState::MyMOM>("Momentum", Momentum);
        // Fitted to what is in view after every change of the window.
        k.viewChanged = [](TMDIChild &c, ViewChange) {
            if (c.MyMOM)
                c.MyMOM->Rescale();
        };
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = PaneRow<TMyMFI, &StudyState::MFIOn, &StudyState::MyMFI>("MFI", MoneyFlow);
        FixedRange<TMyMFI, &StudyState::MyMFI>(k, 0, 100);
        k.nextAxisLabel = [](TMDIChild &c, charting::TChartAxis *axis, int index, double &value,
                             bool &stop) {
            return c.MyMFI &&
                   FixedPaneLabels(c.MyMFI->PaneAxis, axis, {20, 50, 80}, index, value, stop);
        };
        InstallStudyKind(std::move(k));
    }
}

} // namespace studies
