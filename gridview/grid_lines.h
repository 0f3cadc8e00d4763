#pragma once
// Colour grid lines: vertical lines across the price pane at the bars where a calendar or lunar
// cycle turns over, each in one of four colours with its letter at the top of the pane, the
// colour advancing from cycle to cycle. They are drawn on every repaint at the start of the
// price series' after-draw pass, straight onto the canvas, from the bars and the main window's
// settings; nothing is kept between repaints.
#include <string>

class TMDIChild;

namespace gridview
{

// Installs the painters into the chart window's price-series after-draw pass.
void Install();

// Every painter the chart's period and the main window's settings ask for, in their order.
void DrawColourGridLines(TMDIChild &chart);

// The six painters. Each tests its own guard and draws nothing when it fails.
void DrawMoonLinesIntraday(TMDIChild &chart); // first bar of each day
void DrawMoonLinesOrlek(TMDIChild &chart);    // first bar of each week (Monday)
void DrawMoonLinesDaily(TMDIChild &chart);    // full moons
void DrawMoonLinesMedium(TMDIChild &chart);   // every third lunar month
void DrawMoonLinesLong(TMDIChild &chart);     // years from the first Thursday
void DrawMoonLinesSltd(TMDIChild &chart);     // the 57-month cycle

// --- The cycle arithmetic, on whole-day date serials (day 0 = 1899-12-30) ---
// Days between 1900-01-01 and the date.
int DaysSince1900(int serial);
// Whole lunar months of 29.531124 days in a day count.
int LunarMonths(int days);
// Whole years of 365.25 days from the same day and month of 1600 to the date.
int YearsSince1600(int serial);
// The day of the first full moon (UT) at or after 0:00 UT of the date.
int NextFullMoonDay(int serial);
// The first Monday after the date (a Monday gives the Monday a week later).
int NextMonday(int serial);
// The first Thursday on or after 1 January of the year after the date's year.
int FirstThursdayOfNextYear(int serial);
// Months from 1700-01-31 to the date, a month's last day counting as day 0 of the next month:
// `total` months in all, `months` the part after whole years (0 to 11).
void MonthsSince1700(int serial, int &total, int &months);

// The letter and the colour (0x00BBGGRR) of index k (0 to 3) of a colour order ("GRBO",
// "RBOG", "OGRB").
char SequenceLetter(const char *sequence, int k);
int LetterColour(char letter);

} // namespace gridview
