// Both trading systems over any bars: byte 0 picks the market, byte 1 the Zarvo Plus mode (0
// plain, 1 DDS stop, 2 parabolic) and the DDS inputs come from the first bar; the rest is read
// as ReaderBar records in the order a chart feeds them. Init, every bar, Close.
#include "jolv_system.h"
#include "zarvo_plus.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{

struct Market {
    const char *name, *symbol;
} const kMarkets[] = {
    {"GOLD", "GC"}, {"CORN", "C"}, {"SOYBEANS", "S"}, {"S&P 500", "SP"}, {"NO SUCH MARKET", "ZZ"},
};

double RoundToTick(double price)
{
    if (!std::isfinite(price) || std::fabs(price) > 1e15)
        return price;
    return std::round(price * 100) / 100;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const Market &market = kMarkets[data[0] % (sizeof kMarkets / sizeof kMarkets[0])];
    const int mode = data[1] % 3;
    data += 2;
    size -= 2;
    const size_t count = size / sizeof(ReaderBar);

    static auto jolv = std::make_unique<tradesys::JolvSystem>();
    jolv->init(market.name, market.symbol);
    // The block (400 KB, most of it the per-bar outputs) is allocated once for the run and
    // zeroed per input: a fresh one each time was mapped anew and faulted in page by page,
    // which took most of each input's time.
    static auto block = std::make_unique<ZarvoPlusBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->Mode = mode;
    if (mode == 1 && count > 0) {
        ReaderBar first;
        std::memcpy(&first, data, sizeof first);
        block->DdsStartDate = first.date;
        block->DdsEndDate = first.time;
        block->DdsEntryPrice = first.open;
        block->DdsSide = (first.volume & 1) ? 'H' : 'L';
        block->EndDay = first.openInterest;
        block->StartBar = first.year;
    }
    static auto zarvoPlus = std::make_unique<tradesys::ZarvoPlus>();
    zarvoPlus->init(market.name, market.symbol, block.get(), RoundToTick);

    for (size_t i = 0; i < count; ++i) {
        ReaderBar bar;
        std::memcpy(&bar, data + i * sizeof bar, sizeof bar);
        jolv->run(bar);
        zarvoPlus->run(bar);
    }
    SystemSummary jolvSummary{};
    jolv->close(jolvSummary);
    ZarvoPlusSummary zarvoSummary{};
    zarvoPlus->close(zarvoSummary);
    return 0;
}
