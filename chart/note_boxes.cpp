// Note boxes: the box fitted to its text in the current font and scale, the text edited through
// the note editor, the shape menu, and the pass that keeps every note on the date of its bar.
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "annotations.h"
#include "core/files.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "kinds.h"
#include "shell/chart_font.h"
#include "shell/main_form.h"
#include "ui/application.h"

#include <QFontDialog>

#include <algorithm>
#include <cmath>

using namespace charting;

namespace
{

TChartShape *CurrentNoteBox(TMDIChild &c)
{
    if (c.CurrentNote < 0 || static_cast<size_t>(c.CurrentNote) >= c.Notes.size())
        return nullptr;
    return c.Notes[static_cast<size_t>(c.CurrentNote)].get();
}

// The font of the notes: the chart font the user chose, else the chart's title font.
TChartFont NoteFont(const TMDIChild &c)
{
    TChartFont font = c.Chart1->Title.Font;
    if (MainForm && MainForm->OstrelFont && MainForm->FontDialog1) {
        const QFont f = MainForm->FontDialog1->currentFont();
        font.Name = ::FromQString(f.family());
        if (f.pointSize() > 0)
            font.Size = f.pointSize();
        font.Bold = f.bold();
        font.Italic = f.italic();
        font.Underline = f.underline();
        font.Color = ChartFontColor(*MainForm->FontDialog1);
    }
    return font;
}

void SetStyle(TMDIChild &c, int style)
{
    if (TChartShape *note = CurrentNoteBox(c))
        note->SetStyle(style);
}

} // namespace

std::string chart::NoteTransferFile()
{
    return ProgramFile("Notes.txt");
}

void TMDIChild::FitNoteToText(QObject *)
{
    TChartShape *note = CurrentNoteBox(*this);
    if (!note || !Bars)
        return;
    const TChartFont font = NoteFont(*this);
    note->Font = font;
    TChartCanvas &canvas = *Chart1->Canvas;
    // The note is measured in its own font; the canvas keeps the font the tools draw with.
    TCanvasStateGuard keep(canvas);
    canvas.Font = font;
    const std::vector<std::string> &lines = note->Text();
    const int top = Chart1->RightAxis->CalcYPosValue(note->Y0());
    const int h = canvas.TextHeight("X");
    note->SetY1(Bars->YScreenToValue(
        static_cast<int>(std::trunc(top + static_cast<double>(h) * lines.size()))));
    int w = 0;
    for (const std::string &line : lines)
        w = std::max(w, canvas.TextWidth(line) + canvas.TextWidth("X"));
    const int left = Chart1->BottomAxis->CalcXPosValue(note->X0());
    note->SetX1(Bars->XScreenToValue(left + w));
}

void TMDIChild::ReanchorNotes()
{
    if (!Bars)
        return;
    NoteDates.resize(Notes.size(), 0);
    if (Notes.empty())
        return;
    // Read once for every note: this runs at each paint.
    const chart::BarMoments moments = chart::ChartBarMoments(*this);
    const int saved = CurrentNote;
    for (size_t i = 0; i < Notes.size(); ++i) {
        TChartShape *note = Notes[i].get();
        if (!note)
            continue;
        CurrentNote = static_cast<int>(i);
        if (note->Tag <= 0) {
            NoteDates[i] = BarToDateTime(note->X0());
            if (NoteDates[i] > 0)
                note->Tag = 1;
            FitNoteToText(this);
        } else if (NoteDates[i] > 0) {
            // A date the bars do not reach leaves the note where it is.
            if (const std::optional<double> p =
                    chart::AnchorPosition(*this, NoteDates[i], moments)) {
                note->SetX0(*p);
                FitNoteToText(this);
            }
        }
    }
    CurrentNote = saved;
}

void TMDIChild::EditNote1Click(QObject *)
{
    TChartShape *note = CurrentNoteBox(*this);
    if (!note)
        return;
    try {
        TStringList text;
        for (const std::string &line : note->Text())
            text.Add(line);
        text.SaveToFile(chart::NoteTransferFile());
    } catch (const std::exception &e) {
        // The note keeps its text; the editor is not shown on a file it could not read.
        ShowException(e);
        return;
    }
    if (auto &edit = InstalledChartHandlers().EditNote)
        edit(*this);
    Chart1->Zoom->SetActive(false);
}

void TMDIChild::Rectangle1Click(QObject *)
{
    SetStyle(*this, chasRectangle);
}
void TMDIChild::Circle1Click(QObject *)
{
    SetStyle(*this, chasCircle);
}
void TMDIChild::Triangle1Click(QObject *)
{
    SetStyle(*this, chasTriangle);
}
void TMDIChild::ReverseTriangle1Click(QObject *)
{
    SetStyle(*this, chasInvertTriangle);
}
void TMDIChild::Diamond1Click(QObject *)
{
    SetStyle(*this, chasDiamond);
}
