// Opening a chart window when it is first shown: its names and bar period, the period-free
// chart INI (pass 1), the per-period chart INI (pass 2) with display keys, drawing tools,
// Andrews lines, study and system flags, trend lines, notes and what-if values, and the
// completion that colours the chart, creates its objects and runs the first recalculation.
#include "TMDIChild.h"
#include "chart_ini_writer.h"

#include "TMyCandleSeries.h"
#include "chart_names.h"
#include "core/files.h"
#include "core/numbered_keys.h"
#include "core/numfmt.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "kinds.h"
#include "live_updates.h"
#include "market_tables.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "stored_numbers.h"
#include "ui/application.h"
#include "ui/menu.h"
#include "ui/messagebox.h"
#include "ui/mru.h"

#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <array>

using namespace charting;

namespace
{
// Stored counts of tools, lines and notes above this are taken as this many: a damaged count
// never makes the opening allocate millions of objects.
constexpr int kMaxStoredObjects = 1000;

int CappedCount(int count)
{
    return std::min(count, kMaxStoredObjects);
}

using chart::StoredKind;

// Field `index` of a stored list as a price, date or bar position: 0, as for a missing field,
// when no bar could carry it (a word such as "inf" or a number beyond a double's range among
// them).
double StoredField(const std::vector<std::string> &fields, size_t index, StoredKind kind)
{
    const double v = CommaListNumberOrNaN(fields, index);
    return chart::UsableStored(kind, v) ? v : 0;
}

// The first N fields of a stored list, each a price, date or bar position as `kinds` says;
// false when one of them is a number no bar could carry. A bar, or a line, with such a field
// is left out as a reader leaves out a bar with a damaged price: read as 0 it would stretch the
// price axis down to 0.
template <size_t N>
bool StoredFields(const std::vector<std::string> &fields, const std::array<StoredKind, N> &kinds,
                  std::array<double, N> &out)
{
    for (size_t i = 0; i < N; ++i) {
        out[i] = CommaListNumberOrNaN(fields, i);
        if (!chart::UsableStored(kinds[i], out[i]))
            return false;
    }
    return true;
}

// The bar periods in minutes the Time Period menu offers; any other stored period is the
// daily one.
int OfferedBarMinutes(int minutes)
{
    for (int offered : {1, 3, 5, 10, 15, 30, 60, 1440, 10080, 43200})
        if (minutes == offered)
            return minutes;
    return 1440;
}

// A stored day serial within the calendar, else 0 (none).
int StoredDay(int day)
{
    return day >= 0 && day <= chart::kLastStoredDay ? day : 0;
}

// A stored move counter of a DDS point: the number of moves asked for it. The system runs over
// every bar of the chart, not a page, and each move takes the point at least one bar further
// back, so a point on a long chart can be moved thousands of times; no chart holds more bars
// than the most an int counts, so a count that high was never asked for.
int StoredMoveCount(int count)
{
    return count >= 0 && count < chart::kMostChartBars ? count : 0;
}

constexpr std::array<StoredKind, 4> kDatedLine = {StoredKind::Date, StoredKind::Price,
                                                  StoredKind::Date, StoredKind::Price};
constexpr std::array<StoredKind, 4> kPlacedLine = {StoredKind::BarPosition, StoredKind::Price,
                                                   StoredKind::BarPosition, StoredKind::Price};

bool ReportRunning()
{
    return JolvReportRunning || TciReportRunning || ZarvoPlusReportRunning;
}

bool MenuChecked(const TMainForm *main, const char *name)
{
    if (!main)
        return false;
    const auto &items = main->Menus().Items();
    auto it = items.find(name);
    return it != items.end() && it->second->Checked();
}

// Whether the chart's item gives intraday bars. The live source answers per period as the
// chart loads; a file reader by the format of the item. A stored intraday flag (a hand edit, a
// damaged key, a template saved from another data type) means nothing for a daily item. A
// reader that cannot tell leaves the stored flag to stand.
bool ItemGivesIntraday(const TMainForm *main, const std::string &chartName)
{
    if (DataType == 12 || !ReaderTable.GetFormat)
        return true;
    if (!main || !main->ItemList)
        return false;
    const int index = main->ItemList->IndexOf(chartName);
    if (index < 0)
        return false;
    const char *format = ReaderTable.GetFormat(index);
    return format && format[0] == 'I';
}

} // namespace

