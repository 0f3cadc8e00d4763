// The sessions and the data folder of the quit tests. The folder, for the long loads of a start:
// three CSI items, the one in the middle a file whose ten years of days are told over and over,
// between two short files.
#pragma once

#include "core/datetime.h"
#include "vendor_files.h"

#include <string>
#include <utility>
#include <vector>

namespace varnak::test
{

// Writes QMASTER, F001.DTA, F002.DTA (the repeats, `runs` times) and F003.DTA into `data`
// (ending in a separator), and returns the size of the repeating file.
inline std::size_t WriteLongLoadFolder(const std::string &data, int runs)
{
    using namespace varnak::vendorfiles;
    std::string master;
    const char *names[] = {"Short One", "Repeating Years", "Short Two"};
    for (int k = 0; k < 3; ++k) {
        QmasterEntry item;
        item.vendor = "010" + std::to_string(k + 1);
        item.name = names[k];
        item.code = " 2";
        item.symbol = "S" + std::to_string(k);
        master += QmasterRecord(item);
    }
    WriteFile(data + "QMASTER", master);
    auto days = [](TDateTime from, TDateTime to) {
        std::string run;
        for (TDateTime d = from; d < to; d += 1) {
            int y, m, dd;
            DecodeDate(d, y, m, dd);
            DtaBar b;
            b.date = y * 10000 + m * 100 + dd;
            b.open = b.close = 5000;
            b.high = 5100;
            b.low = 4900;
            run += DtaRecord(b, false);
        }
        return run;
    };
    WriteFile(data + "F001.DTA",
              DtaHeader(false) + days(EncodeDate(2020, 1, 1), EncodeDate(2020, 3, 1)));
    WriteFile(data + "F003.DTA",
              DtaHeader(false) + days(EncodeDate(2021, 1, 1), EncodeDate(2021, 3, 1)));
    const std::string run = days(EncodeDate(1950, 1, 1), EncodeDate(1960, 1, 1));
    std::string file = DtaHeader(false);
    file.reserve(file.size() + run.size() * runs);
    for (int k = 0; k < runs; ++k)
        file += run;
    WriteFile(data + "F002.DTA", file);
    return file.size();
}

// A stored chart of a session: its item line and its period ("~D", "~W", "~M", "~Q").
using SessionEntry = std::pair<std::string, std::string>;

// `count` charts over the item lines, in a period each, as a session of three or twelve may
// hold them.
inline std::vector<SessionEntry> Session(const std::vector<std::string> &lines, size_t count)
{
    const char *periods[] = {"~D", "~W", "~M", "~Q"};
    std::vector<SessionEntry> entries;
    for (size_t k = 0; k < count; ++k)
        entries.emplace_back(lines[k % lines.size()], periods[(k / lines.size()) % 4]);
    return entries;
}

} // namespace varnak::test
