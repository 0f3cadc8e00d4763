/*
 * Moves a drawing tool's 15 level rows between memory and an INI section, and reads a counter kept
 * as float text. The row readers and writers build the same two key names from the row number, so
 * a change to a name or to the row count has to be made on both sides. The constant tables supply
 * what a reader can return for keys the section lacks.
 */
#include "tool_ini.h"

#include <cmath>
#include <limits>

namespace tool_ini
{

// Nine values are listed and the language fills the rest with false, or with 0 in a level table,
// so rows 9 to 14 default to unused at level 0.
const std::array<bool, 15> kTimeUse = {true, true, true, true, true, true, true, true, true};
const std::array<std::int32_t, 15> kTimeLevels = {5, 8, 13, 21, 34, 55, 89, 144, 233};
const std::array<bool, 15> kPriceUse = {true, true, true, true, true, true, true, true, true};
const std::array<float, 15> kPriceLevels = {38.2f, 50, 61.8f, 78.6f, 127, 162, 200, 262, 424};
// Seven rows are on here, so the unused ones start at row 7.
const std::array<bool, 15> kProjectionUse = {true, true, true, true, true, true, true};
const std::array<float, 15> kProjectionLevels = {62, 100, 100.62f, 200, 262, 162, 424};

// Each key falls back on its own: a section holding just UseThisValue3=20 gives row 3 the level
// 20, its use flag from kTimeUse, and the other rows their table values.
void ReadRows(TCustomIniFile &ini, const std::string &section, std::array<bool, 15> &use,
              std::array<std::int32_t, 15> &levels)
{
    for (size_t k = 0; k < 15; ++k) {
        const std::string n = std::to_string(k);
        use[k] = ini.ReadBool(section, "UseThisOne" + n, kTimeUse[k]);
        levels[k] = ini.ReadInteger(section, "UseThisValue" + n, kTimeLevels[k]);
    }
}

void ReadRows(TCustomIniFile &ini, const std::string &section, std::array<bool, 15> &use,
              std::array<float, 15> &levels, const std::array<bool, 15> &defaultUse,
              const std::array<float, 15> &defaultLevels)
{
    for (size_t k = 0; k < 15; ++k) {
        const std::string n = std::to_string(k);
        use[k] = ini.ReadBool(section, "UseThisOne" + n, defaultUse[k]);
        levels[k] = ini.ReadSingle(section, "UseThisValue" + n, defaultLevels[k]);
    }
}

void WriteRows(TCustomIniFile &ini, const std::string &section, const std::array<bool, 15> &use,
               const std::array<std::int32_t, 15> &levels)
{
    for (size_t k = 0; k < 15; ++k) {
        const std::string n = std::to_string(k);
        ini.WriteBool(section, "UseThisOne" + n, use[k]);
        ini.WriteInteger(section, "UseThisValue" + n, levels[k]);
    }
}

void WriteRows(TCustomIniFile &ini, const std::string &section, const std::array<bool, 15> &use,
               const std::array<float, 15> &levels)
{
    for (size_t k = 0; k < 15; ++k) {
        const std::string n = std::to_string(k);
        ini.WriteBool(section, "UseThisOne" + n, use[k]);
        // The exact double of the single-precision level: 61.8 becomes 61.7999992370605,
        // which reads back as the very same single-precision number.
        ini.WriteFloat(section, "UseThisValue" + n, static_cast<double>(levels[k]));
    }
}

std::int32_t ReadTruncated(TCustomIniFile &ini, const std::string &section, const std::string &key)
{
    // Drops the fraction before the range checks: 2.9 gives 2 and -2.9 gives -2. A missing key
    // counts as 0.
    const double v = std::trunc(ini.ReadFloat(section, key, 0.0));
    // Has to precede the comparisons: NaN fails both of them and would reach the cast, which is
    // undefined for it. An infinity gives 0 too, not a limit.
    if (!std::isfinite(v))
        return 0;
    if (v <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    // Limits are applied before the cast because converting a double outside the int32 range is
    // undefined; 3e9 comes back as 2147483647.
    if (v >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

} // namespace tool_ini
