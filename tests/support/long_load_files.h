// A CSI data folder for the long loads of a start: three items, the one in the middle a file
// whose ten years of days are told over and over, between two short files.
#pragma once

#include "core/datetime.h"
#include "vendor_files.h"

#include <string>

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

} // namespace varnak::test
