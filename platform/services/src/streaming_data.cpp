/*
 * Plays both ends of the streaming link in one process. Start installs a single manager that reads
 * its settings and data from a folder; clients open connections on it, each a queue of messages
 * shared by both sides. Requests and ticks become byte blocks that Queue appends and announces at
 * once, and DbcGetMessageEx takes them out. Because the notification runs inside the sending code,
 * handles, flags and tick positions are settled before a message is queued. Connections can be
 * opened only after Start, while messages already queued can still be read after Stop.
 */
#include "services/streaming_data.h"

#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <sstream>

namespace streaming
{
namespace
{

struct Message {
    // The defaults make an empty Message a status message with code 0, which is what a new
    // connection gets as its confirmation.
    int32_t kind = 0;
    int32_t code = 0;
    std::string text;
    std::vector<unsigned char> data;
};

// One open connection: the client reads what the data manager queues on it.
struct Connection {
    int type = 0;
    Notify notify;
    unsigned message = 0;
    std::deque<Message> queue;
    bool lost = false; // the data manager went away: nothing more comes
};
using ConnectionPtr = std::shared_ptr<Connection>;

void Queue(Connection &c, Message m)
{
    // The message goes in before the notification, since the handler may read the queue from
    // within this call.
    c.queue.push_back(std::move(m));
    if (c.notify)
        c.notify(c.message);
}

template <typename T> void Put(std::vector<unsigned char> &data, size_t at, T value)
{
    // The buffer grows to fit and new bytes are zero, so unset gaps between fields read as 0. The
    // copy goes through memcpy because a field need not be aligned: the first double of a history
    // record lies at 172 + 8 = 180.
    if (data.size() < at + sizeof value)
        data.resize(at + sizeof value);
    std::memcpy(data.data() + at, &value, sizeof value);
}

void PutText(std::vector<unsigned char> &data, size_t at, const std::string &text, size_t width)
{
    if (data.size() < at + width)
        data.resize(at + width);
    // Copies at most width - 1 bytes and writes no terminator: the zero after the text comes from
    // the zero-filled buffer, so the field must not have been written before.
    std::memcpy(data.data() + at, text.data(), std::min(text.size(), width - 1));
}

struct FileBar {
    int32_t date = 0, time = 0;
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
};

std::vector<FileBar> ReadBarsFile(const std::string &path)
{
    std::vector<FileBar> bars;
    // Read whole through the layer: a pipe or a device under the name is refused, not waited on.
    std::string content;
    ReadWholeFile(path, content);
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        for (char &ch : line)
            if (ch == ',')
                ch = ' ';
        // With the commas turned into blanks, the stream splits the fields itself. It reads
        // decimal, so 0935 becomes 935, and a trailing CR counts as white space.
        std::istringstream fields(line);
        FileBar b;
        if (fields >> b.date >> b.time >> b.open >> b.high >> b.low >> b.close) {
            // Volume is optional; a line that lacks any earlier field fails the outer test and is
            // dropped.
            if (!(fields >> b.volume))
                b.volume = 0;
            // A damaged line (impossible date or time) is skipped, the others served.
            if (b.date >= 19000101 && b.date <= 99991231 && b.time >= 0 && b.time < 2400)
                bars.push_back(b);
        }
    }
    return bars;
}

std::vector<double> ReadTicksFile(const std::string &path)
{
    std::vector<double> ticks;
    std::string content;
    ReadWholeFile(path, content);
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream field(line);
        double price = 0;
        // A line that does not start with a number is skipped, so one bad line does not end the
        // replay.
        if (field >> price && std::isfinite(price))
            ticks.push_back(price);
    }
    return ticks;
}

// The machine's standard offset in seconds west of UTC, as the client's time conversion takes
// it: the record times are the file's exchange times plus that offset.
long StandardOffset()
{
    tzset();
    // This global of the C library leaves summer time out, which keeps the conversion the same all
    // year.
    return timezone;
}

