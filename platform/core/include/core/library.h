#pragma once
// Loading the program's own libraries by the names the program knows them by: "NAME.DLL" is
// NAME.so in the same folder, found without regard to case.
#include <string>

using HMODULE = void *;

// nullptr when the library cannot be loaded (the reason goes to LastLibraryError()).
HMODULE LoadLibrary(const std::string &path);
void *GetProcAddress(HMODULE module, const char *name);
void FreeLibrary(HMODULE module);
std::string LastLibraryError();
// "…/ZarvoDll.DLL" -> "…/ZarvoDll.so", resolved case-insensitively.
std::string SharedLibraryPath(const std::string &path);
