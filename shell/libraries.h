#pragma once
// Loading the turning-point and trading-system libraries at start.
#include <string>

// Loads program folder + "ZarvoDll.DLL" and binds its four entry points; throws Exception
// "Unable to load:  ZarvoDLL.DLL " when the library is missing or lacks one of them.
void LoadZarvoLibrary();
// The same for "tradesys.dll"; "Unable to load:  TRADESYS.DLL ".
void LoadTradesysLibrary();
void FreeZarvoLibrary();
void FreeTradesysLibrary();