std::string TMDIChild::ChartFilePath(const std::string &symbolPart, const std::string &suffix) const
{
    const std::string portfolio = owner_ ? owner_->PortfolioName : std::string();
    return ProgramFile(SafeFileNamePart(portfolio) + SafeFileNamePart(symbolPart) +
                       SafeFileNamePart(suffix) + ".INI");
}

std::string TMDIChild::NoteFilePath(int index) const
{
    return NoteFilePath(index, PeriodSuffix);
}

std::string TMDIChild::NoteFilePath(int index, const std::string &suffix) const
{
    const std::string portfolio = owner_ ? owner_->PortfolioName : std::string();
    // Also while a template is saved or applied: notes belong to their chart, never to a
    // template.
    return ProgramFile(Format("%sNote%d.TXT",
                              SafeFileNamePart(portfolio) + SafeFileNamePart(SymbolFile) +
                                  SafeFileNamePart(suffix),
                              index));
}

void TMDIChild::FormShow(QObject *Sender)
{
    PrepareChart();
    SetChartIdentity();
    ReadPeriodFreeFile();
    ReconcilePeriod();
    // The whole reading of the per-period file is one protected block: a failure shows its
    // message, the rest of the file is not read, and the opening still completes.
    try {
        OpenPerPeriodFile();
        ReadDisplayKeys();
        ReadToolLists();
        ReadAndrewsStudiesSystems();
        ConvertOldTrendLines();
        ReadTrendLines();
        ReadNotes(Sender);
        ReadWhatIf();
    } catch (const std::exception &e) {
        ShowStepError(e);
    }
    CompleteOpening(Sender);
}

void TMDIChild::PrepareChart()
{
    Chart1->RightAxis->SetDesiredIncrement(0.001);
    Chart1->RightAxis->SetValueFormat("#,##0.###");
    MouseDownPending = false;
    UseParaZarvoP = false;
    CursorBar = -1;
    DdsRerunPending = false;
    SkipNextMouseMove = true;
    Series1->Clear();

    // The bar series becomes series 0, drawn first, under every study.
    Bars = std::make_unique<TMyCandleSeries>(this);
    Bars->SetName("BarSeries");
    Bars->SetParentChart(Chart1);
    Bars->SetHorizAxis(Chart1->BottomAxis);
    Bars->SetVertAxis(Chart1->RightAxis);
    Chart1->ExchangeSeries(Chart1->SeriesIndexOf(Bars.get()), 0);
    Bars->OnAfterDrawValues = [this](TChartSeries *s) { Series1AfterDrawValues(s); };
    Bars->OnBeforeDrawValues = [this](TChartSeries *s) { AllBeforeDrawValues(s); };

    ScrollBar1->setVisible(MenuChecked(owner_, "ViewScrollbar1"));

    YearThirdsBand = std::make_unique<TColorBandTool>();
    YearThirdsBand->SetParentChart(Chart1);
    YearThirdsBand->SetActive(false);
    YearThirdsBand->Axis = Chart1->LeftAxis;
    YearThirdsBand->DrawBehind = true;
    YearThirdsBand->BrushStyle = bsSolid;
    YearThirdsBand->Transparency = 60;

    TrendLinesOn = NotesOn = NoteEditing = false;
    if (owner_)
        ChartTool1->Pen.Color = owner_->TrendLineColor;
    FibPickState = FIBOn = AndrewsPick = AndrewsDragged = false;
    AndrewsLines.Index = 0;
    DDSthirdOn = DDSPick = DDSOn = false;
    ChartTool1->Series = Bars.get();
    BlankBarsAppended = false;
    LastLoadEnd = 0;
    CutDate = 0;
}

void TMDIChild::SetChartIdentity()
{
    std::string line = itemLine_;
    if (line.empty())
        line = ::FromQString(windowTitle());

    SymbolFile = ChartSymbolPart(line, DataType == 12);

    if (owner_) {
        PeriodSuffix = pendingPeriod_;
        owner_->PendingPeriod.clear();
    }
    ChartName = line;
    IniSection = ChartSectionName(line, SymbolFile);
}

