/*
 * Holds the installed study rows, tool rows and event handlers in function-local statics, each
 * made on first use. The install functions fill the tables, the find functions look rows up, and
 * the view and axis functions pass a chart event to the study rows that are shown. A row pointer
 * or table iterator may stop being valid after the next install or ClearKinds, because the vectors
 * move or destroy their elements.
 */
#include "kinds.h"

#include <algorithm>
#include <exception>

namespace
{
std::vector<StudyKind> &StudyTable()
{
    static std::vector<StudyKind> table;
    return table;
}

std::vector<ToolKind> &ToolTable()
{
    static std::vector<ToolKind> table;
    return table;
}
} // namespace

const std::vector<StudyKind> &StudyKinds()
{
    return StudyTable();
}

const std::vector<ToolKind> &ToolKinds()
{
    return ToolTable();
}

void InstallStudyKind(StudyKind kind)
{
    auto &table = StudyTable();
    // Must come before the erase below, which compares names.
    if (kind.name.empty())
        kind.name = kind.key;
    // A row installed again replaces the old one, so installing twice is harmless.
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&](const StudyKind &k) { return k.name == kind.name; }),
                table.end());
    // Needs the table sorted by order, which inserting here keeps. Equal orders stay in order of
    // installation: a second row of order 20 goes after the first and before 30.
    auto at = std::upper_bound(table.begin(), table.end(), kind.order,
                               [](double order, const StudyKind &k) { return order < k.order; });
    table.insert(at, std::move(kind));
}

void InstallToolKind(ToolKind kind)
{
    auto &table = ToolTable();
    auto same = std::find_if(table.begin(), table.end(),
                             [&](const ToolKind &k) { return k.countKey == kind.countKey; });
    // Replacing in place keeps the list's position in paint and hit-test order; a new list goes to
    // the end, whatever its order field says.
    if (same != table.end())
        *same = std::move(kind);
    else
        table.push_back(std::move(kind));
}

const StudyKind *FindStudyKind(const std::string &key)
{
    // Compares the row's name, so a row installed under a different name is not found by its key.
    for (const auto &kind : StudyTable())
        if (kind.name == key)
            return &kind;
    return nullptr;
}

const ToolKind *FindToolKind(const std::string &countKey)
{
    for (const auto &kind : ToolTable())
        if (kind.countKey == countKey)
            return &kind;
    return nullptr;
}

namespace
{
bool Shown(const StudyKind &kind, TMDIChild &chart)
{
    // A row without a flag counts as shown, and testing for one first avoids calling an empty
    // function.
    return !kind.flag || kind.flag(chart);
}
} // namespace

void StudyViewChanged(TMDIChild &chart, ViewChange change)
{
    for (const StudyKind &kind : StudyTable())
        if (kind.viewChanged && Shown(kind, chart))
            kind.viewChanged(chart, change);
}

bool StudyAxisLabel(TMDIChild &chart, charting::TChartAxis *axis, int index, double &value,
                    bool &stop)
{
    // The first row that claims the axis settles the label, and later rows are not asked.
    for (const StudyKind &kind : StudyTable())
        if (kind.nextAxisLabel && Shown(kind, chart) &&
            kind.nextAxisLabel(chart, axis, index, value, stop))
            return true;
    return false;
}

bool StudyAxisText(TMDIChild &chart, charting::TChartAxis *axis, std::string &text)
{
    for (const StudyKind &kind : StudyTable())
        if (kind.axisLabel && Shown(kind, chart) && kind.axisLabel(chart, axis, text))
            return true;
    return false;
}

void ClearKinds()
{
    StudyTable().clear();
    ToolTable().clear();
    // The handlers are emptied too, while references to the handler object itself stay valid.
    InstalledChartHandlers() = {};
}

ChartHandlers &InstalledChartHandlers()
{
    static ChartHandlers handlers;
    return handlers;
}
