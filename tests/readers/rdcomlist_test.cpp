// The TC2000 automation-server plug-in loaded from the program folder, over the local server's
// data folder; the test program plays the host: it names the program folder (whose vendor/
// folder registers the server), shows the library's message boxes and takes the server's
// failures.
#include "date_order_cases.h"
#include "reader_fixture.h"
#include "vendor_files.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace readers_test;
using namespace varnak::vendorfiles;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

namespace
{
std::string g_programFolder;
std::vector<std::string> g_failures;
} // namespace

extern "C" const char *VarnakProgramFolder()
{
    return g_programFolder.c_str();
}

extern "C" void VarnakAutomationFailure(const char *text)
{
    g_failures.push_back(text);
}

extern "C" int VarnakLibraryMessageBox(const char *text, const char *)
{
    Messages().push_back(text);
    return 1;
}

namespace
{
// The host's look just after each read of a data file: the test's turn to rewrite it.
std::function<void(int fd)> g_afterRead;
} // namespace

extern "C" void VarnakReaderHasRead(int fd, long long, unsigned char *, std::size_t)
{
    if (g_afterRead) {
        g_afterRead(fd);
    }
}

namespace
{

class RdcomlistTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Messages().clear();
        g_failures.clear();
        g_programFolder = program.Str() + "/";
        fs::create_directories(program.Path() / "vendor");
        fs::create_directories(data());
    }
    std::string data() const { return program / "server"; }
    void Register(const std::string &failing = "")
    {
        WriteFile(program / "vendor/TC2000Dev.ini", Tc2000SettingsFile("server", failing));
    }
    void Put(const std::string &name, const std::string &bytes)
    {
        WriteFile(data() + "/" + name, bytes);
    }
    // Loads the plug-in afresh and connects it, as the host binds data type 10.
    std::unique_ptr<Reader> Load(const char *plugin = "rdcomlist")
    {
        auto reader = std::make_unique<Reader>(plugin);
        auto startUp = reinterpret_cast<DoStartUpProc>(dlsym(reader->handle, "DoStartUp"));
        EXPECT_NE(startUp, nullptr);
        if (startUp != nullptr) {
            startUp();
        }
        return reader;
    }
    // The chart-list picker: the count, then every name.
    static std::vector<std::string> ChartLists(Reader &r)
    {
        std::vector<std::string> names;
        const int n = std::atoi(r.GetMenuLine(0));
        for (int k = 1; k <= n; ++k) {
            names.emplace_back(r.GetMenuLine(k));
        }
        return names;
    }
    void PutMarket()
    {
        Put("Symbols.txt", Tc2000SymbolsFile({{11, "MSFT", 3, "Microsoft Corp"},
                                              {12, "IBM", 1, "Intl Business Machines"},
                                              {13, "BRKLONGER", 1, std::string(200, 'B')},
                                              {14, "XAU", 0, "Gold Index"},
                                              {15, "ODD", 7, "Odd Exchange Inc"},
                                              {16, "AMX", 2, "American Listed"}}));
        Put("ChartLists.txt",
            Tc2000ChartListsFile({{"Tech", {"MSFT", "IBM"}},
                                  {"Everything", {"MSFT", "IBM", "BRKLONGER", "XAU", "AMX", "ODD"}},
                                  {"Empty", {}}}));
        // Three days, newest last in the file: the server hands them out newest first.
        Put("IBM.day", Tc2000PricesFile({{20261207, 101, 103, 100, 102, 5000},
                                         {20261208, 102, 104.5, 101, 104, 6000},
                                         {20261209, 104, 105, 99.25, 100.5, 7000}}));
    }
    TempFolder program;
};

} // namespace