void TMDIChild::TellUnreadableChartFile(const std::string &path, const std::string &why)
{
    if (why.empty() || path == toldUnreadable_)
        return;
    toldUnreadable_ = path;
    MessageBox("The chart file " + path + " cannot be read: " + why +
                   ".\r\rThe chart opens without what the file holds, and nothing is written "
                   "over it.",
               ApplicationTitle(), MB_ICONWARNING);
}

void TMDIChild::ReadPeriodFreeFile()
{
    const std::string portfolio = owner_ ? owner_->PortfolioName : std::string();
    const bool templateBusy = owner_ && owner_->TemplateBusy;

    ChartIniName = ChartFilePath(SymbolFile, "");
    if (!FileExists(ChartIniName)) {
        if (!templateBusy && !ReportRunning() && SomethingToRead(ChartIniName))
            TellUnreadableChartFile(ChartIniName, UnreadableReason(ChartIniName));
        ChartIniName = ProgramFile(SafeFileNamePart(SymbolFile) + ".INI");
    }
    if (templateBusy) {
        ChartIniName = ChartFilePath("template", "");
        SavedSection = IniSection;
        IniSection = "template";
    }
    if (ReportRunning()) {
        FormStateActive = false;
        ChartIniName = ProgramFile(SafeFileNamePart(portfolio) + "dummy.ini");
        DeleteFile(ChartIniName);
        PeriodSuffix.clear();
    }

    try {
        TIniFile ini(ChartIniName);
        TellUnreadableChartFile(ChartIniName, ini.Unreadable());
        const std::string &s = IniSection;
        BarMinutes = ini.ReadInteger(s, "IntraDayTimePeriod", 1440);
        IntraDay = ini.ReadBool(s, "IntraDay", false) && ItemGivesIntraday(owner_, ChartName);
        if (DataType == 12) {
            // Daily bars name their period by its code here, as a stored session does.
            PeriodSuffix =
                BarMinutes == 1440 ? std::string("~D") : LivePeriodSuffix(BarMinutes, PeriodSuffix);
        } else {
            Daily = ini.ReadBool(s, "Daily", true);
        }
        // A period the menu does not offer chose no period above; it is not kept either.
        BarMinutes = OfferedBarMinutes(BarMinutes);
        Weekly = ini.ReadBool(s, "Weekly", false);
        Monthly = ini.ReadBool(s, "Monthly", false);
        Quarterly = ini.ReadBool(s, "Quarterly", false);
        Yearly = ini.ReadBool(s, "Yearly", false);
        if (ReportRunning()) {
            IntraDay = false;
            Daily = true;
            Weekly = Monthly = Quarterly = Yearly = false;
            DDSOn = DDSthirdOn = false;
        }
        if (!Daily && !Weekly && !Monthly && !Quarterly && !Yearly)
            Daily = true;
        TCIOn = ini.ReadBool(s, "TCI", false);
        JolvOn = ini.ReadBool(s, "JOLV", false);
        TCIsystemOn = ini.ReadBool(s, "TCIsystem", false);
        ZarvoPlusOn = ini.ReadBool(s, "ZARVOPLUS", false);
        ShowIMT = ini.ReadBool(s, "IMT", true);
        ShowMDM = ini.ReadBool(s, "MDM", true);
        ShowLNG = ini.ReadBool(s, "LNG", true);
        Comm = ini.ReadBool(s, "Comm", true);
        Stock = ini.ReadBool(s, "Stock", false);
        if (templateBusy) {
            Reference = owner_->CarryReference;
            UseShort = owner_->CarryUseShort;
        } else {
            // A reference no row of the tables has names no turning-point file: none.
            Reference = ini.ReadInteger(s, "Reference", -1);
            if (!chart::ReferenceKnown(Comm, Stock, Reference))
                Reference = -1;
            UseShort = ini.ReadInteger(s, "UseShort", Reference);
            if (!chart::ReferenceKnown(false, false, UseShort))
                UseShort = Reference;
        }
        (void)ini.ReadBool(s, "Inverted", false);
        Inverted = false; // turning points always open upright
        IMTlines = ini.ReadBool(s, "IMTlines", true);
        Forex = ini.ReadBool(s, "FOREX", false);
    } catch (const std::exception &e) {
        ShowStepError(e);
    }
    if (templateBusy)
        IniSection = SavedSection;
}

