/*
 * Edits the text of a chart's current note in a modal dialog. The text travels through the file
 * named by chart::NoteTransferFile(), so that file must hold the note's text before EditNote runs.
 * FormShow reads it into the memo, and the OK handler writes it, reads it back and hands the lines
 * to the note. Charts reach the editor through the EditNote handler that InstallNoteEditor sets.
 */
#include "note_editor.h"

#include "chart/TMDIChild.h"
#include "chart/annotations.h"
#include "chart/kinds.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace commands
{

// The chart is held in a QPointer, which turns null if the chart is destroyed, so the handlers
// test it before each use.
TNoteEdit::TNoteEdit(TMDIChild &chart, QWidget *parent) : QDialog(parent), chart_(&chart)
{
    setObjectName(QStringLiteral("NoteEdit"));
    setWindowTitle(QStringLiteral("NoteEdit"));
    // No title-bar buttons: the editor closes through its own buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    auto *column = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(Memo1, 1);
    auto *panel = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Delete"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    panel->addStretch();
    panel->addWidget(Button1);
    panel->addWidget(Button2);
    column->addLayout(panel);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    resize(360, 240);
}

void TNoteEdit::FormShow()
{
    TStringList text;
    text.LoadFromFile(chart::NoteTransferFile());
    QStringList lines;
    for (const std::string &line : text.Lines())
        lines << ::ToQString(line);
    Memo1->setPlainText(lines.join('\n'));
    Memo1->setFocus();
    // Selecting has to follow setPlainText, which replaces the document and drops any selection.
    if (chart_ && chart_->NewNote)
        Memo1->selectAll();
}

void TNoteEdit::Button1Click()
{
    TStringList text;
    text.SetText(::FromQString(Memo1->toPlainText()));
    // Saving comes first, so a failed write returns before the note or the chart's flags are
    // touched.
    try {
        text.SaveToFile(chart::NoteTransferFile());
    } catch (const std::exception &e) {
        // The note keeps its text and the editor stays open with what was typed.
        ShowException(e);
        return;
    }
    if (chart_) {
        chart_->NewNote = false;
        const size_t k = static_cast<size_t>(chart_->CurrentNote);
        // With three notes, a CurrentNote of 3 fails the size test and -1 fails the sign test; an
        // empty slot is skipped too.
        if (chart_->CurrentNote >= 0 && k < chart_->Notes.size() && chart_->Notes[k]) {
            TStringList stored;
            stored.LoadFromFile(chart::NoteTransferFile());
            chart_->Notes[k]->SetText(stored.Lines());
            chart_->FitNoteToText(this);
        }
        chart_->Chart1->Zoom->Allow = false;
        chart_->Chart1->Zoom->SetActive(false);
    }
    accept();
}

void TNoteEdit::Button2Click()
{
    // What was typed in the memo is dropped here without being saved.
    if (chart_) {
        chart_->NewNote = false;
        chart_->DeleteNote1Click(this);
        chart_->Chart1->Zoom->Allow = false;
        chart_->Chart1->Zoom->SetActive(false);
    }
    accept();
}

void EditNote(TMDIChild &chart)
{
    TNoteEdit editor(chart, MainForm ? static_cast<QWidget *>(MainForm) : &chart);
    try {
        // Called by hand because QDialog does not know this method; a failed load is reported and
        // the dialog is never shown.
        editor.FormShow();
    } catch (const std::exception &e) {
        ShowException(e);
        return;
    }
    ExecModal(editor);
}

void InstallNoteEditor()
{
    InstalledChartHandlers().EditNote = EditNote;
}

} // namespace commands