TEST_F(RdcomlistTest, ListsChartListsItemsAndBarsInTheHostsOrder)
{
    Register();
    PutMarket();
    Put("Sorts.txt", Tc2000SortsFile({"Added", "Name", "Symbol", "Exchange"}));
    auto r = Load();
    EXPECT_THAT(ChartLists(*r), ElementsAre("Tech", "Everything", "Empty"));
    // Position 1 of the picker is chart list 2; "Symbol" is the third sort name.
    const std::string name(121, 'B');
    EXPECT_THAT(r->List("1"),
                ElementsAre("American Listed|AMX   | |AMEX", name + "|BRKLON| |NYSE",
                            "Intl Business Machines|IBM   | |NYSE", "Microsoft Corp|MSFT  | |OTC",
                            // Code 7 writes nothing: the buffer keeps the format.
                            "Odd Exchange Inc|ODD   | | ", "Gold Index|XAU   | |    "));
    EXPECT_STREQ(r->GetSymbol(2), "IBM   ");
    ExpectBars(r->ReadBars("ignored", 2), {Bar(20261207, 101, 103, 100, 102, 5000, 0),
                                           Bar(20261208, 102, 104.5f, 101, 104, 6000, 0),
                                           Bar(20261209, 104, 105, 99.25f, 100.5f, 7000, 0)});
    // A symbol without a price file has no bars, and the opening still succeeds.
    bool opened = false;
    EXPECT_THAT(r->ReadBars("ignored", 0, -1, &opened), IsEmpty());
    EXPECT_TRUE(opened);
    // The picker's position 0 is chart list 1.
    EXPECT_THAT(r->List("0"),
                ElementsAre("Intl Business Machines|IBM   | |NYSE", "Microsoft Corp|MSFT  | |OTC"));
    EXPECT_EQ(r->Rconv(0, 12.34), 1234);
    EXPECT_EQ(r->Rconv(5, 0.996), 100);
    EXPECT_DOUBLE_EQ(r->Dconv(0, 1234), 12.34);
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_THAT(g_failures, IsEmpty());
}

TEST_F(RdcomlistTest, TheSortIndexIsTheFirstExactSymbolBeforeTheLastSortName)
{
    Register();
    PutMarket();
    const std::vector<std::string> listOrder = {"MSFT  ", "IBM   ", "BRKLON",
                                                "XAU   ", "AMX   ", "ODD   "};
    const std::vector<std::string> sorted = {"AMX   ", "BRKLON", "IBM   ",
                                             "MSFT  ", "ODD   ", "XAU   "};
    const struct {
        std::vector<std::string> sorts;
        std::vector<std::string> order;
    } cases[] = {
        {{"A", "B", "Symbol", "C"}, sorted},
        {{"Symbol", "Symbol"}, sorted},
        {{"symbol", "A"}, listOrder}, // letter case counts
        {{"A", "Symbol"}, listOrder}, // the last name is not looked at
        {{"Symbol"}, listOrder},
        {{}, listOrder},
    };
    auto r = Load();
    for (const auto &c : cases) {
        Put("Sorts.txt", Tc2000SortsFile(c.sorts));
        const int count = r->ReadMaster("1", CollectReport);
        std::vector<std::string> order;
        for (int n = 0; n < count; ++n) {
            order.emplace_back(r->GetSymbolA(n));
        }
        EXPECT_EQ(order, c.order) << (c.sorts.empty() ? "" : c.sorts[0]);
    }
}

TEST_F(RdcomlistTest, ChartListNumbersAndEmptyAnswers)
{
    Register();
    PutMarket();
    auto r = Load();
    EXPECT_EQ(r->ReadMaster("2", CollectReport), 0);  // chart list 3 is empty
    EXPECT_EQ(r->ReadMaster("-1", CollectReport), 0); // chart list 0: none
    EXPECT_EQ(r->ReadMaster("7", CollectReport), 0);  // beyond the last
    EXPECT_EQ(r->ReadMaster("0", CollectReport), 2);
    EXPECT_EQ(r->ReadMaster("not a number", CollectReport), 2);
    // Item numbers outside the list give empty texts and no bars.
    for (int item : {-1, 2, 1 << 30}) {
        EXPECT_STREQ(r->GetName(item), "");
        EXPECT_STREQ(r->GetSymbolA(item), "      ");
        EXPECT_EQ(r->OpenComm("", item), 0);
    }
    ReaderBar bar{};
    EXPECT_EQ(r->ReadComm(&bar), 0);
    EXPECT_STREQ(r->GetMenuLine(4), "");
    EXPECT_STREQ(r->GetMenuLine(-3), "");
    Put("ChartLists.txt", "");
    EXPECT_STREQ(r->GetMenuLine(0), "0");
    EXPECT_STREQ(r->GetMenuLine(1), "");
    EXPECT_THAT(g_failures, IsEmpty());
}