int64_t SecondsOf(int32_t date, int32_t hhmm)
{
    std::tm t{};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    t.tm_hour = hhmm / 100;
    t.tm_min = hhmm % 100;
    // timegm takes the fields as UTC and the offset then moves them to the real instant: 09:30 in
    // a zone five hours west (18000 seconds) becomes 14:30 UTC.
    return static_cast<int64_t>(timegm(&t)) + StandardOffset();
}

// Daily bars of the file (its intraday lines merged per day), then weekly or monthly.
std::vector<FileBar> Merge(const std::vector<FileBar> &bars,
                           const std::function<int64_t(const FileBar &)> &key)
{
    // Only neighbouring bars with the same key are joined, so the input must be in time order. A
    // joined bar keeps the date, time and open of its first bar, takes the extremes of high and
    // low and the last close, and sums the volumes.
    std::vector<FileBar> out;
    int64_t last = -1;
    for (const FileBar &b : bars) {
        const int64_t k = key(b);
        if (out.empty() || k != last) {
            out.push_back(b);
            last = k;
            continue;
        }
        FileBar &m = out.back();
        m.high = std::max(m.high, b.high);
        m.low = std::min(m.low, b.low);
        m.close = b.close;
        m.volume += b.volume;
    }
    return out;
}

int64_t DaysOf(int32_t date)
{
    // Counts days since 1970-01-01, so 19700102 gives 1. timegm normalises a day past the end of
    // its month, so 20240231 counts as 2 March; DateOf turns the number back into a date.
    std::tm t{};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    return static_cast<int64_t>(timegm(&t)) / 86400;
}

int32_t DateOf(int64_t days)
{
    const std::time_t s = static_cast<std::time_t>(days * 86400);
    std::tm t{};
    gmtime_r(&s, &t);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

int64_t WeekKey(const FileBar &b)
{
    // Days since 1970 of the date, counted in weeks from a Monday.
    std::tm t{};
    t.tm_year = b.date / 10000 - 1900;
    t.tm_mon = b.date / 100 % 100 - 1;
    t.tm_mday = b.date % 100;
    // Adding 3 puts the change of week on Monday: Sunday 1970-01-04 is day 3 and gives 6 / 7 = 0,
    // Monday 1970-01-05 is day 4 and gives 7 / 7 = 1.
    const int64_t days = static_cast<int64_t>(timegm(&t)) / 86400;
    return (days + 3) / 7; // 1970-01-01 was a Thursday
}

} // namespace

struct LocalDataManager::Impl {
    std::string folder;
    int build = 117;
    bool shiftToToday = false;
    // Each connection is also held by the client that opened it, so dropping it here does not
    // destroy a queue the client may still be reading.
    std::map<int32_t, ConnectionPtr> connections;
    int32_t nextHandle = 1;
    // Unregistering leaves the position alone: a symbol registered again goes on with the price
    // after the last one sent.
    struct Feed {
        std::vector<double> ticks;
        size_t next = 0;
        bool registered = false;
    };
    std::map<std::string, Feed> feeds;
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<QTimer> renotify;

