#pragma once
// The colour dialog every colour choice of the program uses: colours are the program's stored
// form, 0x00BBGGRR, and the dialog's 16 custom colours are handed in and back (-1 an empty slot).
// It runs through ExecModal, so a test answers it by script.
#include <array>

class QWidget;

using CustomColors = std::array<int, 16>;

// Runs the dialog preset with `color`; on OK sets `color` and `custom` and returns true.
bool ExecuteColorDialog(QWidget *owner, int &color, CustomColors &custom);