// The base form rdcomver: the same reader, whose start-up also asks for the server's update
// id, version and revision, and which asks for chart lists from 1 on.
TEST_F(RdcomlistTest, TheBaseFormAsksForTheVersionAndForChartListsFromOne)
{
    Register();
    PutMarket();
    auto r = Load("rdcomver");
    EXPECT_THAT(ChartLists(*r), ElementsAre("Tech", "Everything", "Empty"));
    EXPECT_EQ(r->ReadMaster("-1", CollectReport), 2); // chart list 1, where rdcomlist asks 0
    const std::vector<std::string> tech = r->List("0");
    ASSERT_EQ(tech.size(), 2u);
    const int ibm = tech[0].find("IBM") != std::string::npos ? 0 : 1;
    EXPECT_EQ(r->ReadBars("ignored", ibm).size(), 3u);
    EXPECT_EQ(r->Rconv(0, double(72.70f)), 7270);
    EXPECT_EQ(r->Rconv(0, -1.25), -125);
    EXPECT_DOUBLE_EQ(r->Dconv(0, 1234), 12.34);
    EXPECT_THAT(g_failures, IsEmpty());
    r.reset();

    // A server whose version query fails fails the base form's start-up only.
    Register("GetVersion");
    auto base = Load("rdcomver");
    EXPECT_EQ(g_failures.size(), 1u);
    g_failures.clear();
    auto plugin = Load();
    EXPECT_THAT(g_failures, IsEmpty());
}

TEST_F(RdcomlistTest, TransferArraysStopAtTheirCapacityWithOneReport)
{
    Register();
    std::vector<Tc2000ChartList> lists(10001);
    for (std::size_t k = 0; k < lists.size(); ++k) {
        lists[k].name = "List " + std::to_string(k + 1);
    }
    std::vector<Tc2000Symbol> symbols;
    for (int k = 0; k < 10001; ++k) {
        symbols.push_back({k + 1, "S" + std::to_string(k), 1, "Company " + std::to_string(k)});
        lists[0].symbols.push_back(symbols.back().symbol);
    }
    Put("ChartLists.txt", Tc2000ChartListsFile(lists));
    Put("Symbols.txt", Tc2000SymbolsFile(symbols));
    Put("Sorts.txt", Tc2000SortsFile({"Added", "Last"}));
    std::vector<Tc2000Bar> bars;
    // One day after another: every bar passes the reader's checks.
    for (int k = 0; k < 25001; ++k) {
        using namespace std::chrono;
        const year_month_day d{sys_days{year{1900} / January / 1} + days{k}};
        bars.push_back(
            {int(d.year()) * 10000 + int(unsigned(d.month())) * 100 + int(unsigned(d.day())), 1, 2,
             0.5, 1.5, k});
    }
    Put("S0.day", Tc2000PricesFile(bars));
    auto r = Load();
    EXPECT_STREQ(r->GetMenuLine(0), "10000");
    EXPECT_STREQ(r->GetMenuLine(10000), "List 10000");
    EXPECT_STREQ(r->GetMenuLine(10001), "");
    EXPECT_THAT(Messages(), ElementsAre("The TC2000 server has more than 10000 chart lists; the "
                                        "first 10000 are listed."));
    Messages().clear();
    EXPECT_EQ(r->ReadMaster("0", CollectReport), 10000);
    EXPECT_STREQ(r->GetSymbolA(9999), "S9999 ");
    EXPECT_THAT(Messages(), ElementsAre("The chart list holds more than 10000 symbols; the first "
                                        "10000 are listed."));
    Messages().clear();
    const std::vector<ReaderBar> read = r->ReadBars("", 0);
    ASSERT_EQ(read.size(), 25000u);
    // The oldest bar is the one left out.
    EXPECT_EQ(read.front().volume, 1);
    EXPECT_EQ(read.back().volume, 25000);
    EXPECT_THAT(Messages(),
                ElementsAre("S0 has more than 25000 daily bars; the latest 25000 are read."));
}

TEST_F(RdcomlistTest, AnUnregisteredServerFailsTheStartUpWithTheAutomationMessage)
{
    auto r = Load();
    EXPECT_THAT(g_failures, ElementsAre("Invalid class string"));
    g_failures.clear();
    EXPECT_STREQ(r->GetMenuLine(0), "0");
    EXPECT_EQ(r->ReadMaster("0", CollectReport), 0);
    EXPECT_THAT(g_failures, ElementsAre("The TC2000 server is not connected",
                                        "The TC2000 server is not connected"));
}

