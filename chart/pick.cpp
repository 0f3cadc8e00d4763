#include "pick.h"

#include "TMDIChild.h"

#include <utility>

namespace chart
{

PickKind RunningPick(const TMDIChild &c)
{
    return c.Pick.kind;
}

bool PickRunning(const TMDIChild &c)
{
    return c.Pick.kind != PickKind::None;
}

bool PickRunning(const TMDIChild &c, PickKind kind, const std::string &owner)
{
    return c.Pick.kind == kind && (owner.empty() || c.Pick.owner == owner);
}

bool PlacementRunning(const TMDIChild &c)
{
    return c.Pick.kind == PickKind::Tool || c.Pick.kind == PickKind::Pitchfork;
}

bool StartPick(TMDIChild &c, PickKind kind, const std::string &prompt,
               std::function<void(TMDIChild &)> cancel, const std::string &owner)
{
    if (kind == PickKind::None)
        return false;
    // Only a pick that names its owner can be the same one started again (a pane's line mode
    // shown once more by its dialog); a second tool command is another placement.
    if (PickRunning(c) && !(c.Pick.kind == kind && !owner.empty() && c.Pick.owner == owner))
        return false;
    c.Pick.kind = kind;
    c.Pick.owner = owner;
    c.Pick.cancel = std::move(cancel);
    c.ChartTool2->SetText(prompt);
    c.ChartTool2->SetActive(true);
    return true;
}

void SetPickPrompt(TMDIChild &c, PickKind kind, const std::string &text)
{
    if (kind != PickKind::None && c.Pick.kind == kind)
        c.ChartTool2->SetText(text);
}

void EndPick(TMDIChild &c, PickKind kind, const std::string &owner)
{
    if (kind == PickKind::None || !PickRunning(c, kind, owner))
        return;
    c.Pick = PickState{};
    c.ChartTool2->SetText(" ");
    c.ChartTool2->SetActive(false);
}

void CancelPick(TMDIChild &c, bool placements)
{
    if (!PickRunning(c) || (!placements && PlacementRunning(c)))
        return;
    // Taken first: the pick's own end may end it by its own steps as well.
    PickState ending = std::move(c.Pick);
    c.Pick = PickState{};
    if (ending.cancel)
        ending.cancel(c);
    c.ChartTool2->SetText(" ");
    c.ChartTool2->SetActive(false);
}

} // namespace chart
