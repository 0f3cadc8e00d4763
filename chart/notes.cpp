// Note boxes of the chart: adding one and deleting the one the note menu acts on.
#include "TMDIChild.h"

#include "core/numfmt.h"

#include <cmath>
#include <limits>

using namespace charting;

void TMDIChild::AddNote(QObject *, int style, double x0, double y0, double tag)
{
    const size_t index = Notes.size();
    auto shape = std::make_unique<TChartShape>();
    shape->SetName(Format("NoteSeries%d", static_cast<int>(index)));
    shape->SetParentChart(Chart1);
    shape->SetHorizAxis(Chart1->BottomAxis);
    shape->SetVertAxis(Chart1->RightAxis);
    shape->XValues.DateTime = true;
    shape->SetStyle(style);
    shape->Marks.Visible = false;
    shape->ShowInLegend = false;
    shape->SetText({"Note "});
    shape->Alignment = taLeftJustify;
    shape->VertAlign = vaTop;
    // The tag truncated toward zero; a stored value outside the integer range counts as 0.
    const double whole = std::trunc(tag);
    shape->Tag = std::fabs(whole) < std::numeric_limits<int>::max() ? static_cast<int>(whole) : 0;
    shape->SetX0(x0);
    shape->SetY0(y0);
    shape->SetX1(x0 + 20);
    shape->SetY1(y0 - 10);
    shape->OnBeforeDrawValues = [this](TChartSeries *s) { AllBeforeDrawValues(s); };
    shape->OnAfterDrawValues = [this](TChartSeries *s) { AllAfterDrawValues(s); };
    Notes.push_back(std::move(shape));
    NoteDates.push_back(0);
}

void TMDIChild::DeleteNote1Click(QObject *)
{
    if (CurrentNote < 0 || static_cast<size_t>(CurrentNote) >= Notes.size())
        return;
    Notes[static_cast<size_t>(CurrentNote)].reset();
    Chart1->Zoom->Allow = false;
}