TEST_F(RdcomlistTest, AFailingCallEndsItsExportAndKeepsThePreviousItems)
{
    Register("GetSortedSymbolsForChartList");
    PutMarket();
    {
        auto r = Load();
        EXPECT_STREQ(r->GetMenuLine(0), "3");
        EXPECT_EQ(r->ReadMaster("0", CollectReport), 0);
        EXPECT_THAT(g_failures,
                    ElementsAre("TC2000Dev.cTC2000.GetSortedSymbolsForChartList failed"));
    }
    g_failures.clear();
    Register("GetPrices");
    auto r = Load();
    EXPECT_EQ(r->ReadMaster("0", CollectReport), 2);
    EXPECT_EQ(r->OpenComm("", 0), 0);
    EXPECT_THAT(g_failures, ElementsAre("TC2000Dev.cTC2000.GetPrices failed"));
    // The items are still there.
    EXPECT_STREQ(r->GetSymbolA(1), "MSFT  ");
}

TEST_F(RdcomlistTest, DamagedServerFilesGiveWhatIsReadableAndNeverMore)
{
    Register();
    const std::string junk("\x00\xff\x01=,,\r\n\n\r", 9);
    const struct {
        const char *what;
        std::string symbols, lists, prices;
        int items;
        std::size_t bars;
    } cases[] = {
        {"zero-length files", "", "", "", 0, 0},
        {"junk everywhere", junk, junk, junk, 0, 0},
        {"symbols without numbers", "x,IBM,1,Intl\r\n,IBM,1,Intl\r\n12,IBM\r\n", "L=IBM\r\n", "", 0,
         0},
        {"a list of unknown and blank symbols", "12,IBM,1,Intl\r\n", "L=, ,NOPE,IBM,,\r\n",
         "20261201,1,2,1,1,5\r\n", 1, 1},
        {"truncated and damaged price lines", "12,IBM,1,Intl\r\n", "L=IBM",
         "20261201,1,2,1,1,5\r\n20261202,1,2,1\r\n20261203,1,2,1,1,x\r\n2026120", 1, 1},
        {"numbers out of range", "99999999999,IBM,1,Intl\r\n12,IBM,99999999999,Intl\r\n",
         "L=IBM\r\n", "99999999999,1,2,1,1,5\r\n20261201,1e99,2,1,1,5\r\n", 0, 0},
        {"a symbol that names a path", "12,../IBM,1,Intl\r\n", "L=../IBM\r\n",
         "20261201,1,2,1,1,5\r\n", 1, 0},
        {"a duplicate id", "12,IBM,1,Intl\r\n12,MSFT,3,Microsoft\r\n", "L=IBM,MSFT\r\n",
         "20261201,1,2,1,1,5\r\n", 1, 1},
    };
    auto r = Load();
    for (const auto &c : cases) {
        Put("Symbols.txt", c.symbols);
        Put("ChartLists.txt", c.lists);
        Put("IBM.day", c.prices);
        Put("../IBM.day", c.prices);
        r->GetMenuLine(0);
        const int count = r->ReadMaster("0", CollectReport);
        EXPECT_EQ(count, c.items) << c.what;
        if (count > 0) {
            EXPECT_EQ(r->ReadBars("", 0).size(), c.bars) << c.what;
        }
    }
    EXPECT_THAT(g_failures, IsEmpty());
}

