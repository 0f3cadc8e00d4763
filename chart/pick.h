#pragma once
// The chart's prompt (ChartTool2) and the one placement, pick or mode it is the prompt of.
//
// A chart runs at most one of them at a time, and runs it exactly while its prompt shows:
// whatever starts one, changes its prompt, ends it or cancels it goes through here. So a
// command or a dialog can neither hide the prompt of a placement that goes on (its clicks
// would still place a tool nobody sees being placed, and a second tool command would be
// taken beside it) nor leave a prompt showing after its placement has ended.
#include <functional>
#include <string>

class TMDIChild;

namespace chart
{

enum class PickKind {
    None,
    Tool,        // a drawing tool of the tool table being placed
    Pitchfork,   // the pivots of an Andrews pitchfork
    Retracement, // the two corners of the Fibonacci retracement
    DdsStart,    // the start point of the DDS system
    TrendLines,  // trend-line drawing
    Notes,       // notes mode
    PaneLines,   // the line mode of one study pane
};

// What a chart runs; held by the chart window, changed only here.
struct PickState {
    PickKind kind = PickKind::None;
    // Which one of its kind (the pane whose line mode runs, by its prompt); empty for the
    // others.
    std::string owner;
    // Ends the pick's own state when something else ends it.
    std::function<void(TMDIChild &)> cancel;
};

PickKind RunningPick(const TMDIChild &c);
// A pick runs (its prompt shows).
bool PickRunning(const TMDIChild &c);
// That pick runs: the kind and, where not empty, the owner.
bool PickRunning(const TMDIChild &c, PickKind kind, const std::string &owner = {});
// A drawing tool or a pitchfork is being placed.
bool PlacementRunning(const TMDIChild &c);

// Starts a pick with its first prompt. While another pick runs nothing changes and the result
// is false; the pick that runs, started again under its owner, only takes the new prompt (a
// second tool command is another pick, and is refused). `cancel` ends the
// pick's own state (the tool being placed goes, the mode switches off) when the pick is ended
// from outside (CancelPick).
bool StartPick(TMDIChild &c, PickKind kind, const std::string &prompt,
               std::function<void(TMDIChild &)> cancel, const std::string &owner = {});
// The next prompt of the pick that runs; nothing when `kind` is not that pick.
void SetPickPrompt(TMDIChild &c, PickKind kind, const std::string &text);
// The pick ends by its own steps: its prompt goes. Nothing when `kind` (and `owner`) is not the
// pick that runs, so that ending one pick never hides the prompt of another.
void EndPick(TMDIChild &c, PickKind kind, const std::string &owner = {});
// The pick that runs is ended from outside (the chart is left for another chart window, a
// report takes the charts): its own state ends, then its prompt goes. With `placements` false
// a drawing tool or a pitchfork being placed goes on with its prompt, and only the picks and
// modes end.
void CancelPick(TMDIChild &c, bool placements = true);

} // namespace chart
