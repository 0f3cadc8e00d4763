#pragma once
// The TC2000 automation server ("TC2000Dev.cTC2000"): chart lists, the symbols of a chart list
// in one of the server's sort orders, company names, exchanges and daily prices. The readers of
// the two TC2000 data types call it by the method names below, handing over transfer arrays the
// server fills.
//
// The local implementation stands in for the vendor's server. Its registration comes from the
// file "TC2000Dev.ini" in the vendor-settings folder, section [Server]:
//   Registered  non-zero: the server can be created (no file or 0: it is not registered)
//   Folder      the folder of its data files (relative: to the program folder); default the
//               folder "TC2000Dev" of the vendor-settings folder
//   Fail        the name of a method ("GetPrices", "GetAllChartLists", ...) that fails
// The data folder holds, each file matched without regard to case, lines ended by CR LF or LF:
//   ChartLists.txt  one chart list a line, in server order: its name, '=' and its symbols
//                   separated by commas ("Tech stocks=AAPL,MSFT"); the last '=' splits
//   Symbols.txt     one symbol a line: id,symbol,exchange code (0 none, 1 NYSE, 2 AMEX,
//                   3 OTC),company name (the rest of the line)
//   Sorts.txt       the sort names, one a line (no file: "Symbol" and "Name"); a chart list
//                   asked for in the order of "Symbol" comes sorted by symbol, of "Name" by
//                   company name, any other in its own order
//   <SYMBOL>.day    the daily prices of a symbol, oldest first: yyyymmdd,open,high,low,close,
//                   volume; a line of another form is handed out as a damaged record (date 0,
//                   no prices), blank lines are passed over; a last line without the line
//                   end of the lines before it is read, and said to be possibly cut
// Texts are Windows-1252; the server hands them out as wide strings.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr const char *kTc2000ProgId = "TC2000Dev.cTC2000";

// A one-dimensional automation array handed to the server by reference. The caller creates it
// with lower bound 0 and a fixed element count, its capacity; the server fills it and sets its
// bounds, never beyond that capacity: what does not fit is left out, and Overflowed says so.
template <class T> class TransferArray
{
  public:
    explicit TransferArray(int32_t count)
        : capacity_(count > 0 ? count : 0), elements_(std::size_t(capacity_))
    {
    }
    int32_t LowerBound() const { return lower_; }
    int32_t UpperBound() const { return lower_ + int32_t(elements_.size()) - 1; }
    // Upper bound - lower bound + 1.
    int32_t Count() const { return int32_t(elements_.size()); }
    int32_t Capacity() const { return capacity_; }
    // The element at position k; null outside the bounds.
    const T *At(int32_t k) const
    {
        if (k < lower_ || k > UpperBound())
            return nullptr;
        return &elements_[std::size_t(k - lower_)];
    }

    // The server's side: the values go to positions 1 to n, n at most the capacity; `more`
    // says that the server left out values of its own accord.
    void Fill(std::vector<T> values, bool more = false)
    {
        overflowed_ = more || values.size() > std::size_t(capacity_);
        if (overflowed_)
            values.resize(std::size_t(capacity_));
        elements_ = std::move(values);
        lower_ = 1;
    }
    bool Overflowed() const { return overflowed_; }

  private:
    int32_t capacity_;
    int32_t lower_ = 0;
    std::vector<T> elements_;
    bool overflowed_ = false;
};

using WideString = std::u16string;

class ITc2000Server
{
  public:
    virtual ~ITc2000Server() = default;
    virtual int32_t GetLastUpdateID() = 0;
    virtual int32_t GetVersion() = 0;
    virtual int32_t GetRevision() = 0;
    virtual void GetAllChartLists(TransferArray<WideString> &names,
                                  TransferArray<int32_t> &ids) = 0;
    virtual void GetAllChartListSorts(TransferArray<WideString> &sortNames) = 0;
    // chartList counts from 1; sortIndex is a position of the sort names (0: the list's order).
    virtual void GetSortedSymbolsForChartList(int32_t chartList, int32_t sortIndex,
                                              TransferArray<WideString> &symbols,
                                              TransferArray<int32_t> &ids) = 0;
    virtual WideString CompanyName(int32_t symbolId) = 0;
    virtual int32_t Exchange(int32_t symbolId) = 0;
    // Newest bar at position 1; at most `capacity` bars.
    virtual void GetPrices(int32_t symbolId, TransferArray<float> &open, TransferArray<float> &high,
                           TransferArray<float> &low, TransferArray<float> &close,
                           TransferArray<int32_t> &volume, TransferArray<int32_t> &date,
                           int32_t capacity) = 0;
    // Whether the prices of the last GetPrices came from a file whose last line lacks the line
    // end that the lines before it have: its last bar may have been cut. No method of the
    // automation object: a server that cannot tell says no.
    virtual bool LastPricesUnended() { return false; }
    // Whether the file of the last GetPrices kept changing while it was read: its prices are
    // the lines read before the change. No method of the automation object either.
    virtual bool LastPricesRewritten() { return false; }
};

// Creates the automation object; throws Exception when the server is not registered.
std::unique_ptr<ITc2000Server> CreateTc2000Server();

// Replaces how the object is created (an empty function goes back to the local server).
using Tc2000ServerFactory = std::function<std::unique_ptr<ITc2000Server>()>;
void SetTc2000ServerFactory(Tc2000ServerFactory factory);

// Wide strings and the program's Windows-1252 texts (characters outside it become '?').
std::string FromWideString(const WideString &text);
WideString ToWideString(const std::string &text);
