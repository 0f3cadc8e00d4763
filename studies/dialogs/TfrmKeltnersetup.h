#pragma once
// The Keltner channel setup dialog (see band_setup_dialog.h).
#include "band_setup_dialog.h"
