#pragma once
// A reader plug-in of the program folder loaded with dlopen and its entry points bound by name,
// as the host binds them; loaded for good (the benchmarks keep it for the whole run).
#include "varnak_reader.h"

#include <dlfcn.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench
{

struct ReaderPlugin {
    void *handle = nullptr;
    ReadMasterProc ReadMaster = nullptr;
    GetMenuLineProc GetMenuLine = nullptr;
    OpenCommProc OpenComm = nullptr;
    ReadCommProc ReadComm = nullptr;
    CloseCommProc CloseComm = nullptr;
    ASCIIparamsProc ASCIIparams = nullptr; // the ASCII reader's only

    explicit ReaderPlugin(const char *name)
    {
        const std::string path = std::string(VARNAK_BIN_DIR) + "/" + name + ".so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error(dlerror());
        ReadMaster = reinterpret_cast<ReadMasterProc>(dlsym(handle, "ReadMaster"));
        GetMenuLine = reinterpret_cast<GetMenuLineProc>(dlsym(handle, "GetMenuLine"));
        OpenComm = reinterpret_cast<OpenCommProc>(dlsym(handle, "OpenComm"));
        ReadComm = reinterpret_cast<ReadCommProc>(dlsym(handle, "ReadComm"));
        CloseComm = reinterpret_cast<CloseCommProc>(dlsym(handle, "CloseComm"));
        ASCIIparams = reinterpret_cast<ASCIIparamsProc>(dlsym(handle, "ASCIIparams"));
    }

    // The plug-in of that name, loaded at its first use.
    static ReaderPlugin &Get(const char *name)
    {
        static std::map<std::string, std::unique_ptr<ReaderPlugin>> plugins;
        std::unique_ptr<ReaderPlugin> &loaded = plugins[name];
        if (!loaded)
            loaded = std::make_unique<ReaderPlugin>(name);
        return *loaded;
    }
};

// The report callback of ReadMaster: the benchmarks' files hold nothing to report.
extern "C" inline int IgnoreReport(const char *)
{
    return 0;
}

} // namespace bench
