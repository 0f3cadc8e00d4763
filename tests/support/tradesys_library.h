// The build's tradesys.so bound into TradesysEntries by its export names, as the main window
// binds it, for tests whose charts run the library systems.
#pragma once

#include "core/library.h"
#include "shell/globals.h"

#include <gtest/gtest.h>

#include <string>

namespace fixture
{

// Loads the library and fills TradesysEntries; null (with a test failure) when it cannot be
// loaded. The caller frees the handle after clearing TradesysEntries.
inline HMODULE BindTradesys()
{
    HMODULE lib = LoadLibrary(std::string(VARNAK_BIN_DIR) + "/tradesys.so");
    EXPECT_NE(lib, nullptr) << LastLibraryError();
    if (!lib)
        return nullptr;
    auto &t = TradesysEntries;
    t.InitTheSystem = reinterpret_cast<InitTheSystemFn>(GetProcAddress(lib, "InitTheSystem"));
    t.RunTheSystem = reinterpret_cast<RunTheSystemFn>(GetProcAddress(lib, "RunTheSystem"));
    t.CloseTheSystem = reinterpret_cast<CloseTheSystemFn>(GetProcAddress(lib, "CloseTheSystem"));
    t.InitZarvoPlus = reinterpret_cast<InitZarvoPlusFn>(GetProcAddress(lib, "InitZarvoPlus"));
    t.RunZarvoPlus = reinterpret_cast<RunZarvoPlusFn>(GetProcAddress(lib, "RunZarvoPlus"));
    t.CloseZarvoPlus = reinterpret_cast<CloseZarvoPlusFn>(GetProcAddress(lib, "CloseZarvoPlus"));
    return lib;
}

} // namespace fixture
