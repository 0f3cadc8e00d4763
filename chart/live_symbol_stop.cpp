/*
 * Forwards symbol stops to one shared callback, which each set replaces.
 */
#include "live_symbol_stop.h"

namespace
{
LiveSymbolStopHandler &Handler()
{
    // Built empty on first use, so even static initializers can call in.
    static LiveSymbolStopHandler handler;
    return handler;
}
} // namespace

void SetLiveSymbolStopHandler(LiveSymbolStopHandler handler)
{
    Handler() = std::move(handler);
}

void StopLiveSymbol(const std::string &symbol)
{
    if (Handler())
        Handler()(symbol);
}
