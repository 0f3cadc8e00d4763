// The vendor files of every reader family that dates its records, written from a list of
// moments, for the tests of damaged and rewritten files: bar k closes at CloseOf(k), with its
// high and low half a unit either side.
#pragma once

#include "date_order_cases.h"
#include "reader_common.h"
#include "reader_fixture.h"
#include "vendor_files.h"

#include <cmath>
#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace readers_test
{

using namespace varnak::vendorfiles;

// Days from `origin` (its own day counted as 1) to the date.
inline int DayNumber(int y, int m, int d, int oy)
{
    return int(varnak::readers::DaysFromCivil(y, m, d) - varnak::readers::DaysFromCivil(oy, 1, 1)) +
           1;
}

inline DtaBar Csi(int32_t date, uint32_t low, uint32_t high, uint32_t close)
{
    DtaBar b;
    b.date = date;
    b.open = close;
    b.high = high;
    b.low = low;
    b.close = close;
    return b;
}

inline std::string CsiMaster()
{
    QmasterEntry e;
    e.vendor = "0101";
    e.name = "Crude Oil";
    e.month = "02";
    e.year = "27";
    e.code = " 2";
    e.symbol = "CL";
    return QmasterRecord(e);
}

inline std::string Symf(int32_t stored, float low, float high, float close)
{
    return SymfRecord(stored, close, high, low, close, 10);
}

inline std::string Ndx(float date, float low, float high, float close)
{
    return NdxRecord({date, high, low, close, 10, close});
}

inline std::string Dat(float date, float low, float high, float close)
{
    return DatRecord({date, close, high, low, close, 10, 20}, 28);
}

inline std::string Kr(int16_t day, float low, float high, float close)
{
    return KrRecord(day, close, high, low, close, 10, 20);
}

// A reader family writing its vendor folder from a list of moments: bar k closes at CloseOf(k),
// with its high and low half a unit either side.
struct OrderReader {
    const char *reader;
    bool intraday;  // whether its files can hold intraday bars
    bool readsBack; // whether it takes a file whose dates fall throughout in rising order
    // Writes the folder and returns the path of the data file the message names.
    std::function<std::string(const TempFolder &data, const TempFolder &program,
                              const std::vector<Moment> &moments, bool intraday)>
        make;
    std::function<void(Reader &, bool intraday)> setUp = nullptr;
};

// The closes of the files written next start this many bars further on, so that a file written
// with another shift holds another history: no bar of it is the other file's bar at its place.
inline std::size_t g_closeShift = 0;

// Below 600.5, so that the high stays inside the 16-bit prices of the CSI files in hundredths
// however long the file: the dates tell the bars apart.
inline float CloseOf(std::size_t k)
{
    return float((k + g_closeShift) % 600 + 1);
}

// CSI prices in hundredths (code 2).
inline uint32_t Hundredths(float price)
{
    return uint32_t(std::lround(price * 100.0f));
}

inline std::string MasterDats(const TempFolder &d, const std::vector<Moment> &moments,
                              bool exportForm)
{
    MasterEntry e;
    e.fileNumber = 1;
    e.name = "CRUDE OIL";
    if (exportForm) {
        e.symbol = "CL";
    }
    WriteFile(d / "MASTER", MasterFile({e}));
    std::string file = exportForm ? std::string(28, '\x01') : std::string(28, '\0');
    for (std::size_t k = 0; k < moments.size(); ++k) {
        const float c = CloseOf(k);
        file += Dat(float(moments[k].date - 19000000), c - 0.5f, c + 0.5f, c);
    }
    WriteFile(d / "F1.DAT", file);
    return d / "F1.DAT";
}

// AIQ files carry no dates (a bar's date follows from its place in the file), so their dates
// cannot go back: rddta has no case here.
inline const OrderReader kOrderReaders[] = {
    {"rdqmast", false, false,
     [](const TempFolder &d, const TempFolder &, const std::vector<Moment> &moments, bool) {
         WriteFile(d / "QMASTER", CsiMaster());
         std::string file = DtaHeader(false);
         for (std::size_t k = 0; k < moments.size(); ++k) {
             const float c = CloseOf(k);
             file += DtaRecord(
                 Csi(moments[k].date, Hundredths(c - 0.5f), Hundredths(c + 0.5f), Hundredths(c)),
                 false);
         }
         WriteFile(d / "F001.DTA", file);
         return d / "F001.DTA";
     }},
    {"rdqmast", false, false,
     [](const TempFolder &d, const TempFolder &, const std::vector<Moment> &moments, bool) {
         WriteFile(d / "QMASTER", CsiMaster());
         std::string file = Dt2Header();
         for (std::size_t k = 0; k < moments.size(); ++k) {
             Dt2Bar b;
             b.date = moments[k].date;
             b.close = b.open = int32_t(Hundredths(CloseOf(k)));
             b.high = b.close + 50;
             b.low = b.close - 50;
             file += Dt2Record(b);
         }
         WriteFile(d / "F001.DT2", file);
         return d / "F001.DT2";
     }},
    {"rdmaster", false, false,
     [](const TempFolder &d, const TempFolder &, const std::vector<Moment> &moments, bool) {
         return MasterDats(d, moments, false);
     }},
    {"rdmsexp", false, false,
     [](const TempFolder &d, const TempFolder &, const std::vector<Moment> &moments, bool) {
         return MasterDats(d, moments, true);
     }},
    {"rdflink", false, false,
     [](const TempFolder &d, const TempFolder &p, const std::vector<Moment> &moments, bool) {
         WriteFile(p / "FS.INX", "CL  Crude Oil\r\n");
         std::filesystem::create_directories(d.Path() / "FSDATA");
         std::string file = FsPriceHeader(FsHeader{});
         for (std::size_t k = 0; k < moments.size(); ++k) {
             const uint32_t c = Hundredths(CloseOf(k));
             file += FsRecord(FsDay(moments[k].date), c, c + 50, c - 50, c, false);
         }
         WriteFile(d / "FSDATA/CLH7.DCH", file);
         return d / "FSDATA/CLH7.DCH";
     }},
    {"rdplain", true, true,
     [](const TempFolder &d, const TempFolder &, const std::vector<Moment> &moments,
        bool intraday) {
         AsciiLayout layout;
         layout.dateFormat = 5; // yyyymmdd
         layout.time = intraday;
         std::string file = "Date,Open,High,Low,Close\r\n";
         for (std::size_t k = 0; k < moments.size(); ++k) {
             AsciiBar b;
             b.date = moments[k].date;
             b.time = moments[k].time;
             b.open = b.close = CloseOf(k);
             b.high = b.close + 0.5;
             b.low = b.close - 0.5;
             file += AsciiLine(layout, b);
         }
         WriteFile(d / "CL.TXT", file);
         return d / "CL.TXT";
     },
     [](Reader &r, bool intraday) {
         reinterpret_cast<ASCIIparamsProc>(dlsym(r.handle, "ASCIIparams"))(5, 2, 3, 0,
                                                                           intraday ? 1 : 0, 0);
     }},
    {"rdkrlst", false, false,
     [](const TempFolder &d, const TempFolder &p, const std::vector<Moment> &moments, bool) {
         WriteFile(p / "KRMASTER.LST", KrMasterLine("CL", "Crude Oil", 2) + "\r\n");
         std::string file;
         for (std::size_t k = 0; k < moments.size(); ++k) {
             const int32_t date = moments[k].date;
             const int day = DayNumber(date / 10000, date / 100 % 100, date % 100, 1983);
             const float c = CloseOf(k);
             file += Kr(int16_t(day), c - 0.5f, c + 0.5f, c);
         }
         WriteFile(d / "CLH2027.PRO", file);
         return d / "CLH2027.PRO";
     }},
    {"rdndx", false, false,
     [](const TempFolder &d, const TempFolder &, const std::vector<Moment> &moments, bool) {
         std::string file = NdxHeader("CRUDE OIL", 'n', 6);
         for (std::size_t k = 0; k < moments.size(); ++k) {
             const float c = CloseOf(k);
             file += Ndx(float(moments[k].date - 19000000), c - 0.5f, c + 0.5f, c);
         }
         WriteFile(d / "CL.NDX", file);
         return d / "CL.NDX";
     }},
    {"rdsymf", true, false,
     [](const TempFolder &d, const TempFolder &, const std::vector<Moment> &moments,
        bool intraday) {
         std::string file;
         for (std::size_t k = 0; k < moments.size(); ++k) {
             const int32_t date = moments[k].date, time = moments[k].time;
             // Intraday files hold seconds since 1970 (UTC), daily ones the date less 19000000.
             const int64_t seconds =
                 varnak::readers::DaysFromCivil(date / 10000, date / 100 % 100, date % 100) *
                     86400 +
                 (time / 100) * 3600 + (time % 100) * 60;
             file += Symf(intraday ? int32_t(seconds) : date - 19000000, CloseOf(k) - 0.5f,
                          CloseOf(k) + 0.5f, CloseOf(k));
         }
         const std::string name = intraday ? "CL.5" : "CL.D";
         WriteFile(d / name, file);
         return d / name;
     }},
};

} // namespace readers_test