// The server's bars pass the checks of the file readers' records: a damaged record, a date that
// is no calendar date, a high below the low are left out, and the opening says so once, naming
// the symbol; random bytes give no bars and the same one message.
TEST_F(RdcomlistTest, DamagedServerRecordsAreLeftOutAndToldOnce)
{
    Register();
    Put("Symbols.txt", "12,IBM,1,Intl\r\n");
    Put("ChartLists.txt", "L=IBM\r\n");
    const struct {
        const char *what;
        std::string prices;
        std::vector<int32_t> dates;
        const char *message; // empty: none
    } cases[] = {
        {"sound", "20261207,1,2,1,1,5\r\n20261208,1,2,1,1,5\r\n\r\n", {20261207, 20261208}, ""},
        {"damaged among sound",
         "20261207,1,2,1,1,5\r\n"
         "\x01\xff\x7f,\x80\r\n"    // no record at all
         "99991231,1,2,1,1,5\r\n"   // the year 9999
         "20261301,1,2,1,1,5\r\n"   // month 13
         "20261208,2,1,2,1,5\r\n"   // high below low
         "20261208,1,2,1,nan,5\r\n" // no finite close
         "20261209,1,2,1,1,5\r\n",
         {20261207, 20261209},
         "Damaged data: 5 records left out (no calendar date, a price that is no finite number, "
         "or a high below the low)\nIBM (TC2000 server)"},
        {"damaged and out of order",
         "20261207,1,2,1,1,5\r\n"
         "99991231,1,2,1,1,5\r\n" // the year 9999
         "20261209,1,2,1,1,5\r\n"
         "20261208,1,2,1,1,5\r\n" // before the bar ahead of it: one of the two is left out
         "20261210,1,2,1,1,5\r\n",
         {20261207, 20261209, 20261210},
         "Damaged data: 2 records left out (no calendar date, a price that is no finite number, "
         "a high below the low, or a date out of order)\nIBM (TC2000 server)"},
        {"the forms of a price line",
         " 20261207 , +1,\t2 ,1,1, 5 \r\n" // blanks about the numbers, a plus sign
         "20261208,1,2,1,1,5,6\r\n"        // a seventh number
         "20261209,1 2,2,1,1,5\r\n"        // two numbers in one field
         "20261210,1,2,1,1,5x\r\n"         // text after the last number
         "20261211,,2,1,1,5\r\n"           // an empty field
         "20261212,1,2,1,1\r\n"            // five numbers
         "20261213,++1,2,1,1,5\r\n"        // two plus signs
         "20261214,1,2,1,1,5",
         {20261207, 20261214},
         "Damaged data: 6 records left out (no calendar date, a price that is no finite number, "
         "or a high below the low), and the file's last line ends without a line end and may be "
         "cut\nIBM (TC2000 server)"},
        {"random bytes",
         std::string("\x93\x0c\xfe\n\xa7\x00\x11\n\xee", 9),
         {},
         "Damaged data: 3 records left out (no calendar date, a price that is no finite number, "
         "or a high below the low), and the file's last line ends without a line end and may be "
         "cut\nIBM (TC2000 server)"},
    };
    auto r = Load();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Put("IBM.day", c.prices);
        r->GetMenuLine(0);
        ASSERT_EQ(r->ReadMaster("0", CollectReport), 1);
        Messages().clear();
        std::vector<int32_t> dates;
        for (const ReaderBar &b : r->ReadBars("", 0))
            dates.push_back(b.date);
        EXPECT_EQ(dates, c.dates);
        if (*c.message == '\0')
            EXPECT_THAT(Messages(), IsEmpty());
        else
            EXPECT_THAT(Messages(), ElementsAre(c.message));
    }
    EXPECT_THAT(g_failures, IsEmpty());
}

// Every price the server's file holds comes as the float nearest it, whatever its form: few
// digits or many, up to twelve decimals, with leading zeros, a sign, an exponent or none before
// or after the point; and every volume as the whole number it writes, of few digits or ten.
TEST_F(RdcomlistTest, EveryFormOfAPriceComesAsTheNearestFloat)
{
    Register();
    Put("Symbols.txt", "12,IBM,1,Intl\r\n");
    Put("ChartLists.txt", "L=IBM\r\n");
    std::vector<std::string> prices = {"0",
                                       "-0",
                                       ".5",
                                       "5.",
                                       "007.250",
                                       "16777216",
                                       "16777217",
                                       "16777215.5",
                                       "1677721.65",
                                       "0.1",
                                       "0.3",
                                       "1e2",
                                       "2.5E-3",
                                       "-12.375",
                                       "99999.999",
                                       "123456789",
                                       "0.0000001",
                                       "3.14159265358979",
                                       "1.00000000001",
                                       "0.12345678901"};
    AddPriceForms(prices, 24, 10);
    const std::vector<std::string> volumes = {
        "5", "0", "-0", "007", "999999999", "1000000000", "-5", "123", "2147483647", "-2147483648"};
    std::string file;
    for (std::size_t k = 0; k < prices.size(); ++k) {
        const int32_t date = (2000 + int32_t(k / 336)) * 10000 + int32_t(k / 28 % 12 + 1) * 100 +
                             int32_t(k % 28 + 1);
        const std::string &p = prices[k];
        file += std::to_string(date) + "," + p + "," + p + "," + p + "," + p + "," +
                volumes[k % volumes.size()] + "\r\n";
    }
    Put("IBM.day", file);
    auto r = Load();
    ASSERT_EQ(r->ReadMaster("0", CollectReport), 1);
    const std::vector<ReaderBar> bars = r->ReadBars("", 0);
    ASSERT_EQ(bars.size(), prices.size());
    for (std::size_t k = 0; k < prices.size(); ++k) {
        float nearest = 0;
        const std::string &p = prices[k];
        std::from_chars(p.data(), p.data() + p.size(), nearest);
        uint32_t got, expected;
        std::memcpy(&got, &bars[k].close, 4);
        std::memcpy(&expected, &nearest, 4);
        EXPECT_EQ(got, expected) << p;
        EXPECT_EQ(bars[k].open, bars[k].close) << p;
        const std::string &v = volumes[k % volumes.size()];
        int32_t volume = -1;
        std::from_chars(v.data(), v.data() + v.size(), volume);
        EXPECT_EQ(bars[k].volume, volume) << v;
    }
}

