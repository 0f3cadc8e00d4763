#pragma once
// The folder where the data vendors' programs keep their own INI files (ua.ini and the like).
// On the vendors' home platform that is the system's Windows folder; here it is a folder the
// user configures.
#include <string>

// In this order: the folder set by SetVendorSettingsFolder, the environment variable
// VARNAK_VENDOR_SETTINGS, the folder "vendor" in the program folder. Always ends in '/'.
std::string VendorSettingsFolder();
// An empty text goes back to the environment variable and the default.
void SetVendorSettingsFolder(const std::string &folder);
// A file of that folder, its name matched without regard to case.
std::string VendorSettingsFile(const std::string &name);
