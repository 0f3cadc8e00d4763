#pragma once
// CustomColor.txt in the program folder: the custom colours shared by every colour dialog, as
// lines "ColorA=<hex>" ... "ColorP=<hex>" (0x00BBGGRR, upper-case, at least six digits; an empty
// slot is -1, written FFFFFFFF). Lines with other names are kept as they are.
#include "ui/colordialog.h"

#include <string>

namespace commands
{
std::string CustomColorsPath();
// A missing or unreadable file, or a slot without a line, gives -1.
CustomColors LoadCustomColors(const std::string &path);
// Writes all 16 slot lines back, keeping the file's other lines; false when it cannot.
bool SaveCustomColors(const std::string &path, const CustomColors &colors);
// The colour dialog of every colour command: preset with `color`, the custom colours loaded
// from and saved back to CustomColor.txt. True when the user chose a colour.
bool ChooseColor(int &color);
} // namespace commands
