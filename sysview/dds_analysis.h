#pragma once
// The five-point analysis of the DDS system over a chart's daily bars: from the start bar the
// user picked (point 5, taken as a low or a high) it finds the four earlier turning points,
// applies the user's requests to move points further back, counts the days from point 1 to
// point 5, finds the entry point and the actual entry after the start bar and lays the
// baseline stop one price step beyond point 5. Plain arrays in, results out: the chart's pixel
// geometry (the baseline's slope and the rows of prices) comes in through DdsGeometry.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sysview
{

struct DdsBars {
    std::span<const double> open, high, low, close;
    // The date number (whole days since 1899-12-30) of every bar; 0 when it has none.
    std::span<const int> day;
    int Count() const { return static_cast<int>(close.size()); }
};

struct DdsGeometry {
    // Pixel row of a price on the price axis, and the price at a pixel row.
    std::function<int(double)> rowOf;
    std::function<double(int)> priceAt;
    // The price a line gains over 5 bars when it rises on the screen by the width of those 5
    // bars scaled by the screen's aspect ratio.
    double priceStep = 0;
    bool inverted = false;
};

// The item's price in its integer units, and those units written in the item's notation (the
// plain integer when not given).
struct DdsUnits {
    std::function<int(double)> units;
    std::function<std::string(int)> text;
};

struct DdsMark {
    int bar = 0;
    bool above = false; // the arrow points at the bar from above
    std::string label;  // "1" ... "5"
};

struct DdsAnalysis {
    // --- Inputs ---
    DdsBars bars;
    DdsGeometry geometry;
    DdsUnits units;
    bool stopsOnly = false;         // the chart's DDSZ1 is "S"
    std::array<int, 4> moveFlags{}; // move requests of P4, P3, P2, P1 (the chart's)

    // --- Results (the fields keep the names the chart's DDS object shows them under) ---
    char Mode = ' ';
    char StartMode = ' ';
    int StartBar = 0;
    int StartDay = 0; // date number of the start bar
    int EntryBar = 0;
    double ActualEntry = 0;
    int ActualEntryBar = 0;
    int EntryBarCopy = 0;
    double EntryPriceCopy = 0;
    double Baseline = 0;
    std::string ErrorText;
    std::string SummaryText = " ";
    bool OutOfRange = false;
    std::array<std::string, 12> InfoLines;
    std::vector<DdsMark> Marks;
    // The entry arrow: at bar EntryArrowBar and price EntryArrowPrice; none while EntryArrowBar
    // is below 0.
    int EntryArrowBar = -1;
    double EntryArrowPrice = 0;
    // The baseline points (bar, price) of every pass.
    std::vector<std::pair<int, double>> BaselinePoints;
    int Passes = 0;

    // Working state.
    int P1 = 0, P2 = 0, P3 = 0, P4 = 0, P5 = 0;
    int SavedP1 = 0, SavedP2 = 0, SavedP3 = 0, SavedP4 = 0, SavedP5 = 0;
    int SearchFrom = 0, P3From = 0, P2From = 0, P1From = 0;
    int MovingPoint = 0;
    std::array<int, 4> MoveRequests{}; // P4, P3, P2, P1
    std::array<int, 4> MoveCounts{};   // P1, P2, P3, P4
    std::array<int, 4> MovesLeft{};    // P1, P2, P3, P4
    int MovePass = 0;
    int DaysP1P5 = 0;
    double PriceStep = 0;
    double StepPixels = 0;
    char WorkMode = ' ';

    // The analysis from `startBar` with the mode text ("L" or "H"): 1 done (also when no
    // configuration was drawn), 0 failed with ErrorText set.
    int Analyze(int startBar, const std::string &modeText);

    bool IsEmptyBar(int bar) const;
    int PriorSwingHigh(int bar) const;
    int PriorSwingLow(int bar) const;
    int IsLocalHigh(int bar) const;
    int IsLocalLow(int bar) const;
    double StepPixelsAt(int bar, double fallback) const;

  private:
    // The search works on one orientation: for a low start A-points (P5, P3, P1) are lows and
    // B-points (P4, P2) highs; a high start negates both, so every comparison reads the same.
    double A(int b) const;
    double B(int b) const;
    bool low_ = true;
    double High(int b) const;
    double NegLow(int b) const;
    int SwingHighOf(int bar, const std::function<double(int)> &v) const;
    int LocalHighOf(int bar, const std::function<double(int)> &v) const;
    bool Valid(int b) const { return !IsEmptyBar(b); }
    bool SearchPattern();
    void AddMarks();
    void CountDays();
    void Entry();
    void EntryTexts(int e);
    void LayBaseline();
    std::string PriceText(const char *label, int value) const;
    int steps_ = 0;
};

// The text of an arrow of the DDS arrows: "E" for the horizontal entry arrow, else the point
// number of its place among the point marks ("1" ... "5"; "5" beyond).
std::string DdsMarkText(int valueIndex, bool horizontal);

// What the engine feed sets in the Zarvo Plus block while it walks the bars: the end day once a
// bar lies past the volatility stop-out day, and the reference price from the first bar on or
// after it (with no stop-out day, the first bar's close). Both stay once set.
void ApplyDdsEndDay(int stopOutDay, int barDay, double barClose, int &endDay,
                    double &referencePrice);

} // namespace sysview
