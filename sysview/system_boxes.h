#pragma once
// What the chart shows of the library systems: the information boxes of a click on the Jolv
// and Zarvo Plus lines, the system lines themselves, the price box's system lines, the Jolv
// projection candles, and the measure of a multi-line box text.
#include "charting/Charting.h"

#include <string>

class TMDIChild;

namespace sysview
{

// The texts of the two boxes (the click handlers show them).
std::string JolvBoxText(TMDIChild &c);
std::string ZarvoPlusBoxText(TMDIChild &c);
void JOLVSeriesClick(TMDIChild &c, charting::TChartSeries *Sender, int ValueIndex);
void ZPSeriesClick(TMDIChild &c, charting::TChartSeries *Sender, int ValueIndex);

// The largest pixel width of the text's lines in the chart canvas font; a run of carriage
// returns is one break, so `lineCount` counts no empty lines. 0 for an empty text.
int WidestLineWidth(TMDIChild &c, const std::string &text, int &lineCount);

// Mirrors the bars before the last bar into the blank positions after it.
void BuildJolvProjection(TMDIChild &c);

// Puts the Jolv and Zarvo Plus lines for the bars in view onto JOLVSeries and ZPSeries.
void PlaceSystemLines(TMDIChild &c);
// The chart's bars are about to be loaded again: the bars the lines start on are looked up
// anew.
void ForgetSystemLineBars(TMDIChild &c);

// The price box's lines of the TCI system, the Jolv system and Zarvo Plus for the bar.
std::string PriceBoxSystemLines(TMDIChild &c, int bar);

// Whether the chart's symbol (trailing blanks and control characters removed; compared exactly,
// with case) is one of the bond and note futures whose prices are written in their contract
// notation: "US", "US2", "TU", "TU2", "TY", "TY2".
bool DdsSplitSymbol(const TMDIChild &c);

// The entry text of a system record with the price in the item's units in place of its
// marker ("%ld" or "%d"); the text is never used as a format.
std::string ShownEntryText(const char *text, size_t size, long value);
// The same with the price already written (in the item's contract notation, say).
std::string ShownEntryText(const char *text, size_t size, const std::string &price);

} // namespace sysview