    Feed &FeedOf(const std::string &symbol)
    {
        // The tick file is read on the first use of a symbol and the result kept, even when empty;
        // later changes to the file are not seen. References stay valid because a std::map does
        // not move its entries.
        auto it = feeds.find(symbol);
        if (it == feeds.end()) {
            Feed f;
            f.ticks = ReadTicksFile(ResolvePath(folder, symbol + ".ticks"));
            it = feeds.emplace(symbol, std::move(f)).first;
        }
        return it->second;
    }
    ConnectionPtr Find(int32_t handle) const
    {
        auto it = connections.find(handle);
        return it == connections.end() ? nullptr : it->second;
    }
    std::vector<FileBar> History(const std::string &symbol) const
    {
        // A slash would make the symbol a path instead of a file name in the folder, so such a
        // request gets no bars.
        if (symbol.empty() || symbol.find('/') != std::string::npos)
            return {};
        // Unlike the ticks, the history is read anew for each request.
        std::vector<FileBar> bars = ReadBarsFile(ResolvePath(folder, symbol + ".bars"));
        if (shiftToToday && !bars.empty()) {
            // The file's last day becomes today, every day keeping its distance from it. The
            // file's times are the machine's standard time, as its record times are: today is
            // taken on that clock too, not on the zone's wall clock, whose summer hour would
            // serve an hour that has not come yet.
            const int64_t now = ClockSeconds();
            const int64_t today = (now - StandardOffset()) / 86400;
            // If the last day is 20240105 and today is 20240110, the shift is 5 and 20240103
            // becomes 20240108. The last bar stands for the last day only because the file is in
            // time order.
            const int64_t shift = today - DaysOf(bars.back().date);
            for (FileBar &b : bars)
                b.date = DateOf(DaysOf(b.date) + shift);
            // What has not happened yet is not history: it comes as the clock reaches it.
            while (!bars.empty() && SecondsOf(bars.back().date, bars.back().time) > now)
                bars.pop_back();
        }
        return bars;
    }
    void SendTick(const std::string &symbol, double price)
    {
        int32_t v = 0;
        char code = 'M';
        EncodeTickPrice(price, v, code);
        for (auto &[handle, c] : connections) {
            // Live prices go to local connections only; the other two types receive blocks in
            // answer to requests.
            if (c->type != kLocalConnection)
                continue;
            Message m;
            m.kind = kLiveTrade;
            m.text = symbol;
            Put<int32_t>(m.data, 8, v);
            Put<char>(m.data, 84, code);
            Put<unsigned char>(m.data, 100, 2); // a trade, not a correction
            Queue(*c, std::move(m));
        }
    }
};

namespace
{
// Holds the one manager; an empty pointer means that none is running, and that is what Running and
// the client calls test.
std::unique_ptr<LocalDataManager> &Manager()
{
    static std::unique_ptr<LocalDataManager> manager;
    return manager;
}
} // namespace

