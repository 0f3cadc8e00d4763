#include "data_types.h"

#include "live_data.h"

#include "main_form.h"
#include "ui/messagebox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <strings.h>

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

namespace
{
bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool SameText(std::string_view a, const char *b)
{
    return a.size() == std::strlen(b) && ::strncasecmp(a.data(), b, a.size()) == 0;
}

// An ASCII item's contract month, as its line shows it: the file name from its third character
// (from its second when the second is a digit or the blank of a '-'), five of them, without the
// blanks at the end. The name stands in the line's first 20 columns.
std::string_view AsciiMonth(std::string_view name)
{
    const char second = name.size() > 1 ? name[1] : ' ';
    const size_t from = std::isdigit(static_cast<unsigned char>(second)) || second == ' ' ? 1 : 2;
    std::string_view month = name.substr(std::min(from, name.size()), 5);
    while (!month.empty() && month.back() == ' ')
        month.remove_suffix(1);
    return month;
}

// Whether `month` (the line's text after its period letter) is a month the reader of the data
// type gives; `name` is the line's name columns.
bool MonthOfTheDataType(int dataType, std::string_view name, std::string_view month)
{
    switch (dataType) {
    case 0: // "MM/YY"
        return month.size() == 5 && month[2] == '/' && AllDigits(month.substr(0, 2)) &&
               AllDigits(month.substr(3));
    case 6:
        return month == AsciiMonth(name);
    case 8:
        // The contract file's name from its third character: five characters of a name of three
        // and more before ".PRO", or what is left of the extension after a shorter one.
        return month.size() == 5 || SameText(month, ".PRO") || SameText(month, "PRO");
    case 10:
    case 13: // the item's exchange, or none
        return month.empty() || month == "NYSE" || month == "AMEX" || month == "OTC";
    default: // no contract months
        return month.empty();
    }
}
} // namespace

ItemLineShape ItemLineShapeOf(int dataType)
{
    if (!Known(dataType))
        return {};
    const size_t letter = 20 + 1 + (dataType == 12 ? 13 : 6) + 1; // the period letter's index
    return [dataType, letter](std::string_view line, size_t) {
        if (line.size() <= letter || line[20] != ' ' || line[letter - 1] != ' ' ||
            line[letter] == ' ' || line.back() == ' ')
            return false;
        return MonthOfTheDataType(dataType, line.substr(0, 20), line.substr(letter + 1));
    };
}
