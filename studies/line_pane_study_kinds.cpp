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
        // Fitted to what is in view after a scroll and an undone zoom; a zoom leaves the axis
        // as it was (the zoom box set every axis), so that the zoomed stretch is seen against
        // the swing of the whole window.
        k.viewChanged = [](TMDIChild &c, ViewChange change) {
            if (!c.MyMOM)
                return;
            if (change != ViewChange::Zoom)
                c.MyMOM->Rescale();
            else if (c.MyMOM->PaneAxis && c.MyMOM->AxisMax > c.MyMOM->AxisMin)
                c.MyMOM->PaneAxis->SetMinMax(c.MyMOM->AxisMin, c.MyMOM->AxisMax);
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
