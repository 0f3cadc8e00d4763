// Loads a reader plug-in from the program folder with dlopen and binds its exports by name, as
// the host does; collects what the reader reports; makes temporary vendor folders.
#pragma once

#include "varnak_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace readers_test
{

inline std::vector<std::string> &Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

extern "C" inline int CollectReport(const char *text)
{
    Messages().push_back(text);
    return 1;
}

struct Reader {
    void *handle = nullptr;
    ReadMasterProc ReadMaster = nullptr;
    GetMenuLineProc GetMenuLine = nullptr;
    GetItemTextProc GetName = nullptr, GetSymbol = nullptr, GetSymbolA = nullptr,
                    GetKWSymbolA = nullptr, GetContractMon = nullptr, GetFormat = nullptr,
                    GetFileName = nullptr;
    OpenCommProc OpenComm = nullptr;
    ReadCommProc ReadComm = nullptr;
    CloseCommProc CloseComm = nullptr;
    RconvProc Rconv = nullptr;
    DconvProc Dconv = nullptr;

    explicit Reader(const std::string &name)
    {
        const std::string path = std::string(VARNAK_BIN_DIR) + "/" + name + ".so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        Bind(ReadMaster, "ReadMaster");
        Bind(GetMenuLine, "GetMenuLine");
        Bind(GetName, "GetName");
        Bind(GetSymbol, "GetSymbol");
        Bind(GetSymbolA, "GetSymbolA");
        Bind(GetContractMon, "GetContractMon");
        Bind(GetFormat, "GetFormat");
        // Optional exports: not every reader has them.
        GetKWSymbolA = reinterpret_cast<GetItemTextProc>(dlsym(handle, "GetKWSymbolA"));
        GetFileName = reinterpret_cast<GetItemTextProc>(dlsym(handle, "GetFileName"));
        Bind(OpenComm, "OpenComm");
        Bind(ReadComm, "ReadComm");
        Bind(CloseComm, "CloseComm");
        Bind(Rconv, "Rconv");
        Bind(Dconv, "Dconv");
    }
    ~Reader()
    {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    template <class F> void Bind(F &slot, const char *name)
    {
        slot = reinterpret_cast<F>(dlsym(handle, name));
        if (slot == nullptr) {
            ADD_FAILURE() << "missing export " << name;
        }
    }

    // The host's listing: the count, then per item its name, symbol, format letter and contract
    // month, each copied before the next call. One text per item, fields joined by '|'.
    std::vector<std::string> List(const std::string &folder)
    {
        std::vector<std::string> lines;
        const int count = ReadMaster(folder.c_str(), CollectReport);
        for (int n = 0; n < count; ++n) {
            std::string line = GetName(n);
            line += "|";
            line += GetSymbolA(n);
            line += "|";
            line += GetFormat(n);
            line += "|";
            line += GetContractMon(n);
            lines.push_back(line);
        }
        return lines;
    }

    // OpenComm, then ReadComm while it gives bars, then CloseComm. `menuFlag` >= 0 calls
    // GetMenuLine(menuFlag) after the opening, as the host does for the CSI reader.
    std::vector<ReaderBar> ReadBars(const std::string &folder, int item, int menuFlag = -1,
                                    bool *opened = nullptr)
    {
        std::vector<ReaderBar> bars;
        const bool ok = OpenComm(folder.c_str(), item) == 1;
        if (opened != nullptr) {
            *opened = ok;
        }
        if (!ok) {
            return bars;
        }
        if (menuFlag >= 0) {
            GetMenuLine(menuFlag);
        }
        ReaderBar bar;
        // Poison the record so that a field the reader leaves unset shows up.
        std::memset(&bar, 0xA5, sizeof bar);
        while (ReadComm(&bar) == 1) {
            bars.push_back(bar);
            std::memset(&bar, 0xA5, sizeof bar);
        }
        CloseComm();
        return bars;
    }
};

// Price texts a reader's number parsing must take exactly: `count` prices on hundredths,
// ten-thousandths and more decimals, as vendor files carry, then digits of every size up to
// 2^bits with none to `mostDecimals` decimals.
inline void AddPriceForms(std::vector<std::string> &prices, int bits, int mostDecimals)
{
    for (int k = 0; k < 3000; ++k)
        prices.push_back(std::to_string(k * 7919 % 200000 / 100) + "." +
                         std::to_string(10 + k % 90) + std::string(std::size_t(k % 9), '0') +
                         std::to_string(k % 10));
    uint64_t state = 12345;
    for (int k = 0; k < 20000; ++k) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const uint32_t digits =
            uint32_t(state >> (64 - bits)) % ((uint32_t(1) << bits) + 1) >> (k % bits);
        const int decimals = k % (mostDecimals + 1);
        std::string text = std::to_string(digits);
        if (decimals > 0) {
            const int zeros = std::max(0, decimals + 1 - int(text.size()));
            text.insert(0, std::string(std::size_t(zeros), '0'));
            text.insert(text.size() - std::size_t(decimals), ".");
        }
        prices.push_back(text);
    }
}

inline ReaderBar Bar(int32_t date, float open, float high, float low, float close, int32_t volume,
                     int32_t openInterest)
{
    ReaderBar bar;
    std::memset(&bar, 0, sizeof bar);
    bar.year = date / 10000;
    bar.month = date / 100 % 100;
    bar.day = date % 100;
    bar.date = date;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = volume;
    bar.openInterest = openInterest;
    return bar;
}

// The reader's one message for an opening whose file ends inside a record.
inline std::string EndsInsideARecord(const std::string &path)
{
    return "Damaged data: the file ends inside a record; its last bytes were left out\n" + path;
}

// Compares all 44 bytes and shows the fields when they differ.
inline void ExpectBars(const std::vector<ReaderBar> &actual, const std::vector<ReaderBar> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        const ReaderBar &a = actual[k], &e = expected[k];
        EXPECT_EQ(std::memcmp(&a, &e, sizeof(ReaderBar)), 0)
            << "bar " << k << ": got " << a.year << "-" << a.month << "-" << a.day << " " << a.date
            << " t" << a.time << " " << a.open << " " << a.high << " " << a.low << " " << a.close
            << " v" << a.volume << " oi" << a.openInterest << "; want " << e.date << " " << e.open
            << " " << e.high << " " << e.low << " " << e.close << " v" << e.volume << " oi"
            << e.openInterest;
    }
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder
{
  public:
    TempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnak-rd-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return (path_ / name).string(); }
    std::string Str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

} // namespace readers_test
