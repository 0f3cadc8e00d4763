#pragma once
// Every drawing-tool class, for code that handles all of them.
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/TMyFIBPRICE.h"
#include "tools/TMyFIBTIME.h"
#include "tools/TMyFibAPP.h"
#include "tools/TMyFibATP.h"
