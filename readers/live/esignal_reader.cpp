/*
 * Turns the lines of the symbol list into a table of slots and collects one bar request at a time
 * into them. EsignalReadMaster fills the table; after that a read runs as EsignalOpenComm,
 * EsignalReadComm until it returns 0, then EsignalCloseComm. CurrentRequest ties the three
 * together: the opening claims it with the item's number, and -1 leaves it free for the next one.
 * The waits run on the calling thread and keep messages going, so a slot's flags and bars can
 * change inside any of them. Closing a read turns its symbol over to live values.
 */
#include "esignal_reader.h"

#include "core/files.h"
#include "esignal_client.h"
#include "shell/data_types.h"
#include "shell/main_window_state.h"
#include "ui/application.h"

#include <QThread>

#include <cmath>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

EsignalSlot EsignalSymbolTable[kEsignalSlots];
int32_t HistoryDays = 0;
std::string BarRequestOptions;

namespace
{
// Shared by the text getters, so a returned pointer shows its text only until the next getter
// writes here.
char EsignalTextBuffer[256];

const char *Copy(const char *text)
{
    std::snprintf(EsignalTextBuffer, sizeof EsignalTextBuffer, "%s", text);
    return EsignalTextBuffer;
}

// The upper bound is inclusive: with 3 entries, items 0 to 3 pass, 3 being the empty slot after
// the last.
bool ValidItem(int item)
{
    return item >= 0 && item <= EsignalItemCount && item < kEsignalSlots;
}

bool Closing()
{
    return main_window::Closing();
}

// Clears the full width first and copies at most width - 1 characters, so the field always ends in
// NUL: a symbol of 25 characters keeps its first 19 in the 20-byte field.
void Field(char *to, size_t width, const std::string &text)
{
    std::memset(to, 0, width);
    std::memcpy(to, text.data(), std::min(text.size(), width - 1));
}

// Covers the bars and the request flags only; Stopped, Loading, TimedOut and the live values keep
// what they had.
void ClearRequestState(EsignalSlot &s)
{
    s.Bars.reset();
    s.BarCount = 0;
    s.IntervalMinutes = 0;
    s.ReadIndex = 0;
    s.Complete = s.BarRequestPending = s.RequestActive = s.LiveRegistered = false;
}

// A pause of about `ms` that lets pending messages run and ends early when `done` holds.
template <typename Done> void PauseProcessing(int ms, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        ProcessMessages();
        // The messages just run may have made `done` true, and then the sleep would only add
        // delay.
        if (!done())
            QThread::msleep(2);
    }
}

