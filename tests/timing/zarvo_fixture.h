// Shared helpers of the ZarvoDll tests: the real library loaded with dlopen, a temporary rotation
// folder, table fixtures written by the same encoder the build uses, and requests made in the
// host's calling order.
#pragma once

#include "calendar.h"
#include "fields.h"
#include "tables.h"
#include "zarvo_api.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarvotest
{

namespace fs = std::filesystem;

// TDateTime of a calendar date, from the standard library's calendar (independent of the
// library's own arithmetic).
inline double Tdt(int yyyymmdd)
{
    using namespace std::chrono;
    // The packed date is split by division: 19821231 gives year 1982, month 12 and day 31. Nothing
    // checks that the parts form a real date, so callers must pass valid ones.
    const year_month_day ymd{year{yyyymmdd / 10000}, month{unsigned(yyyymmdd / 100 % 100)},
                             day{unsigned(yyyymmdd % 100)}};
    // Day 0 is 30 December 1899, so 19000101 comes out as 2.0. The result is always a whole
    // number, with no time of day.
    return double((sys_days{ymd} - sys_days{1899y / December / 30}).count());
}

// Inverse of Tdt for whole days. The cast drops the fraction, so 2.75 still gives 19000101.
inline int DateOf(double tdt)
{
    using namespace std::chrono;
    const year_month_day ymd{sys_days{1899y / December / 30} + days{static_cast<int>(tdt)}};
    return int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
}

// Day offset of a date from a base date.
inline int Offset(int base, int date)
{
    return int(Tdt(date) - Tdt(base));
}

// Each base is a 31 December, so offset 1 is 1 January of the next year: Offset(kImtBase,
// 19830101) is 1.
constexpr int kImtBase = 19821231;
constexpr int kMdmBase = 19731231;
constexpr int kLngBase = 19781231;

struct Library {
    void *handle = nullptr;
    ZarvoTPSFn tps = nullptr;
    ZLoopFn loop = nullptr;
    PutIvFn putIv = nullptr;
    GetIvFn getIv = nullptr;

    // Loaded once for the whole test program and never unloaded.
    static Library &Get()
    {
        // The static's initialiser runs on the first call only, and later calls return the same
        // object. If dlopen fails, every pointer stays null and SetUp fails the test before
        // anything is called through them.
        static Library lib = [] {
            Library l;
            // RTLD_NOW resolves undefined functions at load time, so a missing one fails here and
            // not in the middle of a test.
            l.handle = dlopen(VARNAK_BIN_DIR "/ZarvoDll.so", RTLD_NOW | RTLD_LOCAL);
            if (l.handle) {
                l.tps = reinterpret_cast<ZarvoTPSFn>(dlsym(l.handle, "ZarvoTPS"));
                l.loop = reinterpret_cast<ZLoopFn>(dlsym(l.handle, "ZLoop"));
                l.putIv = reinterpret_cast<PutIvFn>(dlsym(l.handle, "put_iv"));
                l.getIv = reinterpret_cast<GetIvFn>(dlsym(l.handle, "get_iv"));
            }
            return l;
        }();
        return lib;
    }
};

// A file that can't be opened reads as an empty string, the same as an empty file.
inline std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path &path, const std::string &bytes)
{
    // Truncation lets a test replace a fixture with a shorter one and leave no old bytes behind.
    // The stream closes on return, so the library can read the file straight away.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

struct DayRow {
    int date; // yyyymmdd, or an offset when below 100000
    int phase;
    int run;
};

using Rows = std::vector<std::vector<std::string>>;
using Marks = std::vector<std::pair<int, int>>;

template <typename Point> struct Result {
    // Return value of ZarvoTPS. ZLoop runs only when this is at least 1; otherwise count stays 0.
    int status = 0;
    int count = 0;
    std::vector<Point> array; // ZARVO_POINT_RECORDS records plus one guard record

    const Point &operator[](int i) const { return array[i]; }
    int rowCount() const
    {
        PointArrayHeader h;
        // The header overlays the start of the point array. Copying it out avoids reading Point
        // storage through an unrelated type.
        std::memcpy(&h, array.data(), sizeof h);
        return h.RowCount;
    }
    int termAR() const
    {
        PointArrayHeader h;
        std::memcpy(&h, array.data(), sizeof h);
        return h.TermAR;
    }
    std::vector<int> dates() const
    {
        std::vector<int> out;
        // Record 0 holds the header, so points start at 1. A count of 3 yields records 1 and 2,
        // and a count of 0 or 1 yields an empty list.
        for (int i = 1; i < count; ++i)
            out.push_back(DateOf(array[i].Date));
        return out;
    }
    std::vector<int> signs() const
    {
        std::vector<int> out;
        for (int i = 1; i < count; ++i)
            out.push_back(array[i].Sign);
        return out;
    }
};

// Texts the library handed to the report callback, and to the host's message box.
inline std::vector<std::string> &Reports()
{
    static std::vector<std::string> texts;
    return texts;
}
inline std::vector<std::string> &Boxes()
{
    static std::vector<std::string> texts;
    return texts;
}

class ZarvoTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Library &lib = Library::Get();
        // A failed assertion here skips the test body, but TearDown still runs, possibly with dir
        // still empty.
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        ASSERT_TRUE(lib.tps && lib.loop && lib.putIv && lib.getIv);
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/zarvo-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // File names are appended directly to this string, so it needs the trailing slash.
        folder = dir.string() + "/";
        Reports().clear();
        Boxes().clear();
    }
    void TearDown() override
    {
        std::error_code ec;
        // Gives the owner access again in case a test took it away, since remove_all couldn't
        // empty the folder otherwise. The error_code overloads keep a failed cleanup from
        // throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // Static so that it converts to the plain function pointer ZarvoTPS takes. With no fixture
    // object at hand, the texts go into the shared Reports list, which SetUp clears.
    static int Report(const char *text)
    {
        Reports().push_back(text);
        return 1;
    }

    static int BaseOf(int term)
    {
        return term == zarvo::kImt ? kImtBase : term == zarvo::kMdm ? kMdmBase : kLngBase;
    }

    void Day(int term, const std::vector<DayRow> &rows, int fileNo = 0, bool endEntry = true,
             int stampDate = 20261211, const std::string &name = "")
    {
        std::vector<zarvo::DayEntry> entries;
        for (const DayRow &r : rows) {
            // For kImt, 19830102 becomes offset 2, while a value such as 2 is written unchanged.
            // The raw form lets a test use offsets without a calendar date.
            int offset = r.date >= 100000 ? Offset(BaseOf(term), r.date) : r.date;
            entries.push_back({offset, r.phase, r.run});
        }
        WriteAll(folder + (name.empty() ? zarvo::DayTableName(term, fileNo) : name),
                 zarvo::DayTableBytes(1, zarvo::StampNumberOfDate(stampDate), entries, endEntry));
    }

    // Rows are taken by value, so the added end row doesn't reach the caller's table. With end
    // false, ar and variant have no effect.
    void Term(int term, int fileNo, Rows rows, int ar = 12, int variant = 1, bool end = true)
    {
        if (end)
            rows.push_back(zarvo::EndRow(ar, variant));
        std::string bytes, error;
        // On an encoder error this leaves only the helper: no file is written, the test is marked
        // failed, and its body continues.
        ASSERT_TRUE(zarvo::TermTableBytes(term, rows, bytes, error)) << error;
        WriteAll(folder + zarvo::TermTableName(term, fileNo), bytes);
    }

    template <typename Point>
    Result<Point> Request(const char *term, int fileNo, const char *code, double horizon,
                          bool inverted = false, bool withReport = true)
    {
        Library &lib = Library::Get();
        Result<Point> r;
        r.array.assign(ZARVO_POINT_RECORDS + 1, Point{});
        // The fill pattern makes records the library didn't write, including the guard record at
        // the end, recognisable to a test.
        std::memset(r.array.data(), 0x5A, r.array.size() * sizeof(Point));
        // The horizon travels in the first eight bytes of the array, so it must be stored after
        // the fill and before the call.
        std::memcpy(r.array.data(), &horizon, sizeof horizon);
        r.status = lib.tps(term, r.array.data(), fileNo, code, inverted ? 1 : 0, folder.c_str(),
                           withReport ? &ZarvoTest::Report : nullptr);
        // ZLoop works on the same array that ZarvoTPS was given, so the order of the two calls
        // matters.
        if (r.status >= 1)
            r.count = lib.loop(r.array.data());
        return r;
    }

    Result<ImtPoint> Imt(int fileNo = 1, const char *code = "1", double horizon = 60000,
                         bool inverted = false)
    {
        return Request<ImtPoint>("IMT", fileNo, code, horizon, inverted);
    }
    Result<MdmPoint> Mdm(int fileNo = 1, const char *code = "1", double horizon = 60000)
    {
        return Request<MdmPoint>("MDM", fileNo, code, horizon);
    }
    Result<LngPoint> Lng(int fileNo = 1, const char *code = "1", double horizon = 60000)
    {
        return Request<LngPoint>("LNG", fileNo, code, horizon);
    }

    // Here dir is the direction argument and hides the fixture's folder path of the same name.
    bool PutIv(int term, int dir, int date, int fileNo = 1, const char *code = "1")
    {
        return Library::Get().putIv(term, dir, 0, Tdt(date), fileNo, code);
    }

    // The marks of a DX file as (yyyymmdd, sign); the end mark shows as 21991231.
    std::vector<std::pair<int, int>> DxMarks(const std::string &name)
    {
        std::string bytes = ReadAll(folder + name);
        std::vector<std::pair<int, int>> out;
        // Marks are read in 12-byte steps and an incomplete tail is ignored: 30 bytes give two
        // marks. A missing file gives none.
        for (std::size_t p = 0; p + 12 <= bytes.size(); p += 12) {
            InversionMark m;
            std::memcpy(&m, bytes.data() + p, sizeof m);
            out.push_back({DateOf(m.Date), m.Sign});
        }
        return out;
    }

    fs::path dir;
    std::string folder;
};

} // namespace zarvotest
