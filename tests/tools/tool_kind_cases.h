#pragma once
// The drawing-tool kinds as the user places them through the main window: each kind's menu
// command, its presses on the plot, a spot where a right click hits the placed tool, and its
// dialog. The tools are drawn in a colour no bar is drawn in.
#include <QColor>

#include <optional>
#include <vector>

namespace tool_cases
{

inline constexpr int kToolRef = 0xFF00FF; // magenta: no bar is drawn in it
inline const QColor kTool(255, 0, 255);

// A point of the plot: bars from the first in view and height as a fraction of the plot.
struct At {
    double bar, height;
};

// One kind as the user meets it: its command, its presses (each released where it was pressed,
// except a drag that ends at `dragTo`), a spot where a right click hits the placed tool, and
// its dialog.
struct KindCase {
    const char *menu;
    const char *countKey;
    const char *dialog;
    std::vector<At> presses;
    At hit;
    std::optional<At> dragTo = std::nullopt;
};

inline const std::vector<KindCase> &Kinds()
{
    static const std::vector<KindCase> kinds = {
        {"FibonacciTime11", "FIBTIMECOUNT", "frmFibTimeSetup", {{20, 0.2}}, {40, 0.7}, At{20, 0.7}},
        {"FibonacciTime21",
         "FIBTIME2COUNT",
         "frmFibTime2Setup",
         {{20, 0.2}},
         {40, 0.7},
         At{20, 0.7}},
        {"FibonacciTime31",
         "FIBTIME3COUNT",
         "frmFibTime3Setup",
         {{20, 0.2}},
         {40, 0.7},
         At{20, 0.7}},
        {"FibonacciPriceindevelopment1",
         "FIBPRICECOUNT",
         "frmFibPriceSetup",
         {{10, 0.2}, {30, 0.6}},
         {40, 0.2}},
        {"FibonacciPriceExtension1",
         "FIBPRICEextCOUNT",
         "frmFibPriceExtSetup",
         {{10, 0.2}, {30, 0.6}},
         {40, 0.2}},
        {"Elliot1",
         "ELLIOTTWAVECount",
         "frmElliottWaveSetup",
         {{5, 0.8}, {10, 0.4}, {15, 0.6}, {20, 0.2}, {25, 0.45}, {30, 0.1}},
         {40, 0.8}},
        {"FibonacciAlternatePriceProjection1",
         "FIBAPPCOUNT",
         "frmFibAPPSetup",
         {{10, 0.2}, {20, 0.5}, {30, 0.4}},
         {40, 0.4}},
        {"FibonacciTime2",
         "FIBATPCOUNT",
         "frmFibATPSetup",
         {{10, 0.1}, {20, 0.2}, {30, 0.05}},
         {40, 0.05}},
        {"FibonacciTimeExtension1",
         "FIBEXTCOUNT",
         "frmFibEXTSetup",
         {{10, 0.1}, {20, 0.05}},
         {40, 0.05}},
    };
    return kinds;
}

} // namespace tool_cases
