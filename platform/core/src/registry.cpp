/*
 * Keeps string values in registry.ini, addressed by key path and name; each call opens the file
 * through a TIniFile of its own, so no state is held between calls.
 */
#include "core/registry.h"

#include "core/files.h"
#include "core/ini.h"

#include <exception>

std::string RegistryFile()
{
    return ProgramFile("registry.ini");
}

bool RegistryWriteString(const std::string &keyPath, const std::string &name,
                         const std::string &value)
{
    try {
        TIniFile store(RegistryFile());
        store.WriteString(keyPath, name, value);
        return true;
    } catch (const std::exception &) {
        return false; // the caller decides whether a failed write matters
    }
}

std::string RegistryReadString(const std::string &keyPath, const std::string &name,
                               const std::string &fallback)
{
    // Unlike in the write, exceptions are not caught here and reach the caller.
    TIniFile store(RegistryFile());
    return store.ReadString(keyPath, name, fallback);
}