void TMDIChild::ReconcilePeriod()
{
    if (PeriodSuffix.empty()) {
        if (IntraDay) {
            PeriodSuffix = "~I" + IntToStr(BarMinutes);
            // The file's flags may name a daily period beside it (its default when none is
            // set): the chart is in one period, as a reopening in its own code reads it.
            Daily = Weekly = Monthly = Quarterly = Yearly = false;
        } else if (Daily)
            PeriodSuffix.clear();
        else if (Weekly)
            PeriodSuffix = "~W";
        else if (Monthly)
            PeriodSuffix = "~M";
        else if (Quarterly)
            PeriodSuffix = "~Q";
        else if (Yearly)
            PeriodSuffix = "~Y";
    } else {
        IntraDay = Daily = Weekly = Monthly = Quarterly = Yearly = false;
        // An intraday code for an item without intraday bars opens the daily chart.
        if (PeriodSuffix.compare(0, 2, "~I") == 0 && !ItemGivesIntraday(owner_, ChartName))
            PeriodSuffix = "~D";
        if (PeriodSuffix.compare(0, 2, "~I") == 0)
            IntraDay = true;
        else if (PeriodSuffix == "~D")
            Daily = true;
        else if (PeriodSuffix == "~W")
            Weekly = true;
        else if (PeriodSuffix == "~M")
            Monthly = true;
        else if (PeriodSuffix == "~Q")
            Quarterly = true;
        else if (PeriodSuffix == "~Y")
            Yearly = true;
        // A code the program does not know (a hand edit, another version's) opens the daily
        // chart, which is then saved and listed as daily: under the unknown code its file
        // would be one no period reads, and the next start would drop the chart.
        if (!IntraDay && !Daily && !Weekly && !Monthly && !Quarterly && !Yearly) {
            Daily = true;
            PeriodSuffix = "~D";
        }
    }
    if (PeriodSuffix == "~D")
        PeriodSuffix.clear();
}

void TMDIChild::OpenPerPeriodFile()
{
    const std::string portfolio = owner_ ? owner_->PortfolioName : std::string();
    if (owner_ && owner_->TemplateBusy) {
        ChartIniName = ChartFilePath("template", PeriodSuffix);
        SavedSection = IniSection;
        IniSection = "template";
    } else {
        ChartIniName = ChartFilePath(SymbolFile, PeriodSuffix);
    }
    notesSuffix_ = PeriodSuffix;
    // A file of its own that stands but is no file to read (a pipe, a folder) is passed over
    // for the period-free one; the close will not write over it, and the user knows that
    // before working on the chart.
    if (!ReportRunning() && !FileExists(ChartIniName) && SomethingToRead(ChartIniName))
        TellUnreadableChartFile(ChartIniName, UnreadableReason(ChartIniName));
    if (!FileExists(ChartIniName)) {
        ChartIniName = ChartFilePath(SymbolFile, "");
        notesSuffix_.clear();
    }
    if (ReportRunning()) {
        ChartIniName = ProgramFile(SafeFileNamePart(portfolio) + "dummy.ini");
        DeleteFile(ChartIniName);
        PeriodSuffix.clear();
        notesSuffix_.clear();
    }
    ChartIni = std::make_unique<TIniFile>(ChartIniName);
    if (!ReportRunning())
        TellUnreadableChartFile(ChartIniName, ChartIni->Unreadable());
    // An applied template's swing limit goes with its other settings.
    chart_ini::SetTemplateSwingLimit(*this, owner_ && owner_->TemplateBusy
                                                ? ChartIni->ReadFloat("template", "SwingLIMIT", 0)
                                                : 0);

    BarMinutes = OfferedBarMinutes(ChartIni->ReadInteger(IniSection, "IntraDayTimePeriod", 1440));
    IntraDay =
        ChartIni->ReadBool(IniSection, "IntraDay", false) && ItemGivesIntraday(owner_, ChartName);
    if (IntraDay)
        PeriodSuffix = "~I" + IntToStr(BarMinutes);
}