// One attempt to claim CurrentRequest and send the bar request. It returns 1 when the request was
// accepted or was already active, and the claim then stays until EsignalCloseComm. The failures
// after the claim set CurrentRequest back to -1.
int OpenCommOnce(int item)
{
    // 1. The local connection has not confirmed yet. A client that could not start (no local
    // connection, or a link that went away) never confirms: the wait ends then, and after the
    // link-wait limit.
    {
        const auto start = std::chrono::steady_clock::now();
        while (LocalPending) {
            if (LocalConnection == 0 || LocalLost || Closing())
                return 0;
            if (std::chrono::steady_clock::now() - start >
                std::chrono::milliseconds(EsignalLinkWaitLimit()))
                return 0;
            ProcessMessages();
            if (LocalPending)
                QThread::msleep(1);
        }
    }
    // 2.
    if (!ValidItem(item) || CurrentRequest >= 0)
        return 0;
    // 3.
    CurrentRequest = item;
    EsignalSlot &s = EsignalSymbolTable[item];
    s.Stopped = false;
    s.Loading = true;
    s.LivePending = false;
    s.TimedOut = false;
    s.FinalReceived = false;
    // The list has to exist before the request goes out: FindListedSlot passes over slots without
    // one.
    s.Bars = std::make_unique<std::vector<ReaderBar>>();
    s.BarCount = 0;
    // 4. The realtime link: the same bounds as the local one.
    {
        const auto start = std::chrono::steady_clock::now();
        while (!RealtimeConnected) {
            if (s.Stopped || RealtimeConnection == 0 || RealtimeLost || Closing() ||
                std::chrono::steady_clock::now() - start >
                    std::chrono::milliseconds(EsignalLinkWaitLimit())) {
                // Without this release the check on CurrentRequest would turn down every later
                // opening.
                CurrentRequest = -1;
                return 0;
            }
            // Waits a second at most, so that a stop, a closing program and the time limit are
            // looked at again between pauses.
            PauseProcessing(1000, [] { return RealtimeConnected || RealtimeLost; });
        }
    }
    // 5.
    if (s.RequestActive)
        return 1;
    // 6.
    if (s.IntervalMinutes == 0)
        s.IntervalMinutes = 15;
    // Longer bars reach further back: 5-minute bars ask for 5 days, hourly ones for 60. Lengths
    // not listed get 2 days. Daily, weekly and monthly bars land there too, but their request
    // below has a range of its own and does not use HistoryDays.
    switch (s.IntervalMinutes) {
    case 1:
        HistoryDays = 2;
        break;
    case 3:
        HistoryDays = 3;
        break;
    case 5:
        HistoryDays = 5;
        break;
    case 10:
    case 15:
    case 30:
        HistoryDays = 10;
        break;
    case 60:
        HistoryDays = 60;
        break;
    default:
        HistoryDays = 2;
        break;
    }
    // 7.
    BarRequestOptions = std::string("TRADESONLY=T") + " SEGMENT=T" + " FORMT=T";
    // Cleared before the request is sent, because EsignalReadComm takes a set flag to mean that
    // the bars are all there.
    s.Complete = false;
    // 8.
    const int64_t now = EsignalNow();
    // With a main window its request symbol is asked for, and the slot's own symbol only without
    // one.
    const char *symbol = main_window::Exists() ? main_window::RequestSymbol() : s.Symbol;
    int rc = streaming::kFailed;
    if (!EsignalLibrary) {
        rc = streaming::kFailed;
    } else if (s.IntervalMinutes == 1440 || s.IntervalMinutes == 10080 ||
               s.IntervalMinutes == 43200) {
        // The interval is in minutes: 1440 is a day (period 0), 10080 a week (1) and 43200 a month
        // of 30 days (2).
        const int period = s.IntervalMinutes == 1440 ? 0 : s.IntervalMinutes == 10080 ? 1 : 2;
        // 432000000 seconds are 5000 days of 86400, counted back from now.
        rc = EsignalLibrary->DbcRequestHistDataEx(HistoryConnection, symbol,
                                                  YmdOfSeconds(now - 432000000), YmdOfSeconds(now),
                                                  period, 0, "", 0);
    } else {
        // The next midnight in UTC, later than now even when now is itself a midnight: 1000000 /
        // 86400 is 11, so next is 12 * 86400 = 1036800.
        const int64_t next = (now / 86400 + 1) * 86400;
        const int64_t t1 = FromExchangeTime(ExchangeTime(next));
        // Goes back HistoryDays from there and then clears the time of day, so the range begins at
        // the start of an exchange day and not in the middle of its trading.
        ExchangeFields from = ExchangeTime(t1 - int64_t(HistoryDays) * 86400);
        from.hour = from.minute = from.second = 0;
        const int64_t fromSeconds = FromExchangeTime(from);
        const int64_t toSeconds = FromExchangeTime(ExchangeTime(now));
        rc = EsignalLibrary->DbcRequestBarData(
            RealtimeConnection, symbol, static_cast<int32_t>(fromSeconds),
            static_cast<int32_t>(toSeconds), s.IntervalMinutes, BarRequestOptions.c_str(), item);
    }
    // 9.
    if (rc == 0) {
        // Pending lasts until EsignalCloseComm, and ApplyLiveValue skips the slot meanwhile;
        // RequestActive outlives the close and keeps a second opening from sending the request
        // again.
        s.BarRequestPending = true;
        s.RequestActive = true;
        return 1;
    }
    // The request was refused: the claim is given up so that the next attempt can start over.
    CurrentRequest = -1;
    s.AppliedTime = 0;
    return 0;
}
} // namespace

// A null symbol matches nothing. Slots hold 19 characters at most, so a longer name in a message
// is compared by its beginning.
bool SymbolMatches(const EsignalSlot &slot, const char *symbol)
{
    return symbol && std::strncmp(slot.Symbol, symbol, 19) == 0;
}

