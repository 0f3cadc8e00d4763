// The TC2000 automation-server reader as a plug-in: the exports over one reader that lives as
// long as the library is loaded. Built twice: rdcomlist (data type 10) and, with
// VARNAK_COMVER, rdcomver, the base form, whose start-up also asks the server for its update
// id, version and revision, with the full sort-name array and chart lists from 1 on.
//
// No exception leaves the library. A failure of the server ends the export with its plain
// result (0, "0" or an empty text) and its message goes to the host's
// VarnakAutomationFailure, found by name, so that the host raises it as the failure of the
// call; without a host it is written to standard error.
#include "com_reader.h"
#include "core/files.h"
#include "reader_common.h"
#include "services/vendor_settings.h"

#include <cstdio>
#include <dlfcn.h>
#include <exception>

using namespace varnak::readers;
using varnak::readers::tc2000::ComReader;

namespace
{
#if VARNAK_COMVER
constexpr tc2000::Variant kVariant = tc2000::kBase;
constexpr bool kVersionQueries = true;
#else
constexpr tc2000::Variant kVariant = tc2000::kPlugin;
constexpr bool kVersionQueries = false;
#endif

ComReader &Reader()
{
    static ComReader reader(kVariant);
    return reader;
}

void Failed(const char *text)
{
    using HostFailure = void (*)(const char *);
    if (void *symbol = dlsym(RTLD_DEFAULT, "VarnakAutomationFailure")) {
        reinterpret_cast<HostFailure>(symbol)(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
}

template <class F, class R> R Guarded(F &&call, R failed)
{
    try {
        return call();
    } catch (const std::exception &e) {
        Failed(e.what());
    } catch (...) {
        Failed("The TC2000 server failed");
    }
    return failed;
}

// The host's "Working" form while the server works, when the host has one.
struct WaitForm {
    using HostWaitForm = void (*)(int);
    HostWaitForm show = reinterpret_cast<HostWaitForm>(dlsym(RTLD_DEFAULT, "VarnakWaitForm"));
    WaitForm()
    {
        if (show)
            show(1);
    }
    ~WaitForm()
    {
        if (show)
            show(0);
    }
    WaitForm(const WaitForm &) = delete;
    WaitForm &operator=(const WaitForm &) = delete;
};

// The server's settings lie where the host keeps the vendors' settings: the library asks the
// host for its program folder and that folder.
void FollowHostFolders()
{
    SetProgramFolder(varnak::readers::ProgramFolder());
    using HostFolder = const char *(*)();
    if (void *symbol = dlsym(RTLD_DEFAULT, "VarnakVendorSettingsFolder"))
        if (const char *folder = reinterpret_cast<HostFolder>(symbol)())
            SetVendorSettingsFolder(folder);
}
} // namespace

extern "C" {

VARNAK_READER_EXPORT void DoStartUp(void)
{
    WaitForm wait;
    Guarded(
        [] {
            FollowHostFolders();
            Reader().Connect(kVersionQueries);
            return 0;
        },
        0);
}

VARNAK_READER_EXPORT int ReadMaster(const char *text, ReportCallback report)
{
    WaitForm wait;
    return Guarded([&] { return Reader().ReadMaster(text, report); }, 0);
}

VARNAK_READER_EXPORT const char *GetMenuLine(int n)
{
    if (n != 0)
        return Reader().MenuLine(n);
    WaitForm wait;
    return Guarded([] { return Reader().MenuLine(0); }, "0");
}

VARNAK_READER_EXPORT const char *GetName(int item)
{
    return Reader().Name(item);
}

VARNAK_READER_EXPORT const char *GetSymbol(int item)
{
    return Reader().Symbol(item);
}

VARNAK_READER_EXPORT const char *GetSymbolA(int item)
{
    return Reader().Symbol(item);
}

VARNAK_READER_EXPORT const char *GetContractMon(int item)
{
    return Reader().ContractMon(item);
}

VARNAK_READER_EXPORT const char *GetFormat(int item)
{
    return Reader().Format(item);
}

VARNAK_READER_EXPORT int OpenComm(const char *, int item)
{
    return Guarded([&] { return Reader().OpenComm(item); }, 0);
}

VARNAK_READER_EXPORT int ReadComm(ReaderBar *bar)
{
    return Reader().ReadComm(bar);
}

VARNAK_READER_EXPORT void CloseComm(void)
{
    Reader().CloseComm();
}

VARNAK_READER_EXPORT int Rconv(int, double price)
{
    return ComReader::Rconv(price);
}

VARNAK_READER_EXPORT double Dconv(int, double units)
{
    return ComReader::Dconv(units);
}

} // extern "C"
