#pragma once
// The registry as a small store in an INI file of the program folder ("registry.ini"): one
// section per key path ("HKEY_LOCAL_MACHINE\Software\TolvaSoftware"), one entry per value.
// Outside programs installed with this one (the updater) read their values from there.
#include <string>

// Writes a text value, creating the key when missing. False when the store cannot be written.
bool RegistryWriteString(const std::string &keyPath, const std::string &name,
                         const std::string &value);
// The value, or `fallback` when the key or the value is missing.
std::string RegistryReadString(const std::string &keyPath, const std::string &name,
                               const std::string &fallback = {});
// The store's file.
std::string RegistryFile();