void TMDIChild::ReadDisplayKeys()
{
    TIniFile &ini = *ChartIni;
    const std::string &s = IniSection;
    (void)ini.ReadInteger(s, "WorM", 0);
    WorM = owner_ ? owner_->ColorLinesMode : 0; // the moon-line mode is the program setting
    Chart1->RightAxis->SetLogarithmic(ini.ReadBool(s, "LogScale", false));
    // The series' own style numbers; a number the series does not know shows bars.
    const int style = ini.ReadInteger(s, "Candlesticks", 1);
    Bars->CandleStyle =
        style >= csCandleStick && style <= csLine ? static_cast<TCandleStyle>(style) : csCandleBar;
    Chart1->RightAxis->SetInverted(ini.ReadBool(s, "InvertedPrices", false));
    // Every study's and chart-side system's flag stored under its own per-period key.
    for (const StudyKind &kind : StudyKinds())
        if (!kind.key.empty() && kind.flag)
            kind.flag(*this) = ini.ReadBool(s, kind.key, false);
}

void TMDIChild::ReadToolLists()
{
    TIniFile &ini = *ChartIni;
    const std::string &s = IniSection;
    for (const ToolKind &kind : ToolKinds()) {
        const int stored = CappedCount(ini.ReadInteger(s, kind.countKey, 0));
        kind.clear(*this);
        // Only the tools the file holds: a counted tool without its section would be an empty
        // one, which the next close writes out as a section of its own (a damaged count made
        // a thousand of them per list).
        int count = 0;
        for (int i = 0; i < stored; ++i) {
            const std::string section = Format(kind.sectionFormat.c_str(), s, i);
            if (!ini.SectionExists(section))
                continue;
            // A tool whose stored point cannot stand is not read (nor written back).
            if (kind.readOne(*this, ini, section))
                ++count;
        }
        kind.count(*this) = count;
    }
}

void TMDIChild::ReadAndrewsStudiesSystems()
{
    TIniFile &ini = *ChartIni;
    const std::string &s = IniSection;
    // The chart's own values in the bars dialog's ranges (0: the global value). A page of
    // fewer bars than the program's least holds little but blank bars, and an earlier build
    // stored such pages: they come back as the least.
    const int ownPage = ini.ReadInteger(s, "ThisMaxP", 0);
    ThisMaxP = ownPage <= 0 ? 0 : std::clamp(ownPage, kBarsPerPageMin, kBarsPerPageMax);
    ThisMaxS = std::clamp(ini.ReadInteger(s, "ThisMaxS", 0), 0, kSpareBarsMax);
    // The volatility stop and the parabolic study come back as they were stored, also both
    // on together (as Zarvo Plus lets the user have them): a period change or a reopening
    // keeps what the chart showed.
    UseParaZarvoP = ini.ReadBool(s, "UseParaZarvoP", false);
    if (UseParaZarvoP) {
        VOLITOn = false;
        PARAOn = true;
        ZarvoPlusOn = true;
    }

    if (ZarvoPlusReportRunning) {
        ZarvoPlusOn = true;
        UseParaZarvoP = PARAOn = owner_ && owner_->ParabolicReport;
        TCIsystemOn = false;
    }
    if (TciReportRunning) {
        TCIsystemOn = true;
        ZarvoPlusOn = UseParaZarvoP = false;
    }
    if (JolvReportRunning)
        JolvOn = TCIOn = true;

    // The DDS system runs on daily bars only: a chart of another period that reads the daily
    // chart's file (it has none of its own yet) leaves the daily chart's system there.
    const bool dailyFileBorrowed = !PeriodSuffix.empty() && notesSuffix_.empty();
    DDSOn = ini.ReadBool(s, "DDS", false) &&
            (Period() == chart::ChartPeriod::Daily || !dailyFileBorrowed);
    DDSthirdOn = false;
    DDSX1 = StoredDay(ini.ReadInteger(s, "DDSX1", 0));
    // The file holds "none" as one blank, which reading trims away: it comes back as the
    // blank, so that the next save writes the key as it stood.
    auto letter = [&](const char *key) {
        std::string v = ini.ReadString(s, key, " ");
        return Trim(v).empty() ? std::string(" ") : v;
    };
    DDSY1 = letter("DDSY1");
    DDSZ1 = letter("DDSZ1");
    DDSMoveFlags[0] = StoredMoveCount(ini.ReadInteger(s, "DDSmoveflag4", 0));
    DDSMoveFlags[1] = StoredMoveCount(ini.ReadInteger(s, "DDSmoveflag3", 0));
    DDSMoveFlags[2] = StoredMoveCount(ini.ReadInteger(s, "DDSmoveflag2", 0));
    DDSMoveFlags[3] = StoredMoveCount(ini.ReadInteger(s, "DDSmoveflag1", 0));
    if (ReportRunning())
        DDSOn = false;
}

