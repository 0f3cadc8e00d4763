#pragma once
// CustomColor.txt in the program folder: the custom colours shared by every colour dialog, as
// lines "ColorA=<hex>" ... "ColorP=<hex>" (0x00BBGGRR, upper-case, at least six digits; an empty
// slot is -1, written FFFFFFFF). Lines with other names are kept as they are.
#include "ui/colordialog.h"

#include <string>

// The program folder's CustomColor.txt.
std::string CustomColorsPath();
// A missing or unreadable file, a slot without a line or a value that is not a colour gives -1
// (one damaged line costs that slot only).
CustomColors LoadCustomColors(const std::string &path);
// Writes all 16 slots back: slot lines rewritten in place, other lines kept, missing slots
// appended; false when the file cannot be written.
bool SaveCustomColors(const std::string &path, const CustomColors &colors);
// The colour dialog of every colour command: preset with `color`, the custom colours loaded
// from and saved back to CustomColor.txt. True when the user chose a colour.
bool ChooseColor(int &color);