LocalDataManager::LocalDataManager(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
LocalDataManager::~LocalDataManager() = default;

bool LocalDataManager::Start(const std::string &folder)
{
    // The folder is not compared: a second Start with another folder succeeds and leaves the first
    // manager in place.
    if (Manager())
        return true;
    const std::string ini = ResolvePath(folder, "datamanager.ini");
    if (folder.empty() || !FileExists(ini))
        return false;
    auto impl = std::make_unique<Impl>();
    impl->folder = IncludeTrailingSlash(folder);
    int interval = 1000;
    // Settings are read before the manager is installed, so a failure here leaves none running.
    try {
        TIniFile settings(ini);
        interval = settings.ReadInteger("DataManager", "TickInterval", 1000);
        impl->build = settings.ReadInteger("DataManager", "Build", 117);
        impl->shiftToToday = settings.ReadBool("DataManager", "ShiftToToday", false);
    } catch (...) {
        return false;
    }
    Manager() = std::make_unique<LocalDataManager>(std::move(impl));
    {
        // Messages left waiting (a handler that was not ready for them) are announced again
        // until they are taken, as long as they wait.
        Impl &m = Manager()->impl();
        m.renotify = std::make_unique<QTimer>();
        m.renotify->setInterval(100);
        // The handler captures nothing and looks the manager up when it fires, so it holds no
        // pointer that could outlive Stop.
        QObject::connect(m.renotify.get(), &QTimer::timeout, [] {
            if (!Manager())
                return;
            for (auto &[handle, c] : Manager()->impl().connections)
                if (!c->queue.empty() && c->notify)
                    c->notify(c->message);
        });
        m.renotify->start();
    }
    // With an interval of 0 or less there is no timer, and prices move only when ReplayTicks is
    // called directly.
    if (interval > 0) {
        Impl &m = Manager()->impl();
        m.timer = std::make_unique<QTimer>();
        m.timer->setInterval(interval);
        QObject::connect(m.timer.get(), &QTimer::timeout, [] {
            if (Manager())
                Manager()->ReplayTicks();
        });
        m.timer->start();
    }
    return true;
}

bool LocalDataManager::Running()
{
    return Manager() != nullptr;
}

LocalDataManager *LocalDataManager::Instance()
{
    return Manager().get();
}

void LocalDataManager::Stop()
{
    // The manager is taken out of its slot first. Handlers called below then find none running,
    // and one that closes its connection does not change the map this loop walks.
    std::unique_ptr<LocalDataManager> gone = std::move(Manager());
    if (!gone)
        return;
    // This timer exists only for a positive interval, while Start always creates the other one.
    if (gone->impl().timer)
        gone->impl().timer->stop();
    gone->impl().renotify->stop();
    for (auto &[handle, c] : gone->impl().connections) {
        Message m;
        m.kind = kStatusMessage;
        m.code = 1;
        // Set before the status message is queued, so that a handler that reads on at once gets
        // kFailed after the last message, not kNoMessage.
        c->lost = true;
        Queue(*c, std::move(m));
    }
}

int LocalDataManager::ReplayTicks()
{
    int sent = 0;
    // Due prices are collected before any is sent: a handler may register a symbol during sending,
    // which would change the feeds being walked. Such a symbol gets its first price in the next
    // round.
    std::vector<std::pair<std::string, double>> due;
    for (auto &[symbol, feed] : impl_->feeds)
        if (feed.registered && feed.next < feed.ticks.size())
            due.emplace_back(symbol, feed.ticks[feed.next++]);
    for (const auto &[symbol, price] : due) {
        impl_->SendTick(symbol, price);
        ++sent;
    }
    return sent;
}

void LocalDataManager::SetTicks(const std::string &symbol, std::vector<double> prices)
{
    // For a symbol not seen before this creates the feed, so a later registration finds these
    // prices instead of those of the file. Whether the symbol is registered stays as it was.
    Impl::Feed &f = impl_->FeedOf(symbol);
    f.ticks = std::move(prices);
    f.next = 0;
}

std::vector<std::string> LocalDataManager::RegisteredSymbols() const
{
    std::vector<std::string> out;
    for (const auto &[symbol, feed] : impl_->feeds)
        if (feed.registered)
            out.push_back(symbol);
    return out;
}

size_t LocalDataManager::TicksLeft(const std::string &symbol) const
{
    auto it = impl_->feeds.find(symbol);
    // The subtraction cannot wrap: the position advances only while it is below the size and
    // returns to 0 when the prices are replaced.
    return it == impl_->feeds.end() ? 0 : it->second.ticks.size() - it->second.next;
}

int LocalDataManager::Build() const
{
    return impl_->build;
}

const std::string &LocalDataManager::Folder() const
{
    return impl_->folder;
}

void EncodeTickPrice(double price, int32_t &v, char &code)
{
    // A price in whole cents goes out as hundredths: 12.34 gives 1234 with 'M'. The tolerance
    // absorbs the rounding error of the multiplication, and the limit keeps the value within
    // int32.
    const double cents = std::round(price * 100);
    if (std::fabs(cents - price * 100) < 1e-6 && std::fabs(cents) < 2e9) {
        v = static_cast<int32_t>(cents);
        code = 'M';
        return;
    }
    // Finer prices go out as ten-thousandths: 12.345 gives 123450 with 'O'. Clamping keeps the
    // conversion to int32 defined for very large prices.
    v = static_cast<int32_t>(std::clamp(std::round(price * 10000), -2e9, 2e9));
    code = 'O';
}

namespace
{

// The client library's side of the connections: every call goes to the running data manager.
class LocalStreamingClient : public IStreamingClient
{
  public:
    int DbcInitializeEx(int version, const void *, void *libraryRecord) override
    {
        if (version <= 0 || !libraryRecord)
            return kFailed;
        // Initialising works without a running manager, which then reports the default build.
        uint16_t build = static_cast<uint16_t>(
            LocalDataManager::Running() ? LocalDataManager::Instance()->Build() : 117);
        // The caller's record must have at least 130 bytes, as two are written at offset 128.
        std::memcpy(static_cast<unsigned char *>(libraryRecord) + 128, &build, sizeof build);
        return kOk;
    }
    int DbcOpenConnection(const char *, const char *, const char *, int type, int32_t *handle, int,
                          Notify notify, unsigned message, int) override
    {
        LocalDataManager *manager = LocalDataManager::Instance();
        if (!manager)
            return kNotRunning;
        if (type != kLocalConnection && type != kRealtimeConnection && type != kHistoryConnection)
            return kFailed;
        auto c = std::make_shared<Connection>();
        c->type = type;
        c->notify = std::move(notify);
        c->message = message;
        // Handles count up from 1 and are not reused while this manager runs.
        const int32_t h = manager->impl().nextHandle++;
        manager->impl().connections[h] = c;
        own_[h] = c;
        // The handle must be stored before the confirmation is queued, because the notification
        // may make the window read with it straight away.
        if (handle)
            *handle = h;
        // The link is confirmed at once: the data manager runs beside the program.
        Queue(*c, Message{});
        return kOk;
    }
    int DbcGetMessageEx(int32_t handle, int32_t *kind, int32_t *code, char *text, int32_t *textSize,
                        void *data, int32_t *dataSize) override
    {
        // Looks in the client's own table, not the manager's, so that messages still waiting can
        // be fetched after Stop.
        auto it = own_.find(handle);
        if (it == own_.end() || !kind || !code || !dataSize)
            return kBadHandle;
        Connection &c = *it->second;
        // A lost link shows only once the queue is empty; everything queued before, the closing
        // status message included, is delivered first.
        if (c.queue.empty())
            return c.lost ? kFailed : kNoMessage;
        const Message &m = c.queue.front();
        // The message stays at the front, so the caller can enlarge the buffer and call again. A
        // bar block of two records needs 328 + 2 * 56 = 440 bytes: with 400 the call fails and
        // reports 440. A null buffer is answered the same way.
        if (static_cast<size_t>(std::max(*dataSize, 0)) < m.data.size() || !data) {
            *dataSize = static_cast<int32_t>(m.data.size());
            return kBufferTooSmall;
        }
        *kind = m.kind;
        *code = m.code;
        if (text && textSize && *textSize > 0) {
            const size_t n = std::min(m.text.size(), static_cast<size_t>(*textSize));
            std::memcpy(text, m.text.data(), n);
            text[n] = '\0';
            *textSize = static_cast<int32_t>(n);
        }
        if (!m.data.empty())
            std::memcpy(data, m.data.data(), m.data.size());
        *dataSize = static_cast<int32_t>(m.data.size());
        // Removed last, because m refers to the element in the queue.
        c.queue.pop_front();
        return kOk;
    }
    int DbcAddDMSymbol(int32_t handle, const char *text, int flag) override
    {
        LocalDataManager *manager = LocalDataManager::Instance();
        ConnectionPtr c = manager ? manager->impl().Find(handle) : nullptr;
        if (!c || !text)
            return kNotRunning;
        const std::string t = text;
        // Flag 0 marks the text as a command, any other value as a symbol. Commands without an
        // answer here still return kOk.
        if (flag == 0) {
            // The data manager's settings command: the local connection answers "OK".
            if (c->type == kLocalConnection && t.rfind("101,", 0) == 0) {
                Message m;
                m.kind = kManagerText;
                PutText(m.data, 56, "OK", 8);
                Queue(*c, std::move(m));
            }
            return kOk;
        }
        // Only a local connection registers the symbol; on the other types the call succeeds and
        // changes nothing.
        if (c->type == kLocalConnection)
            manager->impl().FeedOf(t).registered = true;
        return kOk;
    }
    int DbcDeleteDMSymbol(int32_t handle, const char *symbol) override
    {
        LocalDataManager *manager = LocalDataManager::Instance();
        ConnectionPtr c = manager ? manager->impl().Find(handle) : nullptr;
        if (!c || !symbol)
            return kNotRunning;
        // Uses find instead of FeedOf, so that removing an unknown symbol neither creates a feed
        // nor reads a file.
        auto it = manager->impl().feeds.find(symbol);
        if (it != manager->impl().feeds.end())
            it->second.registered = false;
        return kOk;
    }
    int DbcRequestBarData(int32_t handle, const char *symbol, int32_t from, int32_t to,
                          int interval, const char *, int) override
    {
        LocalDataManager *manager = LocalDataManager::Instance();
        ConnectionPtr c = manager ? manager->impl().Find(handle) : nullptr;
        // The interval is a divisor below, so 0 has to be refused here.
        if (!c || c->type != kRealtimeConnection || !symbol || interval <= 0)
            return kNotRunning;
        const std::string s = symbol;
        std::vector<FileBar> bars = manager->impl().History(s);
        // The last days of the file, as many as the request spans.
        const int days = std::max<int>(1, static_cast<int>((int64_t(to) - from + 86399) / 86400));
        // The request's times only set how many days are sent, not which: a span of 86401 seconds
        // rounds up to 2 days, taken from the end of the history. Days without bars are not
        // counted.
        std::vector<int32_t> dates;
        for (const FileBar &b : bars)
            if (dates.empty() || dates.back() != b.date)
                dates.push_back(b.date);
        // With 10 dates and 3 days wanted this is dates[7], the third from the end; with too few
        // dates, 0 lets every bar through.
        const int32_t first = dates.size() > size_t(days) ? dates[dates.size() - days] : 0;
        std::vector<FileBar> chosen;
        for (const FileBar &b : bars)
            if (b.date >= first)
                chosen.push_back(b);
        std::vector<FileBar> merged = Merge(chosen, [interval](const FileBar &b) {
            const int minute = b.time / 100 * 60 + b.time % 100;
            // The key joins the date and the number of the interval within the day: 09:37 is
            // minute 577, which at 5 minutes falls in interval 115. The factor 10000 leaves room
            // for every minute of a day, so keys of different days cannot meet.
            return int64_t(b.date) * 10000 + minute / interval;
        });
        constexpr size_t kBlock = 500;
        size_t at = 0;
        // The body runs at least once, so a symbol without bars still gets an empty block with the
        // final flag and the requester learns that nothing follows. 1200 bars go out as 500, 500
        // and 200, with only the last block flagged.
        do {
            const size_t n = std::min(kBlock, merged.size() - at);
            Message m;
            m.kind = kBarBlock;
            m.data.assign(kBarRecordsAt + n * kBarRecordSize, 0);
            PutText(m.data, 4, s, 20);
            Put<int32_t>(m.data, 312, at + n == merged.size() ? 1 : 0);
            Put<int32_t>(m.data, 316, static_cast<int32_t>(n));
            for (size_t k = 0; k < n; ++k) {
                const FileBar &b = merged[at + k];
                const int minute = b.time / 100 * 60 + b.time % 100;
                // Records carry the start of their interval, not the time of the first bar in it:
                // minute 577 at 5 minutes gives 575, which is passed on as 935.
                const int start = minute / interval * interval;
                const size_t r = kBarRecordsAt + k * kBarRecordSize;
                Put<int32_t>(
                    m.data, r,
                    static_cast<int32_t>(SecondsOf(b.date, start / 60 * 100 + start % 60)));
                Put<double>(m.data, r + 16, b.open);
                Put<double>(m.data, r + 24, b.high);
                Put<double>(m.data, r + 32, b.low);
                Put<double>(m.data, r + 40, b.close);
                Put<int32_t>(m.data, r + 48, static_cast<int32_t>(b.volume));
            }
            // The handler may close the connection during this call; the local shared pointer
            // keeps it alive for the remaining blocks.
            Queue(*c, std::move(m));
            at += n;
        } while (at < merged.size());
        return kOk;
    }
    int DbcRequestHistDataEx(int32_t handle, const char *symbol, int32_t, int32_t, int period, int,
                             const char *, int) override
    {
        LocalDataManager *manager = LocalDataManager::Instance();
        ConnectionPtr c = manager ? manager->impl().Find(handle) : nullptr;
        // Period 0 asks for daily bars, 1 for weekly and 2 for monthly.
        if (!c || c->type != kHistoryConnection || !symbol || period < 0 || period > 2)
            return kNotRunning;
        const std::string s = symbol;
        // The dates and the count of the request are not used: the whole history is sent.
        std::vector<FileBar> bars =
            Merge(manager->impl().History(s), [](const FileBar &b) { return int64_t(b.date); });
        // Weeks and months are built from the daily bars and carry the date of their first day in
        // the file. The monthly key drops the day: 20240105 / 100 = 202401.
        if (period == 1)
            bars = Merge(bars, WeekKey);
        else if (period == 2)
            bars = Merge(bars, [](const FileBar &b) { return int64_t(b.date / 100); });
        constexpr size_t kBlock = 500;
        size_t at = 0;
        // As with the bar blocks, an empty history still produces one final block.
        do {
            const size_t n = std::min(kBlock, bars.size() - at);
            Message m;
            m.kind = kHistoryBlock;
            m.data.assign(kHistoryRecordsAt + n * kHistoryRecordSize, 0);
            Put<int32_t>(m.data, 4, static_cast<int32_t>(n));
            PutText(m.data, 8, s, 20);
            Put<int32_t>(m.data, 164, at + n == bars.size() ? 1 : 0);
            for (size_t k = 0; k < n; ++k) {
                const FileBar &b = bars[at + k];
                const size_t r = kHistoryRecordsAt + k * kHistoryRecordSize;
                Put<int32_t>(m.data, r, b.date);
                Put<double>(m.data, r + 8, b.open);
                Put<double>(m.data, r + 16, b.high);
                Put<double>(m.data, r + 24, b.low);
                Put<double>(m.data, r + 32, b.close);
                Put<double>(m.data, r + 40, b.volume);
                Put<double>(m.data, r + 48, 0.0);
            }
            Queue(*c, std::move(m));
            at += n;
        } while (at < bars.size());
        return kOk;
    }
    void DbcCloseConnection(int32_t handle) override
    {
        // Erasing an unknown handle does nothing, so closing twice or after Stop is harmless.
        own_.erase(handle);
        if (LocalDataManager *manager = LocalDataManager::Instance())
            manager->impl().connections.erase(handle);
    }
    int DbcCleanup() override
    {
        // Only this client's handles are taken from the manager; connections of other clients stay
        // open.
        for (auto &[handle, c] : own_)
            if (LocalDataManager *manager = LocalDataManager::Instance())
                manager->impl().connections.erase(handle);
        own_.clear();
        return kOk;
    }
    // Without this the manager would go on notifying the windows of a client that no longer
    // exists.
    ~LocalStreamingClient() override { DbcCleanup(); }

  private:
    std::map<int32_t, ConnectionPtr> own_;
};

StreamingClientLoader &Loader()
{
    static StreamingClientLoader loader;
    return loader;
}

} // namespace

void SetStreamingClientLoader(StreamingClientLoader loader)
{
    Loader() = std::move(loader);
}

std::unique_ptr<IStreamingClient> LoadStreamingClient(const std::string &startPath)
{
    // A replacement loader gets the path unchanged, before the folder is checked.
    if (Loader())
        return Loader()(startPath);
    // The library sits in the data manager's folder; an empty folder text is the search path,
    // where the local library is always found.
    if (!startPath.empty() && !DirectoryExists(ExtractFilePath(startPath)))
        return nullptr;
    // The client can be created before the manager runs; opening a connection then gives
    // kNotRunning until Start has succeeded.
    return std::make_unique<LocalStreamingClient>();
}

} // namespace streaming
