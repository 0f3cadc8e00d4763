#pragma once
// The bound reader's entry points as the chart document calls them. Until the main window's
// reader table is in place these are bound by name from the loaded reader library; a test (or
// the built-in readers) may install a table of its own.
#include "readers/include/varnak_reader.h"

namespace chart
{

// The built-in eSignal reader's interval entry (item, minutes).
typedef void (*SetIntervalProc)(int item, int minutes);

struct ChartReaderEntries {
    SetIntervalProc SetInterval = nullptr; // only the eSignal reader has it
    GetItemTextProc GetName = nullptr;
    GetItemTextProc GetFormat = nullptr;
    GetItemTextProc GetContractMon = nullptr;
    GetItemTextProc GetFileName = nullptr;
    GetMenuLineProc GetMenuLine = nullptr;
    OpenCommProc OpenComm = nullptr;
    ReadCommProc ReadComm = nullptr;
    CloseCommProc CloseComm = nullptr;
    RconvProc Rconv = nullptr;
    DconvProc Dconv = nullptr;
};

// The entries of the current reader: the installed table, or those bound from ReaderLibrary
// (bound again whenever that library changes). Missing entries are null.
const ChartReaderEntries &ChartReader();
// Installs a table in place of the library binding; nullptr goes back to the library.
void SetChartReader(const ChartReaderEntries *entries);
// Binds the entries of a loaded reader library by name.
ChartReaderEntries BindReaderEntries(void *library);

// The host's RoundPriceCallback handed to the trading systems: the price rounded to the price
// units of the main window's current item, Dconv(item, Rconv(item, price)); the price itself
// when the reader has no conversions.
double RoundToItemUnits(double price);

} // namespace chart