void TMDIChild::ConvertOldTrendLines()
{
    TIniFile &ini = *ChartIni;
    const std::string s = TrimRight(IniSection);
    const std::string oldSection = Format("%s %s", s, "TrLines");
    const std::string section = Format("%s %s", s, "TrLines279");
    const int count = ini.ReadInteger(oldSection, "Count", -1);
    if (count <= -1)
        return;
    const std::vector<int> lines = NumberedKeys(ini, oldSection, "Line", count);
    // Marks the old section as converted before anything else, so it is converted only once.
    ini.WriteInteger(oldSection, "Count", -1);
    // An old section without lines adds nothing: the chart's current lines stay as they are.
    if (lines.empty())
        return;
    // The converted lines follow the current ones, which they must neither replace nor hide.
    const std::vector<int> current =
        NumberedKeys(ini, section, "Line", ini.ReadInteger(section, "Count", 0));
    const int base = current.empty() ? 0 : current.front() + 1;
    for (auto j = lines.rbegin(); j != lines.rend(); ++j) {
        const auto fields = SplitCommaList(ini.ReadString(oldSection, Format("Line%d", *j), ""));
        std::array<double, 4> v{};
        if (!StoredFields(fields, kDatedLine, v))
            continue;
        // "%g" keeps every digit of a price (0.6523, 1.23456); "%f" would keep two.
        ini.WriteString(section, Format("Line%d", base + *j),
                        Format("%g,%g,%g,%g,%g", v[0] + 1, v[1], v[2] + 1, v[3], 1.0));
    }
    ini.WriteInteger(section, "Count", base + lines.front() + 1);
}

void TMDIChild::ReadTrendLines()
{
    TIniFile &ini = *ChartIni;
    const std::string section = Format("%s %s", TrimRight(IniSection), "TrLines279");
    // Every stored line is read (the save writes back what was read), bounded by the keys the
    // section holds rather than by its count.
    const std::vector<int> stored =
        NumberedKeys(ini, section, "Line", ini.ReadInteger(section, "Count", 0));
    LineStartDates.clear();
    LineEndDates.clear();
    for (auto line = stored.rbegin(); line != stored.rend(); ++line) {
        const int k = *line;
        const auto fields =
            SplitCommaList(ini.ReadString(section, Format("Line%d", k), "0,0,0,0,0"));
        // A dated line's ends are dates, another's bar positions.
        const double flag = CommaListNumber(fields, 4);
        std::array<double, 4> ends{};
        if (!StoredFields(fields, flag > 0 ? kDatedLine : kPlacedLine, ends))
            continue;
        const double x1 = ends[0], y1 = ends[1], x2 = ends[2], y2 = ends[3];
        if (x1 == 0)
            continue;
        ChartTool1->AddLine(x1, y1, x2, y2);
        // A dated line holds its dates as x values until the view places it on its bars.
        LineStartDates.push_back(flag > 0 ? x1 : 0);
        LineEndDates.push_back(flag > 0 ? x2 : 0);
    }
}