// When a symbol is listed twice, an entry without bars is passed over and the later one that has
// them is found.
int FindListedSlot(const char *symbol)
{
    for (int s = 0; s <= EsignalItemCount && s < kEsignalSlots; ++s)
        if (EsignalSymbolTable[s].Bars && SymbolMatches(EsignalSymbolTable[s], symbol))
            return s;
    return -1;
}

// A word is stored only when a separator follows at least one character, which is why runs of
// commas leave no empty fields: ",ABC,,First name,x" gives symbol "ABC" and name "First name", and
// the loop ends before "x".
SymbolListLine SplitSymbolListLine(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    bool in = false;
    for (char ch : line) {
        if (ch == ',' || ch == '\n' || ch == '\r') {
            if (in)
                words.push_back(word);
            word.clear();
            in = false;
            if (words.size() == 2)
                break;
            continue;
        }
        word += ch;
        in = true;
    }
    // The last word has no separator after it and is still waiting here.
    if (in && words.size() < 2)
        words.push_back(word);
    SymbolListLine out;
    if (!words.empty())
        out.symbol = words[0];
    if (words.size() > 1)
        out.name = words[1];
    return out;
}

// Both arguments are ignored. The count goes to 0 first, so a list that cannot be read leaves no
// entries, and the result is the number of entries.
int EsignalReadMaster(const char *, ReportCallback)
{
    EsignalItemCount = 0;
    // Read whole through the layer: a pipe or a device under the name is refused, not waited on.
    std::string content;
    if (!ReadWholeFile(ProgramFile("ESIGsymbols.txt"), content))
        return 0;
    std::istringstream in(content);
    auto trimRight = [](std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    char chunk[256];
    // Lines of up to 254 characters; the rest of a longer one is read as the next line.
    while (EsignalItemCount < kEsignalSlots - 1) {
        // Takes at most 254 characters and the closing NUL. gcount includes the line end, so a
        // blank line counts 1 and goes on as an entry, while 0 means that the text is used up.
        in.getline(chunk, 255);
        const std::streamsize got = in.gcount();
        if (in.bad() || got == 0)
            break;
        if (in.fail())
            in.clear(); // the line did not fit: its rest comes next
        // A line that begins with NUL ends the list (a blank line is an entry).
        if (chunk[0] == '\0' && got > 1)
            break;
        std::string line(chunk, std::strlen(chunk));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Such a line has no symbol; the split skips leading commas and would take its name for
        // one.
        if (!line.empty() && line[0] == ',')
            continue;
        const SymbolListLine fields = SplitSymbolListLine(line);
        EsignalSlot &s = EsignalSymbolTable[EsignalItemCount];
        Field(s.Symbol, sizeof s.Symbol, trimRight(fields.symbol));
        Field(s.Description, sizeof s.Description, trimRight(fields.name));
        ClearRequestState(s);
        ++EsignalItemCount;
        // The lookups run up to and including EsignalItemCount, so the slot after the newest entry
        // is emptied each time; otherwise an entry of a longer list read before could still be
        // found there. The loop stops at kEsignalSlots - 1 entries to leave room for it.
        EsignalSlot &after = EsignalSymbolTable[EsignalItemCount];
        Field(after.Symbol, sizeof after.Symbol, "");
        Field(after.Description, sizeof after.Description, "");
        ClearRequestState(after);
    }
    return EsignalItemCount;
}

// Hands back whatever text the last getter left in the buffer; the argument plays no part.
const char *EsignalGetMenuLine(int)
{
    return EsignalTextBuffer;
}

const char *EsignalGetSymbolA(int item)
{
    return ValidItem(item) ? Copy(EsignalSymbolTable[item].Symbol) : Copy("");
}

const char *EsignalGetKWSymbolA(int)
{
    return EsignalTextBuffer;
}

// An entry without a description goes by its symbol.
const char *EsignalGetName(int item)
{
    if (!ValidItem(item))
        return Copy("");
    const EsignalSlot &s = EsignalSymbolTable[item];
    return Copy(s.Description[0] ? s.Description : s.Symbol);
}

const char *EsignalGetContractMon(int)
{
    return Copy("  ");
}

// Also notes the item in CurrentSlot, even when the number is out of range. An interval of 0, not
// set yet, counts as intraday.
const char *EsignalGetFormat(int item)
{
    CurrentSlot = item;
    if (!ValidItem(item))
        return Copy("I");
    switch (EsignalSymbolTable[item].IntervalMinutes) {
    case 1440:
        return Copy("D");
    case 10080:
        return Copy("W");
    case 43200:
        return Copy("M");
    default:
        return Copy("I");
    }
}

void EsignalSetInterval(int item, int minutes)
{
    CurrentSlot = item;
    if (!ValidItem(item))
        return;
    EsignalSlot &s = EsignalSymbolTable[item];
    // The old bars have the wrong length. Stopping also clears RequestActive, which would
    // otherwise make the next opening return early without a new request.
    if (s.RequestActive)
        EsignalStopSymbol(s.Symbol);
    s.IntervalMinutes = minutes;
}

// Each of the ten attempts starts its link waits afresh, so a data manager that never confirms can
// hold the caller for about ten times the link-wait limit.
int EsignalOpenComm(const char *, int item)
{
    int result = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (Closing())
            return 0;
        result = OpenCommOnce(item);
        if (result == 1)
            break;
    }
    // A failed opening loads nothing, and the host calls no CloseComm after it: the slot must
    // not stay marked as loading (a wait for the end of its load would never end).
    if (result != 1 && ValidItem(item) && CurrentRequest != item)
        EsignalSymbolTable[item].Loading = false;
    return result;
}

