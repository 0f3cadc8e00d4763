#pragma once
// The main unit's globals: the data type and data folder, the loaded libraries and their
// bound entry points, the page sizes, the level tables of the drawing tools and the report
// flags. One instance each, for the whole program.
#include "core/datetime.h"
#include "core/library.h"
#include "readers/include/varnak_reader.h"
#include "shell/tool_settings.h"
#include "systems/include/tradesys_api.h"
#include "timing/include/zarvo_api.h"

#include <array>
#include <string>

class TMainForm;

extern int DataType;
extern std::string DataFolder;

// A data folder's text as the program keeps it: one trailing separator and no doubled ones, so
// that one folder has one text, one item list file and one caption whichever way it was picked
// or typed. Empty stays empty.
std::string NormalisedFolder(const std::string &folder);
// Data types whose DataFolder names a folder (the TC2000 types hold a chart-list name, the live
// type nothing).
bool DataTypeHasFolder(int dataType);

extern std::string ReaderLibraryName;
extern HMODULE ReaderLibrary;

// The two libraries loaded at start and their entry points, bound by name (a library that
// lacks one of them is refused at load).
extern HMODULE ZarvoLibrary;
extern HMODULE TradesysLibrary;
struct ZarvoEntryPoints {
    ZarvoTPSFn ZarvoTPS = nullptr;
    ZLoopFn ZLoop = nullptr;
    PutIvFn put_iv = nullptr;
    GetIvFn get_iv = nullptr;
};
struct TradesysEntryPoints {
    InitTheSystemFn InitTheSystem = nullptr;
    RunTheSystemFn RunTheSystem = nullptr;
    CloseTheSystemFn CloseTheSystem = nullptr;
    InitZarvoPlusFn InitZarvoPlus = nullptr;
    RunZarvoPlusFn RunZarvoPlus = nullptr;
    CloseZarvoPlusFn CloseZarvoPlus = nullptr;
};
extern ZarvoEntryPoints ZarvoEntries;
extern TradesysEntryPoints TradesysEntries;

extern int MaxP;
extern int MaxS;
// The ranges of the bars-per-page dialog, which also bound the values read from the files.
inline constexpr int kBarsPerPageMin = 50, kBarsPerPageMax = 500, kSpareBarsMax = 50;
extern bool PrintInProgress;
extern int VoloiType;
extern int TciUpColor;
extern int TciDownColor;
// The cursor lines of every chart (vertical, horizontal): off at every start, never stored.
extern bool VerticalCursorOn;
extern bool HorizontalCursorOn;

extern bool JolvReportRunning;
extern TDateTime JolvReportDate;
extern bool TciReportRunning;
extern TDateTime TciReportDate;
extern bool ZarvoPlusReportRunning;
extern TDateTime ZarvoPlusReportDate;

// The cursor lines over the chart under the mouse: set together by the main window's cursor
// commands, both off at start and not stored.
extern bool VerticalCursorOn;
extern bool HorizontalCursorOn;

extern std::string PortfolioToRemove;
extern std::string ContractFileName;
extern std::string ZarvoSetupName;
extern std::string ZarvoSetupSymbol;

// The built-in tables, the defaults before any settings file is read.
TimeLevelTable BuiltInTimeLevels();
PriceLevelTable BuiltInPriceLevels();  // FIBprice, FIBpriceExt
PriceLevelTable BuiltInAppLevels();    // FIBAPP
PriceLevelTable BuiltInAtpExtLevels(); // FIBATP, FIBEXT
void ResetLevelTables();
// Every global above back to its start value (the library handles are left to their owner).
void ResetGlobals();

extern TMainForm *MainForm;
