#include "libraries.h"

#include "core/error.h"
#include "core/files.h"
#include "globals.h"

#include <initializer_list>
#include <utility>

namespace {
// Every named export must be there: a caller never checks an entry point before it calls.
HMODULE LoadAndBind(const char *fileName, const char *failure,
                    std::initializer_list<std::pair<const char *, void **>> exports)
{
    HMODULE h = LoadLibrary(ProgramFolder() + fileName);
    if (!h)
        throw Exception(failure);
    for (const auto &[name, slot] : exports) {
        *slot = GetProcAddress(h, name);
        if (!*slot) {
            for (const auto &e : exports)
                *e.second = nullptr;
            FreeLibrary(h);
            throw Exception(failure);
        }
    }
    return h;
}
} // namespace

void LoadZarvoLibrary()
{
    FreeZarvoLibrary(); // a second start-up on the same window loads it anew
    auto &z = ZarvoEntries;
    ZarvoLibrary = LoadAndBind("ZarvoDll.DLL", "Unable to load:  ZarvoDLL.DLL ",
                               {{"ZarvoTPS", &z.ZarvoTPS},
                                {"ZLoop", &z.ZLoop},
                                {"put_iv", &z.put_iv},
                                {"get_iv", &z.get_iv}});
}

void LoadTradesysLibrary()
{
    FreeTradesysLibrary();
    auto &t = TradesysEntries;
    TradesysLibrary = LoadAndBind("tradesys.dll", "Unable to load:  TRADESYS.DLL ",
                                  {{"InitTheSystem", &t.InitTheSystem},
                                   {"RunTheSystem", &t.RunTheSystem},
                                   {"CloseTheSystem", &t.CloseTheSystem},
                                   {"InitZarvoPlus", &t.InitZarvoPlus},
                                   {"RunZarvoPlus", &t.RunZarvoPlus},
                                   {"CloseZarvoPlus", &t.CloseZarvoPlus}});
}

void FreeZarvoLibrary()
{
    ZarvoEntries = {};
    FreeLibrary(std::exchange(ZarvoLibrary, nullptr));
}

void FreeTradesysLibrary()
{
    TradesysEntries = {};
    FreeLibrary(std::exchange(TradesysLibrary, nullptr));
}