// A price line gives its bar whatever the widths of its fields, its length and its line end:
// fields of up to eight digits and of more, lines just shorter and just longer than 64 bytes,
// CR LF, LF and a stray CR or blank before the line end. A byte that is no digit, no blank and
// no separator right after a field's digits damages only its own line.
TEST_F(RdcomlistTest, APriceLineGivesItsBarWhateverItsWidthsAndLineEnd)
{
    Register();
    Put("Symbols.txt", "12,IBM,1,Intl\r\n");
    Put("ChartLists.txt", "L=IBM\r\n");
    struct Case {
        std::string line;          // the middle line of three, its line end with it
        std::string close, volume; // empty: the line is damaged
    };
    std::vector<Case> cases = {
        {"20261207,1,2,1,1.5,5\n", "1.5", "5"},
        {"20261207,1,2,1,1.5,5\r\r\n", "1.5", "5"},
        {"20261207,1,2,1,1.5,5 \r\n", "1.5", "5"},
        {"20261207,1,2,1,1.5,5\r \n", "1.5", "5"},
        {"020261207,1,2,1,1.5,5\r\n", "1.5", "5"},
        {"20261207,1,2,1,00000001.5,12345678\r\n", "1.5", "12345678"},
        {"20261207,1,2,1,000000001.5,012345678\r\n", "1.5", "12345678"},
        {"20261207,1,2,1,1.5000000,123456789\r\n", "1.5", "123456789"},
        {"20261207,1,2,1,1.50000000,5\r\n", "1.5", "5"},
        {"20261207,1,2,1,1.99999999,5\r\n", "1.99999999", "5"},
        {"20261207,1,2,1,1.,5\r\n", "1", "5"},
        {"20261207,1,2,1,.5,5\r\n", ".5", "5"},
        {"20261207,1,2,1,1.5,5,\r\n", "", ""},
        // A NUL counts among the blanks about a number.
        {std::string("20261207,1,2,1,1.5\0,5\r\n", 23), "1.5", "5"},
        {"20261207,1,2,1,1.5,5\xb0\r\n", "", ""},
        {"20261207,1,2\x80,1,1.5,5\r\n", "", ""},
        {"20261207,1,2,1,1.5.5,5\r\n", "", ""},
        {"20261207,1,2,1,1.5,5\r5\n", "", ""},
    };
    // Lines of 58 to 65 characters: eight whole digits in each price and volumes of one to
    // eight digits.
    for (const char *price : {"00000001.25", "0000001.25"})
        for (int digits = 1; digits <= 8; ++digits) {
            const std::string volume(std::size_t(digits), '7');
            cases.push_back({std::string("20261207,") + price + "," + price + "," + price + "," +
                                 price + "," + volume + "\r\n",
                             "1.25", volume});
        }
    auto r = Load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Put("IBM.day", "20261201,1,2,1,1,5\r\n" + c.line + "20261231,1,2,1,1,5\r\n");
        r->GetMenuLine(0);
        ASSERT_EQ(r->ReadMaster("0", CollectReport), 1);
        Messages().clear();
        const std::vector<ReaderBar> bars = r->ReadBars("", 0);
        if (c.close.empty()) {
            ASSERT_EQ(bars.size(), 2u);
            EXPECT_THAT(Messages(), ElementsAre(::testing::HasSubstr("1 record left out")));
            continue;
        }
        ASSERT_EQ(bars.size(), 3u);
        float close = 0;
        int32_t volume = 0;
        std::from_chars(c.close.data(), c.close.data() + c.close.size(), close);
        std::from_chars(c.volume.data(), c.volume.data() + c.volume.size(), volume);
        EXPECT_EQ(bars[1].date, 20261207);
        EXPECT_EQ(bars[1].close, close);
        EXPECT_EQ(bars[1].volume, volume);
        EXPECT_EQ(bars[2].date, 20261231);
        EXPECT_THAT(Messages(), IsEmpty());
    }
}