// Returns 1 with one bar copied to `bar`, or 0 at the end of the bars, on a stop, on a timeout or
// when nothing is open. The first call does the waiting; once Complete is set, later calls only
// step ReadIndex.
int EsignalReadComm(ReaderBar *bar)
{
    if (Closing())
        return 0;
    const int s = CurrentRequest;
    auto done = [](int result) {
        EsignalStatus = result;
        return result;
    };
    if (!ValidItem(s) || !bar)
        return done(0);
    // The table is a fixed array, so the reference stays good while messages run. The bar list
    // does not: EsignalStopSymbol may drop it, hence the checks on Stopped and Bars after the
    // wait.
    EsignalSlot &slot = EsignalSymbolTable[s];
    const auto start = std::chrono::steady_clock::now();
    EsignalStatusText(1, std::string("Reading data ") + slot.Symbol);
    if (slot.Stopped || Closing()) {
        EsignalStatusText(1, "");
        return done(0);
    }
    while (!slot.Complete) {
        if (slot.Stopped || Closing()) {
            EsignalStatusText(1, "");
            return done(0);
        }
        ProcessMessages();
        // The four seconds count from the start of this call. TimedOut tells EsignalCloseComm to
        // leave the message on the status bar.
        if (std::chrono::steady_clock::now() > start + std::chrono::seconds(4)) {
            EsignalStatusText(1, "Reading data timed out");
            slot.TimedOut = true;
            return done(0);
        }
        if (!slot.Complete)
            QThread::msleep(1);
    }
    if (slot.Stopped || Closing()) {
        EsignalStatusText(1, "");
        return done(0);
    }
    if (slot.BarCount == 0 || !slot.Bars)
        return done(0);
    // BarCount is kept apart from the list, so the index is held against both before a bar is
    // copied.
    if (slot.ReadIndex < slot.BarCount && size_t(slot.ReadIndex) < slot.Bars->size()) {
        *bar = (*slot.Bars)[size_t(slot.ReadIndex)];
        ++slot.ReadIndex;
        return done(1);
    }
    return done(0);
}

// Ends the read but keeps the slot's bars, since live values are accepted only for a slot that has
// them. Nothing happens when no request is open.
void EsignalCloseComm()
{
    if (Closing() || !ValidItem(CurrentRequest))
        return;
    EsignalSlot &s = EsignalSymbolTable[CurrentRequest];
    s.ReadIndex = 0;
    s.Loading = false;
    s.LivePending = false;
    // The symbol is already on the live feed from an earlier close, so it is not added a second
    // time.
    if (s.LiveRegistered) {
        CurrentRequest = -1;
        s.AppliedTime = 0;
        return;
    }
    if (s.BarRequestPending) {
        if (EsignalLibrary && LocalConnection) {
            // Zeroed and filled to 19 characters, so the name passed on is always terminated.
            char symbol[20] = {};
            std::memcpy(symbol, s.Symbol, 19);
            EsignalLibrary->DbcAddDMSymbol(LocalConnection, symbol, 1);
        }
        // From here on ApplyLiveValue no longer skips the slot.
        s.BarRequestPending = false;
        s.LiveRegistered = true;
    }
    CurrentRequest = -1;
    s.AppliedTime = 0;
    // A read that timed out keeps its message in view: the close comes right after it.
    if (!s.TimedOut)
        EsignalStatusText(1, "");
}

