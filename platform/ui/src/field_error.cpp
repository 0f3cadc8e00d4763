/*
 * Tells the user why a field was refused and takes them back to it. EFieldError carries the field
 * and the finished message to the code that catches it; both forms of RefuseField end in
 * ShowAndFocus.
 */
#include "ui/field_error.h"

#include "ui/application.h"
#include "ui/messagebox.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QWidget>

// Turns a dialog label into a plain name for messages: "&Width :" becomes "Width" and "R&&D:"
// becomes "R&D".
std::string FieldName(const std::string &label)
{
    std::string name;
    for (size_t i = 0; i < label.size(); ++i) {
        // "&&" stands for an ampersand; a single one marks the accelerator.
        if (label[i] == '&' && i + 1 < label.size() && label[i + 1] == '&')
            name += label[++i];
        else if (label[i] != '&')
            name += label[i];
    }
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && (blank(name.back()) || name.back() == ':'))
        name.pop_back();
    size_t start = 0;
    while (start < name.size() && blank(name[start]))
        ++start;
    return name.substr(start);
}

EFieldError::EFieldError(QWidget *field, const std::string &name, const std::string &reason)
    : EConvertError(name.empty() ? reason : name + ": " + reason), field_(field)
{
}

namespace
{
void ShowAndFocus(QWidget *field, const std::string &text)
{
    MessageBox(text, ApplicationTitle(), MB_OK | MB_ICONERROR);
    // Without a field the message has still been shown; only the focus step is dropped.
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->selectAll();
}
} // namespace

void RefuseField(QWidget &field, const std::string &name, const std::string &reason)
{
    ShowAndFocus(&field, name.empty() ? reason : name + ": " + reason);
}

void RefuseField(const EFieldError &error)
{
    // The message already starts with the field's name, if it has one, so none is added.
    ShowAndFocus(error.Field(), error.what());
}
