/*
 * Offers Windows-style library calls on top of dlopen: a path is mapped to a .so file, checked for
 * existence and opened, and the reason for a failed load is kept as text.
 */
#include "core/library.h"

#include "core/files.h"
#include "core/text.h"

#include <dlfcn.h>

namespace {
// Only a failed load sets this and a later success does not clear it, so it means something only
// after LoadLibrary returned nullptr.
std::string g_lastError;
}

std::string SharedLibraryPath(const std::string &path)
{
    std::string p = WinToPosix(path);
    std::string folder = ExtractFilePath(p);
    std::string name = ExtractFileName(p);
    // "Plugin.DLL" becomes "Plugin.so", while "a.b" keeps its ending and becomes "a.b.so".
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && SameText(name.substr(dot), ".dll"))
        name = name.substr(0, dot);
    if (name.size() < 3 || !SameText(name.substr(name.size() - 3), ".so"))
        name += ".so";
    return ResolvePath(folder.empty() ? ProgramFolder() : folder, name);
}

HMODULE LoadLibrary(const std::string &path)
{
    std::string so = SharedLibraryPath(path);
    if (!FileExists(so)) {
        g_lastError = so + ": no such file";
        return nullptr;
    }
    void *h = ::dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *err = ::dlerror();
        g_lastError = err ? err : "dlopen failed";
    }
    return h;
}

void *GetProcAddress(HMODULE module, const char *name)
{
    if (!module)
        return nullptr;
    return ::dlsym(module, name);
}

void FreeLibrary(HMODULE module)
{
    if (module)
        ::dlclose(module);
}

std::string LastLibraryError() { return g_lastError; }
