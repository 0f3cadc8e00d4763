#pragma once
// What the drawing tools need of the program's settings: the colour a new tool of each kind
// takes and the level tables of the Fibonacci tools. The tools and the chart window read them
// through this header alone.
#include <array>
#include <cstdint>
#include <string>

// 15 rows (use flag, level) of a Fibonacci drawing tool's level table.
template <typename Level> struct LevelTable {
    std::array<bool, 15> use{};
    std::array<Level, 15> level{};
};
using TimeLevelTable = LevelTable<std::int32_t>;
using PriceLevelTable = LevelTable<float>;

struct DrawingToolSettings {
    std::int32_t FibPriceColor = 255;
    std::int32_t FibPriceExtColor = 255;
    std::int32_t ElliottWaveColor = 0xFFFF;
    std::int32_t FibAppColor = 255;
    std::int32_t FibTimeColor = 255;
    std::int32_t FibTime2Color = 255;
    std::int32_t FibTime3Color = 255;
    std::int32_t FibAtpColor = 255;
    std::int32_t FibExtColor = 255;
};

// The colours of the settings read at start (the defaults above while no main window exists).
DrawingToolSettings CurrentDrawingToolSettings();

// The level tables in use, read from the settings INI at start and changed by the level-table
// dialogs.
extern TimeLevelTable FIBtime, FIBtime2, FIBtime3;
extern PriceLevelTable FIBprice, FIBpriceExt, FIBAPP, FIBATP, FIBEXT;

// Makes `value` the default colour of a kind in the main window (nothing while none exists).
void SetDrawingToolColor(std::int32_t DrawingToolSettings::*field, std::int32_t value);
// The current portfolio's settings INI, where the level-table dialogs keep the default colours
// and tables (empty while no main window exists).
std::string DrawingToolSettingsFile();
