#pragma once
// The Bollinger bands setup dialog (see band_setup_dialog.h).
#include "band_setup_dialog.h"
