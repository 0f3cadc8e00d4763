#pragma once
// The built-in reader of the live data type: its items are the lines of "ESIGsymbols.txt" in the
// program folder, its bars are requested from the data manager through the client
// (esignal_client.h) and collected into the item's slot by the client's message pumps.
#include "readers/include/varnak_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TReaderTable;

constexpr int kEsignalSlots = 5000;

struct EsignalSlot {
    char Description[100] = {};
    char Symbol[20] = {};
    // Bars of the current request, oldest first; null when the slot has no list.
    std::unique_ptr<std::vector<ReaderBar>> Bars;
    int32_t BarCount = 0;
    int32_t IntervalMinutes = 0;
    int32_t ReadIndex = 0;
    bool Complete = false;
    bool BarRequestPending = false;
    bool RequestActive = false;
    bool LiveRegistered = false;
    bool Stopped = false;
    bool Loading = false;
    bool LivePending = false;
    bool ReloadRequested = false;
    bool FinalReceived = false;
    bool TimedOut = false;
    double LivePrice = 0;
    int32_t LiveTime = 0;
    int32_t AppliedTime = 0;
    double AppliedPrice = 0;
};

// The slots 0 to EsignalItemCount (the entries and the empty slot after the last).
extern EsignalSlot EsignalSymbolTable[kEsignalSlots];
extern int32_t HistoryDays;
extern std::string BarRequestOptions;

// Whether a message's symbol names the slot: its first 19 characters equal the slot's symbol.
bool SymbolMatches(const EsignalSlot &slot, const char *symbol);
// The first slot 0..EsignalItemCount that has a bar list and matches, or -1.
int FindListedSlot(const char *symbol);

// The reader's entry points, in the shapes of the reader interface.
int EsignalReadMaster(const char *folder, ReportCallback report);
const char *EsignalGetMenuLine(int n);
const char *EsignalGetSymbolA(int item);
const char *EsignalGetKWSymbolA(int item);
const char *EsignalGetName(int item);
const char *EsignalGetContractMon(int item);
const char *EsignalGetFormat(int item);
void EsignalSetInterval(int item, int minutes);
int EsignalOpenComm(const char *folder, int item);
int EsignalReadComm(ReaderBar *bar);
void EsignalCloseComm();
int EsignalRconv(int item, double price);
double EsignalDconv(int item, double units);
// Fills the slots the built-in reader provides; the others stay as they are.
void FillEsignalReaderTable(TReaderTable &table);

// Stops the live values of a symbol and drops its bars.
void EsignalStopSymbol(const std::string &symbol);

// The two fields of a symbol-list line: the words between commas and line ends (a run of them
// counts as one, leading ones skipped); a third field and after are ignored.
struct SymbolListLine {
    std::string symbol, name;
};
SymbolListLine SplitSymbolListLine(const std::string &line);

// Every slot back to its start (tests, and the program's reset of its globals).
void ResetEsignalTable();
