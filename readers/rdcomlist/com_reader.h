// The reader of the TC2000 automation server: its items are the symbols of one chart list of
// the server, its bars the server's daily prices of one symbol. One body of code serves both
// forms of it: the plug-in of data type 10 and the reader built into the program for data
// type 13; they differ only in the few points of Variant.
//
// A failure of the server (not registered, a call failing) is not caught here: it leaves the
// call as the server's Exception, and each form carries it to the caller its own way.
#pragma once

#include "varnak_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ITc2000Server;

namespace varnak::readers::tc2000
{

struct Variant {
    // Elements of the sort-name array handed to the server.
    int32_t sortNameElements;
    // Whether a chart-list number below 1 is asked for as chart list 1 (else passed unchanged).
    bool chartListAtLeastOne;
};
constexpr Variant kPlugin{1000, false};
constexpr Variant kBuiltIn{10000, true};
// The plug-in rdcomver, the base form the other two are made from.
constexpr Variant kBase{10000, true};

// Capacities of the transfer arrays.
constexpr int32_t kListElements = 10000;
constexpr int32_t kBarElements = 25000;
// Texts are cut to this many characters (the text buffer holds one more, the NUL).
constexpr int kTextLength = 121;

class ComReader
{
  public:
    explicit ComReader(Variant variant);
    ~ComReader();
    ComReader(const ComReader &) = delete;
    ComReader &operator=(const ComReader &) = delete;

    // Creates the server object (and asks for its update id, version and revision when told).
    void Connect(bool versionQueries);
    bool Connected() const { return server_ != nullptr; }
    // Where the capacity reports go while no ReadMaster has handed a callback over (null: the
    // host's message box, or standard error).
    void SetFallbackReport(ReportCallback report) { fallback_ = report; }

    // 0: loads the chart-list names and gives their count; n >= 1: the name of chart list n.
    const char *MenuLine(int n);
    // `text`: the chart list's position from 0 as decimal text. Gives the number of items.
    int ReadMaster(const char *text, ReportCallback report);
    const char *Name(int item);
    const char *Symbol(int item);
    const char *ContractMon(int item);
    const char *Format(int item);
    // 1 with the item's bars ready; 0 for an item that is not listed.
    int OpenComm(int item);
    int ReadComm(ReaderBar *bar);
    void CloseComm();
    static int Rconv(double price);
    static double Dconv(double units);

    int ItemCount() const { return int(items_.size()); }

  private:
    struct Item {
        int32_t id = 0;
        int32_t exchange = 0;
        std::string symbol;
        std::string company;
    };
    ITc2000Server &Server();
    const Item *ItemAt(int item) const;
    const char *Text(const std::string &text);
    void Report(const std::string &text) const;

    Variant variant_;
    std::unique_ptr<ITc2000Server> server_;
    std::vector<std::string> chartLists_;
    std::vector<Item> items_;
    std::vector<ReaderBar> bars_; // as ReadComm hands them on
    std::size_t cursor_ = 0;
    ReportCallback report_ = nullptr;
    ReportCallback fallback_ = nullptr;
    char text_[kTextLength + 1] = {};
};

// The reader built into the program (data type 13): its entry points, over one reader that
// AttachComReader(1) creates and AttachComReader(0) destroys (a detach without an attach does
// nothing). ConnectComServer creates the server object of the attached reader.
void AttachComReader(int attach, ReportCallback fallbackReport = nullptr);
bool ComReaderAttached();
void ConnectComServer();
int BuiltInReadMaster(const char *text, ReportCallback report);
const char *BuiltInGetMenuLine(int n);
const char *BuiltInGetSymbolA(int item);
const char *BuiltInGetName(int item);
const char *BuiltInGetContractMon(int item);
const char *BuiltInGetFormat(int item);
int BuiltInOpenComm(const char *folder, int item);
int BuiltInReadComm(ReaderBar *bar);
void BuiltInCloseComm();
int BuiltInRconv(int item, double price);
double BuiltInDconv(int item, double units);

} // namespace varnak::readers::tc2000
