#pragma once
// The client of the data manager of the live data type: it finds the data manager through
// "winros.ini" in the vendor-settings folder, starts it when it is not running, loads its client
// library, opens the realtime, history and local connections, and drains them on the GUI thread
// when they notify the main window (WM_APP+6, +7, +8).
#include "services/streaming_data.h"

#include <cstdint>
#include <memory>
#include <string>

class TMainForm;

extern std::string EsignalStartPath;
extern std::string EsignalAddress;
extern std::string EsignalUserName;
// The user's own account password: handed to the client library only, never shown or logged.
extern std::string EsignalPassword;
extern std::unique_ptr<streaming::IStreamingClient> EsignalLibrary;
extern int32_t RealtimeConnection, HistoryConnection, LocalConnection;
extern bool RealtimeConnected, LocalConnected, LocalPending, DataManagerReady, BarBlockBusy;
// A connection reported a lost link (a status message with a nonzero code).
extern bool RealtimeLost, LocalLost;
extern int32_t EsignalItemCount;
extern int32_t CurrentRequest;
extern int32_t CurrentSlot;
extern bool RefreshRunning;
extern int32_t EsignalStatus;

// Reason 1 starts the client, 0 stops it; the arguments around it are not used.
int32_t EsignalStart(int32_t instance, int32_t reason, int32_t reserved);
int32_t EsignalInitLibrary();
void EsignalOpenConnections();

void OnEsignalRealtime();
void OnEsignalLocal();
void OnEsignalHistory();
void EsignalRealtimePump();
void EsignalHistoryPump();
void EsignalLocalPump();
void AddIntradayBars(const unsigned char *records, int32_t n, int32_t slot);
void AddDailyBars(const unsigned char *records, int32_t n);
void CheckDataManagerReady(const unsigned char *data, size_t size);

// Exchange time: the calendar fields of t - tz + dst read as UTC, tz the machine's standard
// offset west of UTC and dst an hour when the main window's IsDST is set.
struct ExchangeFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
ExchangeFields ExchangeTime(int64_t t);
int64_t FromExchangeTime(const ExchangeFields &fields);
int32_t YmdOfSeconds(int64_t t);
// The current time in seconds since 1970: the machine clock (ClockSeconds).
int64_t EsignalNow();

// Sets panel 0 or 1 of the main window's status bar and repaints it.
void EsignalStatusText(int panel, const std::string &text);

// Every client global back to its start (tests; the main window's creation sets CurrentRequest
// to -1 and clears RefreshRunning).
void ResetEsignalClient();

// How long a wait for the data manager's links may last before it gives up (milliseconds).
void SetEsignalLinkWaitLimit(int milliseconds);
int EsignalLinkWaitLimit();
