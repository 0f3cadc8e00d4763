/*
 * Loads the two libraries from the program folder and fills the global entry tables with the
 * addresses of their exports. Each load first frees what an earlier one left, then goes through
 * LoadAndBind, which binds the whole list or throws. After a failed load the handle and the
 * entries are therefore null.
 */
#include "libraries.h"

#include "core/error.h"
#include "core/files.h"
#include "globals.h"

#include <functional>
#include <initializer_list>
#include <vector>
#include <utility>

namespace {
// One entry point to bind: its export name and where its address goes.
struct Binding {
    const char *name;
    std::function<void(void *)> store;
};

// The slot is captured by reference and must outlive the Binding; here the slots are members of
// global tables.
template <typename Fn> Binding Bind(const char *name, Fn &slot)
{
    return {name, [&slot](void *address) { slot = reinterpret_cast<Fn>(address); }};
}

// Every named export must be there: a caller never checks an entry point before it calls.
HMODULE LoadAndBind(const char *fileName, const char *failure, std::initializer_list<Binding> exports)
{
    HMODULE h = LoadLibrary(ProgramFolder() + fileName);
    if (!h)
        throw Exception(failure);
    // Addresses are collected first and stored only once all are found, so a missing export leaves
    // no slot pointing into the freed library.
    std::vector<void *> addresses;
    for (const Binding &b : exports) {
        void *address = GetProcAddress(h, b.name);
        if (!address) {
            FreeLibrary(h);
            throw Exception(failure);
        }
        addresses.push_back(address);
    }
    size_t i = 0;
    for (const Binding &b : exports)
        b.store(addresses[i++]);
    return h;
}
} // namespace

void LoadZarvoLibrary()
{
    FreeZarvoLibrary(); // a second start-up on the same window loads it anew
    auto &z = ZarvoEntries;
    ZarvoLibrary = LoadAndBind("ZarvoDll.DLL", "Unable to load:  ZarvoDLL.DLL ",
                               {Bind("ZarvoTPS", z.ZarvoTPS), Bind("ZLoop", z.ZLoop),
                                Bind("put_iv", z.put_iv), Bind("get_iv", z.get_iv)});
}

void LoadTradesysLibrary()
{
    FreeTradesysLibrary();
    auto &t = TradesysEntries;
    TradesysLibrary = LoadAndBind("tradesys.dll", "Unable to load:  TRADESYS.DLL ",
                                  {Bind("InitTheSystem", t.InitTheSystem),
                                   Bind("RunTheSystem", t.RunTheSystem),
                                   Bind("CloseTheSystem", t.CloseTheSystem),
                                   Bind("InitZarvoPlus", t.InitZarvoPlus),
                                   Bind("RunZarvoPlus", t.RunZarvoPlus),
                                   Bind("CloseZarvoPlus", t.CloseZarvoPlus)});
}

void FreeZarvoLibrary()
{
    // The entries are cleared before the library goes, so none is left pointing at unloaded code.
    // The exchange nulls the handle, so a repeated call cannot free the same library twice.
    ZarvoEntries = {};
    FreeLibrary(std::exchange(ZarvoLibrary, nullptr));
}

void FreeTradesysLibrary()
{
    TradesysEntries = {};
    FreeLibrary(std::exchange(TradesysLibrary, nullptr));
}