// The server's bars keep the file readers' date order: the longest rising run of them stays, and
// the records out of line, dated ahead or back, are left out alone and counted in the one
// message.
TEST_F(RdcomlistTest, ServerBarsOutOfDateOrderLeaveOutOnlyThemselves)
{
    Register();
    Put("Symbols.txt", "12,IBM,1,Intl\r\n");
    Put("ChartLists.txt", "L=IBM\r\n");
    // Both server data types: the plug-in and the base form (which lists chart list 1 for "-1").
    for (const auto &[plugin, list] : {std::pair{"rdcomlist", "0"}, std::pair{"rdcomver", "-1"}}) {
        auto r = Load(plugin);
        for (const OrderCase &c : OrderCases()) {
            if (c.intraday)
                continue; // the server hands out daily bars only
            SCOPED_TRACE(std::string(plugin) + ": " + c.what);
            std::vector<Tc2000Bar> prices;
            for (std::size_t k = 0; k < c.moments.size(); ++k) {
                const double close = double(k + 1);
                prices.push_back({c.moments[k].date, close, close + 0.5, close - 0.5, close, 100});
            }
            Put("IBM.day", Tc2000PricesFile(prices));
            r->GetMenuLine(0);
            ASSERT_EQ(r->ReadMaster(list, CollectReport), 1);
            Messages().clear();
            const std::vector<ReaderBar> bars = r->ReadBars("", 0);
            ASSERT_EQ(bars.size(), c.kept.size());
            for (std::size_t n = 0; n < bars.size(); ++n) {
                EXPECT_EQ(bars[n].date, c.moments[std::size_t(c.kept[n])].date) << n;
                EXPECT_FLOAT_EQ(bars[n].close, float(c.kept[n] + 1)) << n;
            }
            const std::string message = OrderMessage(c, "IBM (TC2000 server)", false);
            if (message.empty())
                EXPECT_THAT(Messages(), IsEmpty());
            else
                EXPECT_THAT(Messages(), ElementsAre(message));
        }
    }
    EXPECT_THAT(g_failures, IsEmpty());
}

// A price file whose last line was cut: the line lacks fields of the server's records (date,
// open, high, low, close and volume), so it is no bar; it is left out and counted in the one
// message, through both server data types. A cut inside the volume leaves a record that no
// field tells from a whole one: its bar stays, and the message says that the file's last line
// lacks the line end of the lines before it and may be cut.
TEST_F(RdcomlistTest, ACutLastLineIsLeftOutAndTold)
{
    Register();
    Put("Symbols.txt", "12,IBM,1,Intl\r\n");
    Put("ChartLists.txt", "L=IBM\r\n");
    const std::string head = "20261207,1,2,1,1,5\r\n20261208,1,2,1,1.5,5\r\n";
    const std::string last = "20261209,1.25,2.5,1,2,5000";
    for (const auto &[plugin, list] : {std::pair{"rdcomlist", "0"}, std::pair{"rdcomver", "-1"}}) {
        auto r = Load(plugin);
        const std::string unended =
            "the file's last line ends without a line end and may be cut\nIBM (TC2000 server)";
        // Cut after every one of its characters: inside each of its fields, and whole.
        for (std::size_t length = 1; length <= last.size(); ++length) {
            const std::string cut = last.substr(0, length);
            SCOPED_TRACE(std::string(plugin) + ": " + cut);
            Put("IBM.day", head + cut);
            r->GetMenuLine(0);
            ASSERT_EQ(r->ReadMaster(list, CollectReport), 1);
            Messages().clear();
            const std::vector<ReaderBar> bars = r->ReadBars("", 0);
            const bool whole = length > last.rfind(',') + 1;
            ASSERT_EQ(bars.size(), whole ? 3u : 2u);
            EXPECT_FLOAT_EQ(bars[1].close, 1.5f);
            if (whole) {
                EXPECT_EQ(bars[2].date, 20261209);
                EXPECT_EQ(bars[2].volume, std::stoi(cut.substr(last.rfind(',') + 1)));
                EXPECT_THAT(Messages(), ElementsAre("Damaged data: " + unended));
            } else {
                EXPECT_THAT(Messages(),
                            ElementsAre("Damaged data: 1 record left out (no calendar date, a "
                                        "price that is no finite number, or a high below the "
                                        "low), and " +
                                        unended));
            }
        }
        // A file whose every line lacks a line end (its one line) shows nothing to tell a cut
        // by; nor does one whose line end is followed by blanks only.
        for (const std::string &prices : {last, last.substr(0, last.size() - 2), head + "  "}) {
            SCOPED_TRACE(std::string(plugin) + ": " + prices);
            Put("IBM.day", prices);
            r->GetMenuLine(0);
            ASSERT_EQ(r->ReadMaster(list, CollectReport), 1);
            Messages().clear();
            EXPECT_EQ(r->ReadBars("", 0).size(), prices == head + "  " ? 2u : 1u);
            EXPECT_THAT(Messages(), IsEmpty());
        }
    }
    EXPECT_THAT(g_failures, IsEmpty());
}

