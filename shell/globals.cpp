/*
 * Holds the program-wide state as plain globals and gives the functions that bring it back to its
 * start values. The level tables are filled during static initialisation by the same built-in
 * functions that a reset calls later, so both give the same levels. Those functions build from
 * local arrays and so need no other global to be ready first.
 */
#include "globals.h"

// Negative means no type is chosen yet: TMainForm::FormShow then takes 0 and posts WM_APP + 1
// instead of binding a reader.
int DataType = -1;
std::string DataFolder;

// Only runs of '/' collapse; backslashes are copied as they are. "/data//csi" becomes
// "/data/csi/", while "C:\data" holds a backslash and no '/', so it ends as "C:\data\".
std::string NormalisedFolder(const std::string &folder)
{
    std::string out;
    out.reserve(folder.size() + 1);
    for (char c : folder)
        if (!(c == '/' && !out.empty() && out.back() == '/'))
            out += c;
    // A folder in its Windows form gets the separator it is written with.
    const char separator =
        out.find('\\') != std::string::npos && out.find('/') == std::string::npos ? '\\' : '/';
    if (!out.empty() && out.back() != '/' && out.back() != '\\')
        out += separator;
    return out;
}

// SetDataFolder normalises only where this is true, so a chart-list name gains no separator.
bool DataTypeHasFolder(int dataType)
{
    return dataType != 10 && dataType != 12 && dataType != 13;
}
std::string ReaderLibraryName;
HMODULE ReaderLibrary = nullptr;
HMODULE ZarvoLibrary = nullptr;
HMODULE TradesysLibrary = nullptr;
ZarvoEntryPoints ZarvoEntries;
TradesysEntryPoints TradesysEntries;
int MaxP = 0;
int MaxS = 0;
bool PrintInProgress = false;
int VoloiType = 0;
int TciUpColor = 0;
int TciDownColor = 0;
bool VerticalCursorOn = false;
bool HorizontalCursorOn = false;
bool JolvReportRunning = false;
TDateTime JolvReportDate = 0;
bool TciReportRunning = false;
TDateTime TciReportDate = 0;
bool ZarvoPlusReportRunning = false;
TDateTime ZarvoPlusReportDate = 0;
std::string PortfolioToRemove;
std::string ContractFileName;
std::string ZarvoSetupName;
std::string ZarvoSetupSymbol;
TimeLevelTable FIBtime = BuiltInTimeLevels(), FIBtime2 = BuiltInTimeLevels(),
               FIBtime3 = BuiltInTimeLevels();
PriceLevelTable FIBprice = BuiltInPriceLevels(), FIBpriceExt = BuiltInPriceLevels(),
                FIBAPP = BuiltInAppLevels(), FIBATP = BuiltInAtpExtLevels(),
                FIBEXT = BuiltInAtpExtLevels();
TMainForm *MainForm = nullptr;

namespace
{
// N comes from the array, so a table switches on just its own levels: six for FIBAPP, eight for
// FIBATP. Slots from N on keep what LevelTable starts with.
template <typename L, size_t N> LevelTable<L> Make(const L (&levels)[N])
{
    LevelTable<L> t;
    for (size_t i = 0; i < N; ++i) {
        t.use[i] = true;
        t.level[i] = levels[i];
    }
    return t;
}
} // namespace

TimeLevelTable BuiltInTimeLevels()
{
    const int levels[] = {5, 8, 13, 21, 34, 55, 89, 144, 233};
    return Make(levels);
}

PriceLevelTable BuiltInPriceLevels()
{
    const float levels[] = {38.2f, 50.f, 61.8f, 78.6f, 127.f, 162.f, 200.f};
    return Make(levels);
}

PriceLevelTable BuiltInAppLevels()
{
    const float levels[] = {62.f, 100.f, 162.f, 200.f, 262.f, 424.f};
    return Make(levels);
}

PriceLevelTable BuiltInAtpExtLevels()
{
    const float levels[] = {38.f, 50.f, 62.f, 100.f, 162.f, 200.f, 262.f, 424.f};
    return Make(levels);
}

void ResetLevelTables()
{
    FIBtime = FIBtime2 = FIBtime3 = BuiltInTimeLevels();
    FIBprice = FIBpriceExt = BuiltInPriceLevels();
    FIBAPP = BuiltInAppLevels();
    FIBATP = FIBEXT = BuiltInAtpExtLevels();
}

// The bound entry points and MainForm also keep their values.
void ResetGlobals()
{
    DataType = -1;
    DataFolder.clear();
    ReaderLibraryName.clear();
    MaxP = MaxS = 0;
    PrintInProgress = false;
    VoloiType = TciUpColor = TciDownColor = 0;
    VerticalCursorOn = HorizontalCursorOn = false;
    JolvReportRunning = TciReportRunning = ZarvoPlusReportRunning = false;
    JolvReportDate = TciReportDate = ZarvoPlusReportDate = 0;
    VerticalCursorOn = HorizontalCursorOn = false;
    PortfolioToRemove.clear();
    ContractFileName.clear();
    ZarvoSetupName.clear();
    ZarvoSetupSymbol.clear();
    ResetLevelTables();
}
