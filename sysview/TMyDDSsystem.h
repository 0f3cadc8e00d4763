#pragma once
// The five-point DDS system of one daily chart: from the bar the user picked it finds the
// configuration (DdsAnalysis), marks the points with numbered arrows and the entry with an "E"
// arrow, draws the baseline stop and hands the trade to Zarvo Plus in its DDS stop mode, whose
// trailing stop and money result the chart's system boxes and DDS callout show. It can also
// shade the middle third of the last 52 weeks' range.
#include "charting/Charting.h"
#include "core/datetime.h"
#include "sysview/dds_analysis.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TMDIChild;

class TMyDDSsystem
{
  public:
    explicit TMyDDSsystem(TMDIChild *owner);
    ~TMyDDSsystem();
    TMyDDSsystem(const TMyDDSsystem &) = delete;
    TMyDDSsystem &operator=(const TMyDDSsystem &) = delete;

    void Clear();
    void Run();
    int Analyze(int startBar, const std::string &modeText);
    void AddMarkAbove(int bar, const char *label);
    void AddMarkBelow(int bar, const char *label);
    void SeriesClick(charting::TChartSeries *Sender, int ValueIndex, charting::TMouseButton Button,
                     charting::TShiftState Shift, int X, int Y);
    void ShowEntryPoint();
    void AfterDrawHook(const void *record);
    static int BarDateNumber(TMDIChild *chart, int bar);
    static void ShowYearThirdsBand(TMDIChild *chart);
    void RunStopSystem();
    void RefreshVolatility();
    // The text of the summary and entry-point box.
    std::string EntryPointText() const;
    // The text drawn at arrow `valueIndex` (GetMarkText).
    std::string GetMarkText(int valueIndex) const;

    int MarkColour = 0;
    TMDIChild *Owner;
    char Mode = ' ';
    charting::TArrowSeries *Arrows = nullptr;
    charting::TPointSeries *Stops = nullptr;
    bool FirstRun = true;
    int ScanBar = 0;
    int BarDate = 0;
    TDateTime StartDate = 0;
    char StartMode = ' ';
    int StartBar = 0;
    int EntryBar = 0;
    double Baseline = 0;
    double ActualEntry = 0;
    int ActualEntryBar = 0;
    int EntryBarCopy = 0;
    double EntryPriceCopy = 0;
    bool ShowSummary = false;
    std::string ErrorText;
    std::string SummaryText = " ";
    std::array<std::string, 12> InfoLines;
    // The last analysis (its points and working state).
    sysview::DdsAnalysis Analysis;

  private:
    void AddMark(int bar, const char *label, bool above);
    void DrawMarkTexts();
    double PriceStepOnScreen() const;
    std::unique_ptr<charting::TArrowSeries> arrows_;
    std::unique_ptr<charting::TPointSeries> stops_;
    // Copies of the bars the analysis reads.
    std::vector<double> open_, high_, low_, close_;
    std::vector<int> days_;
};
