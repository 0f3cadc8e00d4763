/*
 * Resolves vendor settings names against a folder chosen anew on each call.
 */
#include "services/vendor_settings.h"

#include "core/files.h"

#include <cstdlib>

namespace
{
std::string g_folder;
}

std::string VendorSettingsFolder()
{
    if (!g_folder.empty())
        return IncludeTrailingSlash(g_folder);
    // A variable set but empty counts as unset.
    if (const char *env = std::getenv("VARNAK_VENDOR_SETTINGS"); env && *env)
        return IncludeTrailingSlash(env);
    return ProgramFolder() + "vendor/";
}

void SetVendorSettingsFolder(const std::string &folder)
{
    // An empty folder brings back the environment's or the default.
    g_folder = folder;
}

std::string VendorSettingsFile(const std::string &name)
{
    return ResolvePath(VendorSettingsFolder(), name);
}
