// The C exports of tradesys.so. Each system keeps its run in static storage (one Jolv run and
// one Zarvo Plus run per process); nothing but C values crosses this border and no exception
// leaves it.
#include "tradesys_api.h"

#include "jolv_system.h"
#include "zarvo_plus.h"

#include <cstring>

namespace
{

tradesys::JolvSystem &jolv()
{
    static tradesys::JolvSystem system;
    return system;
}

tradesys::ZarvoPlus &zarvoPlus()
{
    static tradesys::ZarvoPlus system;
    return system;
}

} // namespace

extern "C" {

int32_t InitTheSystem(int32_t, const char *marketName, const char *symbol, SystemResult *result)
{
    try {
        if (result != nullptr)
            std::memset(result, 0, sizeof *result);
        return jolv().init(marketName, symbol) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t RunTheSystem(const ReaderBar *bar, SystemResult *)
{
    if (bar == nullptr)
        return TRADESYS_BAR_REFUSED;
    try {
        return jolv().run(*bar);
    } catch (...) {
        return TRADESYS_BAR_REFUSED;
    }
}

void CloseTheSystem(SystemSummary *summary)
{
    if (summary == nullptr)
        return;
    try {
        jolv().close(*summary);
    } catch (...) {
    }
}

int32_t InitZarvoPlus(int32_t, const char *marketName, const char *symbol, void *,
                      ZarvoPlusBlock *block, RoundPriceCallback round)
{
    try {
        zarvoPlus().init(marketName, symbol, block, round);
        return 1;
    } catch (...) {
        // A run that could not start takes no bars.
        zarvoPlus().detach();
        return 0;
    }
}

int32_t RunZarvoPlus(const ReaderBar *bar, const void *, int32_t)
{
    if (bar == nullptr)
        return TRADESYS_BAR_REFUSED;
    try {
        return zarvoPlus().run(*bar);
    } catch (...) {
        return TRADESYS_BAR_REFUSED;
    }
}

void CloseZarvoPlus(ZarvoPlusSummary *summary)
{
    if (summary == nullptr)
        return;
    try {
        zarvoPlus().close(*summary);
    } catch (...) {
    }
}

} // extern "C"
