/*
 * Runs a streaming market data client behind the main window: it opens a realtime, a history and a
 * local link and turns their messages into bars and live values. The start reads the settings,
 * loads the client library, starts the local data manager, initializes the library and then opens
 * the links, in that order. The library's notifications are posted to the main window, and each
 * handler checks the window's state, marks it Busy and runs the pump of its link. Realtime blocks
 * become intraday bars and history blocks daily bars in the slots of EsignalSymbolTable. The
 * globals below hold the link state that these steps share, and the realtime pump reads nothing
 * until the local link is confirmed.
 */
#include "esignal_client.h"

#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "esignal_reader.h"
#include "live_values.h"
#include "services/vendor_settings.h"
#include "shell/main_window_state.h"
#include "ui/application.h"
#include "ui/messagebox.h"
#include "ui/messages.h"
#include "ui/statusbar.h"

#include <QStatusBar>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

std::string EsignalStartPath;
std::string EsignalAddress;
std::string EsignalUserName;
std::string EsignalPassword;
// Null while no client is loaded; the three pumps return at once then.
std::unique_ptr<streaming::IStreamingClient> EsignalLibrary;
// The library's handles; 0 means the link is not open, and its pump does nothing.
int32_t RealtimeConnection = 0, HistoryConnection = 0, LocalConnection = 0;
// LocalPending is set by a start and cleared by the local link's confirmation; until then the
// realtime pump leaves its messages with the library.
bool RealtimeConnected = false, LocalConnected = false, LocalPending = false,
     DataManagerReady = false, BarBlockBusy = false;
// Set when a link reports a status other than 0, cleared by its next confirmation or by opening
// the connections again.
bool RealtimeLost = false, LocalLost = false;
// The loops over the slots run up to and including this number, bounded by kEsignalSlots: at 0
// they still visit slot 0.
int32_t EsignalItemCount = 0;
int32_t CurrentRequest = -1;
// AddDailyBars takes its target from here, so the history pump must set it before each call; -1
// means that no slot matched the block.
int32_t CurrentSlot = 0;
bool RefreshRunning = false;
// The library's result for the last open or cleanup; 0 is success.
int32_t EsignalStatus = 0;

