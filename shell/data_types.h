#pragma once
// The data types the program reads, the bound reader's entry points and the two callbacks the
// program hands to the libraries it loads.
#include "core/files.h"
#include "readers/include/varnak_reader.h"

#include <cstdint>
#include <string>

// One row of the Data Type list: the code and its display name. The list ends with code 99.
struct TDataTypeRow {
    int16_t Code;
    const char *Name;
};
constexpr int kDataTypeRows = 14;
extern const TDataTypeRow DataTypeTable[kDataTypeRows + 1];

// The reader library file name of a code ("RDQMAST.DLL"), null outside 0 to 13.
const char *DataTypeLibraryName(int code);
// The short name in the main caption ("CSI"), empty outside 0 to 13.
const char *DataTypeCaptionName(int code);
// The display name of a code, empty outside 0 to 13.
std::string DataTypeDisplayName(int code);
// Whether the program can serve the code yet: the eSignal type comes with its own service.
bool DataTypeAvailable(int code);
// What the user is told when choosing a code that is not available yet.
std::string DataTypeNotAvailableMessage(int code);

typedef void (*SetIntervalProc)(int item, int minutes);

// The bound reader, slot by slot; a slot the reader does not fill is null.
struct TReaderTable {
    ReadMasterProc ReadMaster = nullptr;
    GetMenuLineProc GetMenuLine = nullptr;
    GetItemTextProc GetSymbolA = nullptr;
    GetItemTextProc GetKWSymbolA = nullptr;
    GetItemTextProc GetName = nullptr;
    GetItemTextProc GetFileName = nullptr;
    GetItemTextProc GetContractMon = nullptr;
    GetItemTextProc GetFormat = nullptr;
    SetIntervalProc SetInterval = nullptr;
    OpenCommProc OpenComm = nullptr;
    ReadCommProc ReadComm = nullptr;
    CloseCommProc CloseComm = nullptr;
    RconvProc Rconv = nullptr;
    DconvProc Dconv = nullptr;
    ASCIIparamsProc ASCIIparams = nullptr;
    GetItemTextProc GetLongSymbol = nullptr;
    DoStartUpProc DoStartUp = nullptr;
};
extern TReaderTable ReaderTable;

// How many boxes ReaderErrorBox has shown so far.
int ReaderBoxesShown();

extern "C" {
// The ReportCallback: a modal "ERROR" box with the text; returns the button pressed.
int ReaderErrorBox(const char *text);
// The RoundPriceCallback: the price rounded to the units of the main window's current item.
double RoundToItemUnits(double price);
}

// An item line: name, symbol, period letter and contract month in their fixed columns, with
// every trailing character of code 32 or less removed. `wideSymbol` gives the 13-character
// symbol column of the eSignal data.
std::string ItemLine(const std::string &name, const std::string &symbol, const std::string &format,
                     const std::string &month, bool wideSymbol);
// The shape of the item lines the program writes for the data type (ItemLine over what its
// reader gives): whether a last line that lacks its line end ends where such a line ends, and
// is whole. Empty for a data type the program does not know.
ItemLineShape ItemLineShapeOf(int dataType);
