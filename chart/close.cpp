// Closing a chart window: every object the chart owns is released once, in a fixed order.
#include "TMDIChild.h"

#include "TMyCandleSeries.h"

#include "kinds.h"
#include "shell/main_form.h"
#include "ui/statusbar.h"

void TMDIChild::FormClose(QObject *Sender, TCloseAction &Action)
{
    Action = caFree;
    if (closed_)
        return;
    closed_ = true;

    // The status bar's read-out names a bar of this chart: it goes with the chart.
    if (MainForm && MainForm->StatusBar)
        MainForm->StatusBar->SetText(1, "   ");

    // Studies and systems, each by its own code, then every drawing tool.
    for (const StudyKind &kind : StudyKinds())
        if (kind.clear)
            kind.clear(*this);
    for (const ToolKind &kind : ToolKinds())
        if (kind.clear)
            kind.clear(*this);

    YearThirdsBand.reset();

    Volumes.reset();
    OpenInterests.reset();
    BarTimes.reset();
    SelectedLine = nullptr;
    Bars.reset();

    for (size_t i = 0; i < Notes.size(); ++i) {
        if (Notes[i]) {
            CurrentNote = static_cast<int>(i);
            DeleteNote1Click(Sender);
        }
    }
    Notes.clear();
    NoteDates.clear();
    LineStartDates.clear();
    LineEndDates.clear();
}