namespace
{
constexpr int kVersion = 117;
int g_linkWaitLimit = 30000;

// The notification of a connection: the message posted to the main window.
streaming::Notify NotifyMainWindow()
{
    // The lambda captures nothing, so it stays valid however long the library keeps it.
    return [](unsigned message) { main_window::Post(message); };
}

// What a pump owns for the length of one run: its data buffer, grown on demand.
struct PumpBuffer {
    std::vector<unsigned char> data;
    // Refills the whole buffer with zeros: no earlier contents survive, and the storage may move,
    // so pointers into it must be taken again afterwards.
    bool Grow(size_t size)
    {
        try {
            data.assign(size, 0);
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
};

void OutOfMemory()
{
    std::fputs("Out of memory!\n", stdout);
    std::fflush(stdout);
}

// Clears the main window's Busy flag however the pump ends.
struct BusyScope {
    BusyScope() { main_window::SetBusy(true); }
    ~BusyScope() { main_window::SetBusy(false); }
    // A copy would clear Busy at its own end while the pump still runs.
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// Gives 0 for a field that does not lie wholly inside the message: at offset 312 a message of 316
// bytes is read, one of 315 gives 0. A short message thus counts as having no records and no final
// flag.
int32_t Int32At(const unsigned char *data, size_t size, size_t at)
{
    int32_t v = 0;
    if (at + sizeof v <= size)
        std::memcpy(&v, data + at, sizeof v);
    return v;
}

// Checks no bounds: the callers walk only as many records as the pumps found room for in the
// message.
double DoubleAt(const unsigned char *p)
{
    double v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A symbol text inside a message, cut at its NUL or at the message's end.
std::string TextAt(const unsigned char *data, size_t size, size_t at, size_t width)
{
    if (at >= size)
        return {};
    // With 10 bytes in the message, a text at 4 of width 308 is searched for its NUL in 6 bytes
    // only.
    const size_t n = std::min(width, size - at);
    const char *p = reinterpret_cast<const char *>(data + at);
    return std::string(p, strnlen(p, n));
}

// The data manager's settings command, sent on a link once it is confirmed.
void SendDefaultCommand(int32_t connection)
{
    if (EsignalLibrary)
        EsignalLibrary->DbcAddDMSymbol(
            connection, Format("%d,%d,%s,%d,%d", 101, 59, "ROSCOMMAND_DEFAULT", 60, 4630).c_str(),
            0);
}

// Marks the first slot that is loading, found by its Loading flag and not by the message's symbol.
// A value other than 1 changes nothing, so the mark is never taken back here.
void SetFinalFlag(const unsigned char *data, size_t size, size_t at)
{
    for (int s = 0; s <= EsignalItemCount && s < kEsignalSlots; ++s)
        if (EsignalSymbolTable[s].Loading) {
            if (Int32At(data, size, at) == 1)
                EsignalSymbolTable[s].FinalReceived = true;
            return;
        }
}

// One message of a connection into the buffer, growing it as the library asks. Gives the
// library's result; kFailed too when the buffer cannot grow (after saying so when `report`).
int GetMessage(int32_t connection, PumpBuffer &buffer, int32_t &kind, int32_t &code,
               char (&text)[256], int32_t &size, bool report)
{
    for (;;) {
        // Goes in as the room in the buffer and comes back as the size of the message, or as the
        // size needed when the buffer is too small.
        size = static_cast<int32_t>(buffer.data.size());
        // One less than the array, which leaves a byte for a closing NUL.
        int32_t textSize = 255;
        text[0] = '\0';
        const int rc = EsignalLibrary->DbcGetMessageEx(connection, &kind, &code, text, &textSize,
                                                       buffer.data.data(), &size);
        if (rc != streaming::kBufferTooSmall)
            return rc;
        // A library that calls the buffer too small but asks for no more than it has would keep
        // this loop running for ever, so that counts as a failure. Asked for 100000 bytes with
        // 65536 at hand, the buffer grows and the same message is fetched again.
        if (size <= static_cast<int32_t>(buffer.data.size()) || !buffer.Grow(size_t(size))) {
            if (report)
                OutOfMemory();
            return streaming::kFailed;
        }
    }
}
} // namespace

void SetEsignalLinkWaitLimit(int milliseconds)
{
    g_linkWaitLimit = milliseconds;
}

int EsignalLinkWaitLimit()
{
    return g_linkWaitLimit;
}

void EsignalStatusText(int panel, const std::string &text)
{
    main_window::ShowStatus(panel, text);
}

// --- Time ---

namespace
{
// The seconds that standard time lies behind UTC, for example 18000 for UTC-5. The variable is
// filled in by tzset, which must therefore run first.
long StandardOffset()
{
    tzset();
    return timezone;
}
} // namespace

// Shifts the time itself and splits it as UTC, so the daylight hour follows the main window's
// setting and not the zone's own rules. With an offset of 18000, 1000000000 (01:46:40 UTC on 9
// September 2001) gives 20:46:40 on the 8th, or 21:46:40 with daylight saving on. A time that
// cannot be split gives the default fields.
ExchangeFields ExchangeTime(int64_t t)
{
    const int64_t dst = main_window::DaylightSaving() ? 3600 : 0;
    const std::time_t s = static_cast<std::time_t>(t - StandardOffset() + dst);
    std::tm tm{};
    ExchangeFields f;
    if (!gmtime_r(&s, &tm))
        return f;
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    return f;
}

// Takes the fields as standard time; the daylight saving setting plays no part. With an offset of
// 18000, 20:46:40 on 8 September 2001 gives 1000000000. Fields out of range carry over, as timegm
// does: minute 75 is a quarter past the next hour.
int64_t FromExchangeTime(const ExchangeFields &f)
{
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    return static_cast<int64_t>(timegm(&tm)) + StandardOffset();
}

// Applies no zone offset, so the day is the UTC day of t: 1000000000 gives 20010909. A time that
// cannot be split gives 0.
int32_t YmdOfSeconds(int64_t t)
{
    const std::time_t s = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!gmtime_r(&s, &tm))
        return 0;
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

int64_t EsignalNow()
{
    return ClockSeconds();
}

// --- Start and stop ---

int32_t EsignalInitLibrary()
{
    // EsignalLibrary must be loaded before this call, as it is used without a test. Each failure
    // shows its own message box and gives -1.
    EsignalStatusText(1, "Initializing E-Signal");
    // Zero-filled because the texts are copied in without their terminators: the 9 bytes of the
    // name are followed by NULs up to the version at 14.
    unsigned char app[26] = {};
    std::memcpy(app, "MyProgram", 9);
    const uint16_t version = kVersion, year = 2001;
    std::memcpy(app + 14, &version, 2);
    app[16] = 2;
    app[17] = 24;
    std::memcpy(app + 18, &year, 2);
    std::memcpy(app + 20, "BETA", 4);
    unsigned char library[390] = {};
    if (EsignalLibrary->DbcInitializeEx(kVersion, app, library) != 0) {
        MessageBox("Can't initialize DBCAPI.DLL", "Error", MB_ICONERROR);
        return -1;
    }
    // The build number is read from offset 128 of the block handed to the library; 116 is refused,
    // 117 is accepted.
    uint16_t build = 0;
    std::memcpy(&build, library + 128, 2);
    if (build < kVersion) {
        MessageBox(Format("This application requires DBCAPI.DLL build %d or greater.\nPlease "
                          "upgrade and try again.",
                          kVersion),
                   "Error", MB_ICONERROR);
        return -1;
    }
    return 0;
}

void EsignalOpenConnections()
{
    if (EsignalLibrary) {
        // Links left from an earlier call are closed first, since their handles are overwritten
        // below.
        for (int32_t *h : {&RealtimeConnection, &HistoryConnection, &LocalConnection})
            if (*h) {
                EsignalLibrary->DbcCloseConnection(*h);
                *h = 0;
            }
    }
    EsignalStatusText(1, "Connecting to E-Signal");
    RealtimeConnection = HistoryConnection = LocalConnection = 0;
    RealtimeConnected = false;
    RealtimeLost = LocalLost = false;
    if (!EsignalLibrary)
        return;
    struct Link {
        const char *host;
        int type;
        int32_t *handle;
        unsigned message;
        int flags;
    };
    // Each link has its own message number, which tells the main window which pump has something
    // to read. The handles are passed by address for the library to fill in.
    const Link links[] = {
        {EsignalAddress.c_str(), streaming::kRealtimeConnection, &RealtimeConnection, WM_APP + 6,
         1},
        {EsignalAddress.c_str(), streaming::kHistoryConnection, &HistoryConnection, WM_APP + 8, 0},
        {"localhost", streaming::kLocalConnection, &LocalConnection, WM_APP + 7, 0},
    };
    for (const Link &l : links) {
        EsignalStatus = EsignalLibrary->DbcOpenConnection(
            l.host, EsignalUserName.c_str(), EsignalPassword.c_str(), l.type, l.handle, 0,
            NotifyMainWindow(), l.message, l.flags);
        if (EsignalStatus != 0) {
            MessageBox(Format("Unable to open connection. %d", EsignalStatus), "Error",
                       MB_ICONERROR);
            // The links after the failed one are not tried and keep handle 0, while those opened
            // before it stay open.
            return;
        }
        // The realtime link counts as confirmed only when its pump has read a status of 0; for the
        // other two a handle is enough here.
        const bool confirmed = l.handle == &RealtimeConnection ? RealtimeConnected : *l.handle != 0;
        if (!confirmed)
            EsignalStatusText(1, "Trying to connect");
    }
    // Reached when all three opens gave 0; it does not wait for the status messages that confirm
    // the links.
    EsignalStatusText(1, "Connected to E-Signal OK");
}

namespace
{
// The order matters: cleanup and closing go through the library object, so it is released only
// after them.
void StopClient()
{
    if (EsignalLibrary)
        EsignalStatus = EsignalLibrary->DbcCleanup();
    for (int32_t *h : {&RealtimeConnection, &HistoryConnection, &LocalConnection}) {
        if (*h && EsignalLibrary)
            EsignalLibrary->DbcCloseConnection(*h);
        *h = 0;
    }
    EsignalLibrary.reset();
    // The local data manager lives inside the program: it goes with the client's last stop
    // rather than outliving the application object.
    streaming::LocalDataManager::Stop();
    RealtimeConnected = LocalConnected = false;
    // Slots without a bar list are passed over when bars are added, so a late block finds nowhere
    // to go.
    for (int s = 0; s <= EsignalItemCount && s < kEsignalSlots; ++s)
        EsignalSymbolTable[s].Bars.reset();
}

int32_t StartClient()
{
    // The link state is reset before a connection can deliver anything; LocalPending holds the
    // realtime pump back until the local link answers.
    BarBlockBusy = false;
    LocalPending = true;
    DataManagerReady = false;
    EsignalItemCount = 0;
    const std::string ini = VendorSettingsFile("winros.ini");
    if (!FileExists(ini)) {
        MessageBox("No INI file found", "ERROR", MB_ICONERROR);
        return 0;
    }
    {
        TIniFile settings(ini);
        EsignalStartPath = settings.ReadString("winros", "StartPath", "");
        EsignalAddress = settings.ReadString("winros", "InternetAddress", "");
        EsignalUserName = settings.ReadString("winros", "InternetUserName", "");
        EsignalPassword = settings.ReadString("winros", "InternetPassword", "");
    }
    // A folder given relative to nothing is taken in the program folder.
    if (!EsignalStartPath.empty() && EsignalStartPath[0] != '/')
        EsignalStartPath = ProgramFolder() + EsignalStartPath;
    // A client loaded before goes with its connections.
    RealtimeConnection = HistoryConnection = LocalConnection = 0;
    // A failed load leaves the pointer null, and the start ends here.
    EsignalLibrary = streaming::LoadStreamingClient(EsignalStartPath);
    if (!EsignalLibrary) {
        MessageBox("Can't load DBCAPI.DLL", "Error", MB_ICONERROR);
        return 0;
    }
    if (!streaming::LocalDataManager::Running()) {
        const std::string program = EsignalStartPath + "Winros.exe";
        if (!streaming::LocalDataManager::Start(ExtractFilePath(program))) {
            MessageBox("Error loading Winros.exe", "Error", MB_OK | MB_ICONERROR);
            // A data manager that did not start never comes: there is nothing to wait for.
            return 0;
        }
    }
    // The library must accept the program's version before a connection is opened.
    if (EsignalInitLibrary() != 0)
        return 0;
    EsignalOpenConnections();
    // Says that the library was loaded and initialized; how the links fared is seen in their
    // handles and in EsignalStatus.
    return 1;
}
} // namespace

// Reason 1 starts the client and gives its result, 0 stops it; any other reason does nothing and
// gives 1.
int32_t EsignalStart(int32_t, int32_t reason, int32_t)
{
    if (reason == 1)
        return StartClient();
    if (reason == 0)
        StopClient();
    return 1;
}

// --- Handlers ---

void OnEsignalRealtime()
{
    // A notification that comes while the window is Busy is dropped, not deferred: the messages
    // stay with the library for the next run of the pump, which reads until none is left.
    if (!main_window::Exists() || main_window::Closing() || main_window::Busy())
        return;
    BusyScope busy;
    EsignalRealtimePump();
}

void OnEsignalHistory()
{
    if (!main_window::Exists() || main_window::Closing() || main_window::Busy())
        return;
    BusyScope busy;
    EsignalHistoryPump();
}

void OnEsignalLocal()
{
    if (!main_window::Exists() || main_window::Closing() || RefreshRunning ||
        !main_window::LiveUpdates())
        return;
    // The message is left unread in this case, and the LivePending marks are taken off the slots
    // rather than left standing. During a refresh, or with live updates off, the return above
    // leaves the marks alone.
    if (main_window::Busy()) {
        for (int s = 0; s <= EsignalItemCount && s < kEsignalSlots; ++s)
            EsignalSymbolTable[s].LivePending = false;
        return;
    }
    BusyScope busy;
    EsignalLocalPump();
}

// --- Pumps ---

void EsignalRealtimePump()
{
    if (!EsignalLibrary || RealtimeConnection == 0 || LocalPending)
        return;
    PumpBuffer buffer;
    if (!buffer.Grow(65536)) {
        OutOfMemory();
        return;
    }
    char text[256];
    // Ends at the first result other than 0, be it an empty queue or a failure.
    for (;;) {
        int32_t kind = 0, code = 0, size = 0;
        const int rc = GetMessage(RealtimeConnection, buffer, kind, code, text, size, true);
        if (rc != 0)
            return;
        // Taken anew for each message, because GetMessage may have grown and moved the buffer.
        const unsigned char *data = buffer.data.data();
        // A negative size counts as an empty message, which the readers of its fields answer with
        // 0 or an empty text.
        const size_t n = static_cast<size_t>(std::max(size, 0));
        // Must come before the bars are added: AddIntradayBars looks at FinalReceived after
        // appending and only then marks the slot complete.
        SetFinalFlag(data, n, 312);
        if (kind == streaming::kStatusMessage) {
            if (code == 0) {
                SendDefaultCommand(RealtimeConnection);
                RealtimeConnected = true;
                RealtimeLost = false;
                continue;
            }
            RealtimeConnected = false;
            RealtimeLost = true;
            return;
        }
        if (kind == streaming::kBarBlock && !BarBlockBusy) {
            CurrentSlot = -1;
            // The symbol's 308 bytes end at 312, where the final flag lies; the record count
            // follows at 316.
            const std::string symbol = TextAt(data, n, 4, 308);
            const int slot = FindListedSlot(symbol.c_str());
            if (slot >= 0) {
                CurrentSlot = slot;
                BarBlockBusy = true;
                // Only the records the message holds are read, whatever its count says.
                const int32_t count = std::clamp<int32_t>(
                    Int32At(data, n, 316), 0,
                    n > size_t(streaming::kBarRecordsAt)
                        ? int32_t((n - streaming::kBarRecordsAt) / streaming::kBarRecordSize)
                        : 0);
                // In a message shorter than its header the pointer stops at the end of the data,
                // and the count is 0. With room for 3 records a stated count of 10 becomes 3, and
                // a negative one 0.
                AddIntradayBars(data + std::min(n, size_t(streaming::kBarRecordsAt)), count, slot);
                BarBlockBusy = false;
            }
        }
    }
}

void EsignalHistoryPump()
{
    if (!EsignalLibrary || HistoryConnection == 0)
        return;
    PumpBuffer buffer;
    if (!buffer.Grow(200000))
        return;
    char text[256];
    for (;;) {
        int32_t kind = 0, code = 0, size = 0;
        // A failed growth ends this pump silently, unlike the other two, which print a message.
        const int rc = GetMessage(HistoryConnection, buffer, kind, code, text, size, false);
        if (rc != 0)
            return;
        const unsigned char *data = buffer.data.data();
        const size_t n = static_cast<size_t>(std::max(size, 0));
        SetFinalFlag(data, n, 164);
        if (kind == streaming::kStatusMessage) {
            EsignalStatusText(1, "Connection to History server established ....... ");
        } else if (kind == 1) {
        } else if (kind == streaming::kHistoryBlock) {
            CurrentSlot = -1;
            const std::string symbol = TextAt(data, n, 8, 156);
            const int32_t count = std::clamp<int32_t>(
                Int32At(data, n, 4), 0,
                n > size_t(streaming::kHistoryRecordsAt)
                    ? int32_t((n - streaming::kHistoryRecordsAt) / streaming::kHistoryRecordSize)
                    : 0);
            // One block can serve several slots: the search goes on after a match, and each
            // matching slot with a bar list gets its own copy of the bars.
            for (int s = 0; s <= EsignalItemCount && s < kEsignalSlots; ++s) {
                EsignalSlot &slot = EsignalSymbolTable[s];
                if (!slot.Bars || !SymbolMatches(slot, symbol.c_str()))
                    continue;
                CurrentSlot = s;
                // A slot registered for live values takes no more history, though CurrentSlot
                // still points to it.
                if (!slot.LiveRegistered)
                    AddDailyBars(data + std::min(n, size_t(streaming::kHistoryRecordsAt)), count);
            }
        } else {
            EsignalStatusText(1, "Unknown Message  " + std::to_string(kind));
        }
    }
}

void EsignalLocalPump()
{
    if (!EsignalLibrary || LocalConnection == 0)
        return;
    PumpBuffer buffer;
    if (!buffer.Grow(32768)) {
        OutOfMemory();
        return;
    }
    char text[256];
    int32_t kind = 0, code = 0, size = 0;
    // Reads a single message per call, where the other two pumps read until nothing is left.
    if (GetMessage(LocalConnection, buffer, kind, code, text, size, true) != 0)
        return;
    const unsigned char *data = buffer.data.data();
    const size_t n = static_cast<size_t>(std::max(size, 0));
    switch (kind) {
    case streaming::kStatusMessage:
        if (code == 0) {
            SendDefaultCommand(LocalConnection);
            LocalConnected = true;
            LocalPending = false;
            LocalLost = false;
            // The realtime pump takes nothing while the local link is unconfirmed: what waited
            // on the realtime connection meanwhile (its own confirmation among it) is drained
            // now, not only at its next notification.
            if (RealtimeConnection)
                main_window::Post(WM_APP + 6);
        } else {
            // LocalPending stays as it is, so losing a link that was once confirmed does not stop
            // the realtime pump.
            LocalConnected = false;
            LocalLost = true;
        }
        break;
    case streaming::kLiveTrade:
    case streaming::kLiveQuote:
    case streaming::kLiveSummary:
        // Live values and manager texts that arrive before the link is confirmed are read and
        // dropped.
        if (!LocalPending)
            ApplyLiveValue(kind, text, data, n);
        break;
    case streaming::kManagerText:
        if (!LocalPending)
            CheckDataManagerReady(data, n);
        break;
    case 1:
    case 25:
    case 28:
        break;
    default:
        EsignalStatusText(1, "Unknown Message");
        break;
    }
}

namespace
{
// Sorts the list after a block was appended at `from`. A block that follows the bars before it
// in order (as the data manager sends them) needs no sort, so a long history costs one pass per
// block instead of a sort of the whole list.
template <typename Less> void SortNewBars(std::vector<ReaderBar> &bars, size_t from, Less less)
{
    // Starts at the last old bar so that the joint is checked too: with 100 bars held and 20
    // added, bars 99 to 119 are compared. This relies on the older bars being in order already.
    const size_t start = from > 0 ? from - 1 : 0;
    if (std::is_sorted(bars.begin() + std::ptrdiff_t(std::min(start, bars.size())), bars.end(),
                       less))
        return;
    // Stable, so bars with equal keys keep the order in which they arrived; none is removed as a
    // duplicate.
    std::stable_sort(bars.begin(), bars.end(), less);
}
} // namespace

// The caller must make sure that n whole records lie at the pointer; n itself is not checked
// against any size. A slot without a bar list is left alone.
void AddIntradayBars(const unsigned char *records, int32_t n, int32_t slot)
{
    if (n <= 0 || slot < 0 || slot >= kEsignalSlots)
        return;
    EsignalSlot &s = EsignalSymbolTable[slot];
    if (!s.Bars)
        return;
    for (int32_t k = 0; k < n; ++k) {
        // Fields are copied out with memcpy because a record need not be aligned. The farthest one
        // read is the volume, which ends at byte 52 of the record.
        const unsigned char *r = records + size_t(k) * streaming::kBarRecordSize;
        int32_t seconds = 0, volume = 0;
        std::memcpy(&seconds, r, 4);
        std::memcpy(&volume, r + 48, 4);
        const ExchangeFields t = ExchangeTime(seconds);
        // Zeroed, so the open interest, which is not read from these records, stays 0.
        ReaderBar b{};
        b.year = t.year;
        b.month = t.month;
        b.day = t.day;
        b.date = t.year * 10000 + t.month * 100 + t.day;
        // 9:35:20 becomes 935: the seconds are dropped, so bars of the same minute compare as
        // equal in the sort.
        b.time = t.hour * 100 + t.minute;
        b.open = static_cast<float>(DoubleAt(r + 16));
        b.high = static_cast<float>(DoubleAt(r + 24));
        b.low = static_cast<float>(DoubleAt(r + 32));
        b.close = static_cast<float>(DoubleAt(r + 40));
        b.volume = volume;
        s.Bars->push_back(b);
        s.BarCount = static_cast<int32_t>(s.Bars->size());
    }
    // The count less n is where this block began: 120 bars after adding 20 give 100.
    SortNewBars(*s.Bars, size_t(s.BarCount) - size_t(n),
                [](const ReaderBar &a, const ReaderBar &b) {
                    return a.date != b.date ? a.date < b.date : a.time < b.time;
                });
    // Set after the sort, so a slot marked complete here has its bars in order.
    if (s.FinalReceived && !s.Complete)
        s.Complete = true;
}

namespace
{
int32_t TruncatedInt(double v)
{
    // Written as a negated range test so that NaN, which fails both comparisons, gives 0 as well.
    // Converting a value outside the range of int32 would be undefined; 3000000000 gives 0, and
    // 1234.9 gives 1234.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return static_cast<int32_t>(v);
}
} // namespace

// Adds to the slot in CurrentSlot and needs n whole records at the pointer, as AddIntradayBars
// does.
void AddDailyBars(const unsigned char *records, int32_t n)
{
    if (n <= 0 || CurrentSlot < 0 || CurrentSlot >= kEsignalSlots)
        return;
    EsignalSlot &s = EsignalSymbolTable[CurrentSlot];
    if (!s.Bars)
        return;
    for (int32_t k = 0; k < n; ++k) {
        const unsigned char *r = records + size_t(k) * streaming::kHistoryRecordSize;
        int32_t date = 0;
        std::memcpy(&date, r, 4);
        ReaderBar b{};
        // 20010908 splits into 2001, then 908 / 100 = 9, then 8. The time stays 0, as a daily bar
        // has it.
        b.year = date / 10000;
        b.month = (date - b.year * 10000) / 100;
        b.day = date % 100;
        b.date = date;
        b.open = static_cast<float>(DoubleAt(r + 8));
        b.high = static_cast<float>(DoubleAt(r + 16));
        b.low = static_cast<float>(DoubleAt(r + 24));
        b.close = static_cast<float>(DoubleAt(r + 32));
        // Volume and open interest come as doubles in these records, hence the conversion with a
        // range check.
        b.volume = TruncatedInt(DoubleAt(r + 40));
        b.openInterest = TruncatedInt(DoubleAt(r + 48));
        s.Bars->push_back(b);
        s.BarCount = static_cast<int32_t>(s.Bars->size());
    }
    if (s.BarCount >= 1) {
        // Daily bars are compared by date alone, as they carry no time.
        SortNewBars(*s.Bars, size_t(s.BarCount) - size_t(n),
                    [](const ReaderBar &a, const ReaderBar &b) { return a.date < b.date; });
        if (s.FinalReceived && !s.Complete)
            s.Complete = true;
    }
}

void CheckDataManagerReady(const unsigned char *data, size_t size)
{
    if (DataManagerReady)
        return;
    const std::string text = TextAt(data, size, 56, 200);
    // The text must be exactly this once cut at its NUL. After that, later texts are ignored until
    // a start or a reset clears the flag.
    if (text == "OK") {
        DataManagerReady = true;
        EsignalStatusText(0, text);
    }
}

// Puts the globals back to their initial values without cleaning up the library, closing links or
// stopping the local data manager, which StopClient does. The slots and their bars are not
// touched, nor is the link wait limit.
void ResetEsignalClient()
{
    EsignalLibrary.reset();
    EsignalStartPath.clear();
    EsignalAddress.clear();
    EsignalUserName.clear();
    EsignalPassword.clear();
    RealtimeConnection = HistoryConnection = LocalConnection = 0;
    RealtimeConnected = LocalConnected = LocalPending = DataManagerReady = BarBlockBusy = false;
    RealtimeLost = LocalLost = false;
    EsignalItemCount = 0;
    CurrentRequest = -1;
    CurrentSlot = 0;
    RefreshRunning = false;
    EsignalStatus = 0;
}
