#pragma once
// A dialog field whose value is refused: the message names the field by its label, and the
// field takes the focus with its text selected, so that the user types over it. The dialog
// stays open and keeps every edit.
#include "core/error.h"

#include <string>

class QWidget;

// The name a field goes by in messages: its label without accelerator marks, trailing colon
// and surrounding blanks ("&Period  :" gives "Period").
std::string FieldName(const std::string &label);

// A bad value in one field. The text shown is "<name>: <reason>", so that a handler that knows
// nothing of fields still names it.
class EFieldError : public EConvertError
{
  public:
    EFieldError(QWidget *field, const std::string &name, const std::string &reason);
    QWidget *Field() const { return field_; }

  private:
    QWidget *field_;
};

// Shows the refusal in an error box under the application's title, then gives the field the
// focus and selects its text.
void RefuseField(QWidget &field, const std::string &name, const std::string &reason);
void RefuseField(const EFieldError &error);
