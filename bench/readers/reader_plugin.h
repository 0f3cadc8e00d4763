#pragma once
// A reader plug-in of the program folder loaded with dlopen and its entry points bound by name,
// as the host binds them; loaded for good (the benchmarks keep it for the whole run).
#include "varnak_reader.h"

#include <cstdint>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace bench
{

struct ReaderPlugin {
    void *handle = nullptr;
    ReadMasterProc ReadMaster = nullptr;
    GetMenuLineProc GetMenuLine = nullptr;
    GetItemTextProc GetName = nullptr;
    GetItemTextProc GetFileName = nullptr;
    GetItemTextProc GetFormat = nullptr;
    OpenCommProc OpenComm = nullptr;
    ReadCommProc ReadComm = nullptr;
    CloseCommProc CloseComm = nullptr;
    RconvProc Rconv = nullptr;
    DconvProc Dconv = nullptr;
    ASCIIparamsProc ASCIIparams = nullptr; // the ASCII reader's only

    explicit ReaderPlugin(const char *name)
    {
        const std::string path = std::string(VARNAK_BIN_DIR) + "/" + name + ".so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error(dlerror());
        auto bind = [this](auto &slot, const char *entry) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, entry));
        };
        bind(ReadMaster, "ReadMaster");
        bind(GetMenuLine, "GetMenuLine");
        bind(GetName, "GetName");
        bind(GetFileName, "GetFileName");
        bind(GetFormat, "GetFormat");
        bind(OpenComm, "OpenComm");
        bind(ReadComm, "ReadComm");
        bind(CloseComm, "CloseComm");
        bind(Rconv, "Rconv");
        bind(Dconv, "Dconv");
        bind(ASCIIparams, "ASCIIparams");
    }

    // ReadComm to the end of the bars, then CloseComm: the number of bars read, their closes
    // added to `sum` (which the caller keeps, so that the reading cannot be left out).
    int64_t ReadToEnd(double &sum)
    {
        ReaderBar bar;
        int64_t read = 0;
        while (ReadComm(&bar) == 1) {
            sum += bar.close;
            ++read;
        }
        CloseComm();
        return read;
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
