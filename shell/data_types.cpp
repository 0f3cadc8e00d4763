#include "data_types.h"

#include "live_data.h"

#include "main_form.h"
#include "ui/messagebox.h"

#include <cstdio>

const TDataTypeRow DataTypeTable[kDataTypeRows + 1] = {
    {0, "CSI Data Format"},
    {1, "CompuTrac"},
    {2, "CSIM format with CSI Y2K extensions"},
    {3, "Technical Tools Format"},
    {4, "FutureLink  Format"},
    {5, "AIQ Data Format"},
    {6, "ASCII data"},
    {7, "Metastock"},
    {8, "CRB Pro Format (Knight-Ridder)"},
    {9, "TC2000 Version 3"},
    {10, "TC2000 Version 4 or Version 5"},
    {13, "TeleChart 2005"},
    {11, "ENSIGN Data Format"},
    {12, "E-Signal"},
    {99, ""},
};

TReaderTable ReaderTable;

namespace
{
struct CodeFacts {
    const char *library;
    const char *caption;
};
// By code, 0 to 13.
const CodeFacts kFacts[] = {
    {"RDQMAST.DLL", "CSI"},
    {"RDMASTER.DLL", "CPT"},
    {"RDMSEXP.DLL", "CSIM"},
    {"RDTRACK.DLL", "TTD"},
    {"RDFLINK.DLL", "FS"},
    {"RDDTA.DLL", "AIQ"},
    {"RDPLAIN.DLL", "ASC"},
    {"RDVAULT.DLL", "META"},
    {"RDKRLST.DLL", "CRB Pro Format"},
    {"RDNDX.DLL", "TC2000 V3"},
    {"RDCOMLIST.DLL", "TC2000 V5"},
    {"RDSYMF.DLL", "ENSIGN"},
    {"RDLIVE.DLL", "E-Signal"},
    {"RDCOMVER.DLL", "TeleChart 2005"},
};

bool Known(int code)
{
    return code >= 0 && code <= 13;
}
} // namespace

const char *DataTypeLibraryName(int code)
{
    return Known(code) ? kFacts[code].library : nullptr;
}
const char *DataTypeCaptionName(int code)
{
    return Known(code) ? kFacts[code].caption : "";
}

std::string DataTypeDisplayName(int code)
{
    for (int row = 0; DataTypeTable[row].Code != 99; ++row)
        if (DataTypeTable[row].Code == code)
            return DataTypeTable[row].Name;
    return {};
}

bool DataTypeAvailable(int code)
{
    if (code == 12)
        return static_cast<bool>(InstalledLiveDataService().bind);
    return true;
}

std::string DataTypeNotAvailableMessage(int code)
{
    return "The data source \"" + DataTypeDisplayName(code) + "\" is not available yet.";
}

namespace
{
int g_readerBoxes = 0;
}

int ReaderBoxesShown()
{
    return g_readerBoxes;
}

extern "C" int ReaderErrorBox(const char *text)
{
    ++g_readerBoxes;
    return MessageBox(text ? text : "", "ERROR", MB_ICONERROR | MB_OK);
}

extern "C" double RoundToItemUnits(double price)
{
    // Without a bound reader there are no item units to round to.
    if (!ReaderTable.Rconv || !ReaderTable.Dconv || !MainForm)
        return price;
    int item = MainForm->CurrentItem;
    return ReaderTable.Dconv(item, double(ReaderTable.Rconv(item, price)));
}

std::string ItemLine(const std::string &name, const std::string &symbol, const std::string &format,
                     const std::string &month, bool wideSymbol)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer,
                  wideSymbol ? "%-20.20s %-13.13s %-1.1s%-5.5s" : "%-20.20s %-6.6s %-1.1s%-5.5s",
                  name.c_str(), symbol.c_str(), format.c_str(), month.c_str());
    std::string line = buffer;
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32)
        line.pop_back();
    return line;
}
