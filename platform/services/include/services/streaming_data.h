#pragma once
// The streaming-data service of the live data type: a data manager that runs beside the program
// and the client library through which the program talks to it over three connections
// (realtime bars, daily history, and the data manager's own live values).
//
// Both are ours and run inside the program: the data manager replays history and live values
// from files in its folder, and the client hands them over through the calls below, each
// connection notifying its window with a message of its own. It lives in-process rather than
// behind a loopback socket so that nothing outside the program can reach it or pose as it, and
// so that every exchange runs on the GUI thread's event loop in a fixed order that tests and
// benchmarks can drive tick by tick.
//
// The data manager's folder holds:
//   datamanager.ini  [DataManager] TickInterval (milliseconds between live values, default
//                    1000, 0: only ReplayTicks sends them), Build (the client build reported at
//                    initialisation, default 117), ShiftToToday (non-zero: the history is served
//                    as if its last day were today, up to the present minute, so that new bars
//                    appear as the clock passes them); the manager does not start without it
//   <SYMBOL>.bars    the history: lines "yyyymmdd,hhmm,open,high,low,close,volume" in time
//                    order (hhmm 0 for daily lines), in the machine's standard time (its zone
//                    without the summer hour); intraday requests get the last days of the
//                    file in bars of the interval asked for, daily, weekly and monthly requests
//                    the file's days
//   <SYMBOL>.ticks   the live values replayed once the symbol is registered: one price a line
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace streaming
{

// Results of the calls.
constexpr int kOk = 0;
constexpr int kFailed = -1;
constexpr int kBufferTooSmall = -4;
constexpr int kNoMessage = -109;
constexpr int kNotRunning = 2; // no data manager to connect to
constexpr int kBadHandle = 6;

// Connection types.
constexpr int kLocalConnection = 1;
constexpr int kRealtimeConnection = 2;
constexpr int kHistoryConnection = 4;

// Message kinds and their data layouts (little-endian int32, IEEE doubles).
constexpr int kStatusMessage = 0;
constexpr int kBarBlock = 7;      // symbol at 4, final flag at 312, count at 316, records at 328
constexpr int kHistoryBlock = 38; // count at 4, symbol at 8, final flag at 164, records at 172
constexpr int kLiveTrade = 19;    // symbol in the text; price at 8, code at 84, flags at 100
constexpr int kLiveQuote = 21;    // price at 16, code at 69, flags at 84
constexpr int kLiveSummary = 23;  // price at 8, code at 84
constexpr int kManagerText = 29;  // text at 56
constexpr int kBarRecordSize = 56;
constexpr int kHistoryRecordSize = 96;
constexpr int kBarRecordsAt = 328;
constexpr int kHistoryRecordsAt = 172;

// The data manager's window title, by which the client knows that it runs.
constexpr const char *kDataManagerTitle = "eSignal Data Manager";

// How a connection tells its window that messages wait: the message number is the one given
// when the connection was opened.
using Notify = std::function<void(unsigned message)>;

class IStreamingClient
{
  public:
    virtual ~IStreamingClient() = default;
    // 0 initialised; the library record's uint16 at offset 128 gets the build number.
    virtual int DbcInitializeEx(int version, const void *appRecord, void *libraryRecord) = 0;
    virtual int DbcOpenConnection(const char *host, const char *user, const char *password,
                                  int type, int32_t *handle, int reserved, Notify notify,
                                  unsigned message, int flags) = 0;
    // 0 and the message; kBufferTooSmall with *dataSize the size needed; kNoMessage.
    virtual int DbcGetMessageEx(int32_t handle, int32_t *kind, int32_t *code, char *text,
                                int32_t *textSize, void *data, int32_t *dataSize) = 0;
    virtual int DbcAddDMSymbol(int32_t handle, const char *text, int flag) = 0;
    virtual int DbcDeleteDMSymbol(int32_t handle, const char *symbol) = 0;
    virtual int DbcRequestBarData(int32_t handle, const char *symbol, int32_t from, int32_t to,
                                  int interval, const char *options, int tag) = 0;
    virtual int DbcRequestHistDataEx(int32_t handle, const char *symbol, int32_t startDate,
                                     int32_t endDate, int period, int count, const char *options,
                                     int tag) = 0;
    virtual void DbcCloseConnection(int32_t handle) = 0;
    virtual int DbcCleanup() = 0;
};

// Loads the client library of the data manager's folder (the folder text followed directly by
// the library's name); null when it cannot be loaded (the folder does not exist).
std::unique_ptr<IStreamingClient> LoadStreamingClient(const std::string &startPath);
// Replaces how the client is loaded (an empty function goes back to the local one).
using StreamingClientLoader = std::function<std::unique_ptr<IStreamingClient>(const std::string &)>;
void SetStreamingClientLoader(StreamingClientLoader loader);

// The local data manager, one per program.
class LocalDataManager
{
  public:
    // Starts the data manager of the folder; false when it holds no data manager
    // ("datamanager.ini") or cannot be read. A running one keeps running.
    static bool Start(const std::string &folder);
    // Whether a window titled kDataManagerTitle exists.
    static bool Running();
    static LocalDataManager *Instance();
    // The data manager goes away: each open connection reports a lost link (a status message
    // with a nonzero code) and then delivers nothing more.
    static void Stop();

    // Sends the next live value of every registered symbol; gives how many were sent.
    int ReplayTicks();
    // Replaces the ticks of a symbol (tests and benchmarks); the replay starts again.
    void SetTicks(const std::string &symbol, std::vector<double> prices);
    // Registered symbols and the live values still to come for one.
    std::vector<std::string> RegisteredSymbols() const;
    size_t TicksLeft(const std::string &symbol) const;
    int Build() const;
    const std::string &Folder() const;

    struct Impl;
    explicit LocalDataManager(std::unique_ptr<Impl> impl);
    ~LocalDataManager();
    Impl &impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// How the data manager sends a price in a live message: an int32 and its one-letter price code
// ("M": hundredths, "O": ten-thousandths).
void EncodeTickPrice(double price, int32_t &v, char &code);

} // namespace streaming
