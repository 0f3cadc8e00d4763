#pragma once
// Stopping the live feed of a chart's symbol when the chart closes. The live-data client
// installs the handler when it connects; without one there is no feed to stop.
#include <functional>
#include <string>

using LiveSymbolStopHandler = std::function<void(const std::string &symbol)>;
void SetLiveSymbolStopHandler(LiveSymbolStopHandler handler);
// Calls the installed handler, if any; its failures are the caller's to ignore.
void StopLiveSymbol(const std::string &symbol);
