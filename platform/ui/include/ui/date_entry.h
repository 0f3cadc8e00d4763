#pragma once
// A date typed as month/day/year, the way the program's dialogs take one: month and day are
// required, the year may be left out (the current year) or given with two digits (2000 to
// 2099) or four, and "/" alone stands for today. A text that makes no date is refused by the
// dialog that reads it, never turned into another date.
#include "core/datetime.h"

#include <QLineEdit>

#include <string>

// The date of `text`, with `today` for a missing year and for "/"; false when it makes none.
bool ParseEntryDate(const std::string &text, TDateTime today, TDateTime &date);

class TDateEntry : public QLineEdit
{
  public:
    explicit TDateEntry(QWidget *parent = nullptr);
    // Shows the day of `date` as mm/dd/yy.
    void SetDate(TDateTime date);
    // The date the text gives; false when it gives none.
    bool Date(TDateTime &date) const;
};