// The server's price file rewritten in place while the server reads it, as an updater does it:
// opened with truncation, then another history written whole. Once, just after the server's
// first read of it: the server reads it again and the chart gets the new history whole, with
// nothing told. Again after every second read, both histories in turn: after its last reading
// the server gives the lines read before that reading's change, each bar one history's at its
// place and all of one, and the rewrite is told once.
TEST_F(RdcomlistTest, APriceFileRewrittenWhileTheServerReadsItGivesOneHistorysBars)
{
    Register();
    Put("Symbols.txt", "12,IBM,1,Intl\r\n");
    Put("ChartLists.txt", "L=IBM\r\n");
    // More than the server's block of 1 MiB (its read of the file takes two reads at least),
    // and no more bars than it hands out.
    constexpr int kBars = 24000;
    const auto history = [](double add) {
        std::vector<Tc2000Bar> bars;
        const int64_t first = varnak::readers::DaysFromCivil(1990, 1, 1);
        for (int k = 0; k < kBars; ++k) {
            const double c = 10.125 + k % 500 + add;
            bars.push_back(
                {varnak::readers::CivilFromDays(first + k), c, c + 1, c - 1, c, 1234567});
        }
        return Tc2000PricesFile(bars);
    };
    const std::string histories[2] = {history(0), history(3000)};
    ASSERT_GT(histories[0].size(), std::size_t(1) << 20);
    const std::string path = data() + "/IBM.day";
    const auto ofHistory = [](const ReaderBar &bar, std::size_t k, double add) {
        // The server hands the bars out newest first, the plug-in turns them: bar k is line k.
        return bar.close == float(10.125 + k % 500 + add) &&
               bar.high == float(10.125 + k % 500 + add + 1);
    };
    auto r = Load();
    for (const bool keepsChanging : {false, true}) {
        SCOPED_TRACE(keepsChanging ? "rewritten after every second read" : "rewritten once");
        Put("IBM.day", histories[0]);
        struct stat file;
        ASSERT_EQ(::stat(path.c_str(), &file), 0);
        int reads = 0, rewrites = 0;
        g_afterRead = [&](int fd) {
            struct stat info;
            if (::fstat(fd, &info) != 0 || info.st_ino != file.st_ino)
                return;
            ++reads;
            if (keepsChanging ? reads % 2 != 0 : reads != 1)
                return;
            const std::string &bytes = histories[++rewrites % 2];
            const int out = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(out, 0);
            EXPECT_EQ(::write(out, bytes.data(), bytes.size()), ssize_t(bytes.size()));
            ::close(out);
        };
        r->GetMenuLine(0);
        ASSERT_EQ(r->ReadMaster("0", CollectReport), 1);
        Messages().clear();
        const std::vector<ReaderBar> bars = r->ReadBars("", 0);
        g_afterRead = nullptr;
        EXPECT_GT(rewrites, 0);
        if (!keepsChanging) {
            ASSERT_EQ(bars.size(), std::size_t(kBars));
            for (std::size_t k = 0; k < bars.size(); ++k)
                ASSERT_TRUE(ofHistory(bars[k], k, 3000)) << k << ": " << bars[k].close;
            EXPECT_THAT(Messages(), IsEmpty());
            continue;
        }
        ASSERT_GT(bars.size(), 0u);
        ASSERT_LT(bars.size(), std::size_t(kBars));
        const double add = ofHistory(bars[0], 0, 0) ? 0 : 3000;
        for (std::size_t k = 0; k < bars.size(); ++k)
            ASSERT_TRUE(ofHistory(bars[k], k, add)) << k << ": " << bars[k].close;
        EXPECT_THAT(Messages(),
                    ElementsAre("Damaged data: the file was rewritten while it was read (another "
                                "program wrote it anew); the bars after the change are missing\n"
                                "IBM (TC2000 server)"));
        // Left alone, the file reads whole.
        Messages().clear();
        ASSERT_EQ(r->ReadMaster("0", CollectReport), 1);
        EXPECT_EQ(r->ReadBars("", 0).size(), std::size_t(kBars));
        EXPECT_THAT(Messages(), IsEmpty());
    }
    EXPECT_THAT(g_failures, IsEmpty());
}
