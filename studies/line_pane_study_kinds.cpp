// The table rows of the pane oscillators that carry user lines: their object, pane axis,
// read-out and the pane range after zoom and scroll.
#include "TMyMFI.h"
#include "TMyMOM.h"
#include "TMySTO.h"
#include "TMyVOLOI.h"
#include "chart/axis_labels.h"
#include "study_kinds.h"
#include "study_rows.h"

namespace studies
{

namespace
{
template <class T, KindPtr<T> StudyState::*Ptr> void UserLines(StudyKind &k)
{
    k.paneLines = [](TMDIChild &c) -> charting::TDrawLineTool * {
        return c.*Ptr ? (c.*Ptr)->LineTool : nullptr;
    };
}
} // namespace

void InstallLinePaneStudyKinds()
{
    using namespace kind_order;
    {
        StudyKind k = ObjectRow<TMyVOLOI, &StudyState::VOLOIOn, &StudyState::MyVOLOI>(
            "VOLOI", VolumeOpenInterest, true);
        // Both axes share the pane; the volume axis is the one shown.
        k.axes = [](TMDIChild &c) {
            std::vector<charting::TChartAxis *> axes;
            if (c.MyVOLOI)
                axes = {c.MyVOLOI->PaneAxis, c.MyVOLOI->OIAxis};
            return axes;
        };
        k.showValue = [](TMDIChild &c, int x) {
            if (c.MyVOLOI)
                c.MyVOLOI->ShowValue(x);
        };
        k.viewChanged = [](TMDIChild &c, ViewChange) {
            if (c.MyVOLOI)
                c.MyVOLOI->Rescale();
        };
        k.axisLabel = [](TMDIChild &c, charting::TChartAxis *axis, std::string &text) {
            if (!c.MyVOLOI || axis != c.MyVOLOI->PaneAxis)
                return false;
            text = chart::VolumeLabel(text);
            return true;
        };
        UserLines<TMyVOLOI, &StudyState::MyVOLOI>(k);
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = PaneRow<TMySTO, &StudyState::STOCHASTICOn, &StudyState::MySTO>("STOCHASTIC",
                                                                                     Stochastic);
        FixedRange<TMySTO, &StudyState::MySTO>(k, 0, 100);
        UserLines<TMySTO, &StudyState::MySTO>(k);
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
        UserLines<TMyMOM, &StudyState::MyMOM>(k);
        InstallStudyKind(std::move(k));
    }
    {
        StudyKind k = PaneRow<TMyMFI, &StudyState::MFIOn, &StudyState::MyMFI>("MFI", MoneyFlow);
        FixedRange<TMyMFI, &StudyState::MyMFI>(k, 0, 100);
        UserLines<TMyMFI, &StudyState::MyMFI>(k);
        k.nextAxisLabel = [](TMDIChild &c, charting::TChartAxis *axis, int index, double &value,
                             bool &stop) {
            return c.MyMFI &&
                   FixedPaneLabels(c.MyMFI->PaneAxis, axis, {20, 50, 80}, index, value, stop);
        };
        InstallStudyKind(std::move(k));
    }
}

} // namespace studies