// Acts on the first slot that has bars and the same first 19 characters. Without a local
// connection or a library it returns before touching any slot, so the bars stay too.
void EsignalStopSymbol(const std::string &symbol)
{
    if (LocalConnection == 0 || !EsignalLibrary)
        return;
    const std::string first19 = symbol.substr(0, 19);
    int found = -1;
    for (int i = 0; i <= EsignalItemCount && i < kEsignalSlots; ++i) {
        const EsignalSlot &s = EsignalSymbolTable[i];
        if (s.Bars && first19 == std::string(s.Symbol, strnlen(s.Symbol, 19))) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    EsignalSlot &s = EsignalSymbolTable[found];
    char name[20] = {};
    std::memcpy(name, s.Symbol, 19);
    EsignalLibrary->DbcDeleteDMSymbol(LocalConnection, name);
    s.LiveRegistered = false;
    s.Complete = false;
    s.RequestActive = false;
    // Ends a wait in EsignalReadComm, or for the realtime link in OpenCommOnce, at its next check;
    // the next opening clears it.
    s.Stopped = true;
    s.Bars.reset();
    s.BarCount = 0;
    s.ReadIndex = 0;
}

namespace
{
// The marks are looked for anywhere in the symbol, not only at its start. An item out of range
// counts as two-decimal.
bool FourDecimal(int item)
{
    if (!ValidItem(item))
        return false;
    const std::string s = EsignalSymbolTable[item].Symbol;
    for (const char *mark : {"A0-FX", "6B", "6C", "6E"})
        if (s.find(mark) != std::string::npos)
            return true;
    return false;
}

// The nearest whole unit, half away from zero: a float price on its tick (72.70 arrives as
// 72.6999969) comes back as itself.
int32_t NearestUnit(double v)
{
    v = std::round(v);
    // Written as a negated range so that NaN, which fails both comparisons, gives 0 as well;
    // casting such a value to int32_t would be undefined.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return static_cast<int32_t>(v);
}
} // namespace

// Price to whole units: 72.70 becomes 7270, and 1.2345 on a symbol with "6E" becomes 12345.
int EsignalRconv(int item, double price)
{
    return NearestUnit(price * (FourDecimal(item) ? 10000 : 100));
}

// The way back, with the same choice of scale: 7270 gives 72.70, and 12345 on a "6E" symbol gives
// 1.2345. Both must use FourDecimal, or prices would change on a round trip.
double EsignalDconv(int item, double units)
{
    return units * (FourDecimal(item) ? 0.0001 : 0.01);
}

void FillEsignalReaderTable(TReaderTable &t)
{
    t.ReadMaster = EsignalReadMaster;
    t.GetMenuLine = EsignalGetMenuLine;
    t.GetSymbolA = EsignalGetSymbolA;
    t.GetKWSymbolA = EsignalGetKWSymbolA;
    t.GetName = EsignalGetName;
    t.GetContractMon = EsignalGetContractMon;
    t.GetFormat = EsignalGetFormat;
    t.SetInterval = EsignalSetInterval;
    t.OpenComm = EsignalOpenComm;
    // Reading and closing take no item number: they work on the one that the opening left in
    // CurrentRequest.
    t.ReadComm = EsignalReadComm;
    t.CloseComm = EsignalCloseComm;
    t.Rconv = EsignalRconv;
    t.Dconv = EsignalDconv;
}

// Assigning a fresh slot also frees its bar list. CurrentRequest and EsignalItemCount belong to
// the client and are not reset here.
void ResetEsignalTable()
{
    for (EsignalSlot &s : EsignalSymbolTable)
        s = EsignalSlot{};
    HistoryDays = 0;
    BarRequestOptions.clear();
    EsignalTextBuffer[0] = '\0';
}
