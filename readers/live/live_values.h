#pragma once
// Live values from the data manager's local connection: the price decoded from its integer form
// and stored in the symbol's slot, then handed to whatever shows the charts.
#include <cstdint>
#include <functional>

// The int32 price of a live message and its one-letter price code as a price.
double DecodeTickPrice(int32_t v, char code);

// A live message of kind 19, 21 or 23: text holds the symbol.
void ApplyLiveValue(int32_t kind, const char *text, const unsigned char *data, size_t size);

// Applies the slot's live value to the open charts of its symbol (installed by the chart
// window's side; without one the value is only stored).
using LiveValueHandler = std::function<void(int32_t slot)>;
void SetLiveValueHandler(LiveValueHandler handler);
