// The table rows of the pane oscillators that carry user lines: their object, pane axis,
// read-out and the pane range after zoom and scroll.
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
}

} // namespace studies
