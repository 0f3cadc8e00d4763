#pragma once
// The prompt of the chart's picks and modes (ChartTool2) and where it stands. The prompt keeps
// clear of the level labels the drawing tools draw in the chart's after-draw pass, so it is
// placed and drawn at the end of that pass, against the labels of the same paint, rather than
// with the chart's other annotation tools before it.
#include "charting/Charting.h"

namespace chart
{

class TPromptTool : public charting::TAnnotationTool
{
  public:
    void Draw(Stage stage) override
    {
        if (drawingNow_)
            charting::TAnnotationTool::Draw(stage);
    }
    // Draws the prompt where its shape stands now (nothing when it is off or empty).
    void DrawNow()
    {
        drawingNow_ = true;
        Draw(AfterSeries);
        drawingNow_ = false;
    }

  private:
    bool drawingNow_ = false;
};

// The place of a prompt of `size` standing at the bottom of the price pane, right-aligned in the
// plot: beside the DDS callout in that corner (`callout`, when shown) where the pane is wide
// enough for both, else just above it.
charting::TRect PromptAtPaneBottom(const charting::TChart &chart, const charting::TRect &size,
                                   const charting::TRect *callout);

} // namespace chart