void TMDIChild::ReadNotes(QObject *Sender)
{
    // A template carries no notes: while one is applied the chart's notes come from its own
    // file and section.
    std::unique_ptr<TIniFile> own;
    std::string base = IniSection;
    // Each note's text lies beside the file its record came from.
    std::string suffix = notesSuffix_;
    if (owner_ && owner_->TemplateBusy) {
        std::string path = ChartFilePath(SymbolFile, PeriodSuffix);
        suffix = PeriodSuffix;
        if (!FileExists(path)) {
            path = ChartFilePath(SymbolFile, "");
            suffix.clear();
        }
        own = std::make_unique<TIniFile>(path);
        base = SavedSection;
    }
    TIniFile &ini = own ? *own : *ChartIni;
    const std::string section = Format("%s %s", TrimRight(base), "Notes");
    Notes.clear();
    NoteDates.clear();
    const int count = CappedCount(ini.ReadInteger(section, "Count", 0));
    for (int i = 0; i < count; ++i) {
        const auto fields =
            SplitCommaList(ini.ReadString(section, Format("Note%d", i), "0,0,0,0,0,chasRectangle"));
        const double tag = CommaListNumber(fields, 4);
        const double x0 =
            StoredField(fields, 0, tag > 0 ? StoredKind::Date : StoredKind::BarPosition);
        const double y0 = StoredField(fields, 1, StoredKind::Price);
        const long style = fields.size() > 5 ? TextToLong(fields[5]) : 0;
        if (x0 == 0 || y0 == 0)
            continue;
        AddNote(Sender, static_cast<int>(std::clamp<long>(style, -1000, 1000)), x0, y0, tag);
        if (tag > 0)
            NoteDates.back() = x0;
        TChartShape *note = Notes.back().get();
        try {
            TStringList text;
            text.LoadFromFile(NoteFilePath(i, suffix));
            note->SetText(text.Lines());
        } catch (const std::exception &) {
            note->SetText({"No Note Found"});
        }
    }
}

void TMDIChild::ReadWhatIf()
{
    const auto fields =
        SplitCommaList(ChartIni->ReadString(TrimRight(IniSection), "WhatIf", "0,0,0,0,0"));
    constexpr std::array<StoredKind, 5> kinds = {StoredKind::Date, StoredKind::Price,
                                                 StoredKind::Price, StoredKind::Price,
                                                 StoredKind::Price};
    if (!StoredFields(fields, kinds, WhatIfValues))
        WhatIfValues = {};
}

void TMDIChild::CompleteOpening(QObject *Sender)
{
    ChartIni.reset();
    if (owner_ && owner_->TemplateBusy)
        IniSection = SavedSection;

    const int background = owner_ ? owner_->BackgroundColor : 0;
    Chart1->BackWall.Color = background;
    Bars->Pen.Color = background == 0 ? clWhite : clBlack;
    Bars->DownCloseColor = owner_ ? owner_->DownBarColor : clRed;
    Bars->UpCloseColor = MenuChecked(owner_, "Candlesticks1") ? background
                         : owner_                             ? owner_->UpBarColor
                                                              : clWhite;
    Bars->SetSeriesColor(Bars->DownCloseColor);
    Bars->XValues.DateTime = true;

    Volumes = std::make_unique<std::vector<int>>();
    OpenInterests = std::make_unique<std::vector<int>>();
    BarTimes = std::make_unique<std::vector<int>>();

    CreateFlaggedObjects();

    // A live chart's slot is marked as reloading before its first load; the mark never
    // outlives the opening, whichever way it ends.
    const int liveSlot = LiveOpeningLoadStarts(*this);
    if (owner_ && owner_->Closing) {
        LiveOpeningLoadEnds(liveSlot);
        return;
    }
    QPointer<TMDIChild> self(this);
    RecalcChart(Sender);
    if (!self || (owner_ && owner_->Closing)) {
        LiveOpeningLoadEnds(liveSlot);
        return;
    }
    LiveOpeningLoadEnds(liveSlot);
    // A report's chart is opened and closed by its run alone: it is not the user's to pick.
    if (owner_ && owner_->OvcMenuMRU1 && !openedForReport_)
        owner_->OvcMenuMRU1->Add(ChartName);
    ProcessMessages();
    if (!self)
        return;
    ChartTool5->SetActive(MenuChecked(owner_, "PriceBox1"));
}

void TMDIChild::CreateFlaggedObjects()
{
    // One object per flag set, in the table's order (the order of their series on the chart).
    for (const StudyKind &kind : StudyKinds())
        if (kind.create && kind.flag && kind.flag(*this))
            kind.create(*this);
}
