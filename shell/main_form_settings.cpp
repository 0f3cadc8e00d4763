// The main window's keys of the settings INI: read when the window is shown, written when it
// closes, each in its place and with its encoding.
#include "chart_window.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "globals.h"
#include "main_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QMdiSubWindow>
#include <QTabWidget>
#include <algorithm>
#include <cctype>
#include <set>

namespace
{
const char *const kExitWarning = "This program was not terminated correctly the last time you "
                                 "used it.\rOr you have two copies running at the same time.\r\r"
                                 "Your setup may not be correct.";

std::string RowKey(const char *prefix, int row)
{
    return Format("%s%02d", prefix, row);
}

void ReadLevels(TIniFile &ini, const char *section, TimeLevelTable &t)
{
    for (int n = 0; n < 15; ++n) {
        t.use[size_t(n)] = ini.ReadBool(section, RowKey("USE", n), t.use[size_t(n)]);
        t.level[size_t(n)] = ini.ReadInteger(section, RowKey("VAL", n), t.level[size_t(n)]);
    }
}

void ReadLevels(TIniFile &ini, const char *section, PriceLevelTable &t)
{
    for (int n = 0; n < 15; ++n) {
        t.use[size_t(n)] = ini.ReadBool(section, RowKey("USE", n), t.use[size_t(n)]);
        t.level[size_t(n)] = ini.ReadSingle(section, RowKey("VAL", n), t.level[size_t(n)]);
    }
}

// Added to the warning when another copy runs on the folder.
std::string SecondCopyNote(const std::string &folder)
{
    return "\r\rAnother copy of the program is running on this folder:\r" + folder +
           "\rThis copy changes no file there, so that the other copy's settings and charts stay "
           "as it saves them. Nothing you change in this copy is saved.";
}

bool KeyLine(std::string_view line, std::string_view key)
{
    return line.size() > key.size() && SameText(line.substr(0, key.size()), key) &&
           (line[key.size()] == '=' || std::isdigit(static_cast<unsigned char>(line[key.size()])));
}

// The list sections of a settings file, told apart by their keys where a damaged header does
// not name them: [Children] holds "Per…" keys beside its "Count" and "Item…", the portfolio
// list [OvcMenuMRU2] only "Count" and "Item…".
bool Empty(const TextDamage::LostSection &lost)
{
    return std::any_of(lost.lines.begin(), lost.lines.end(),
                       [](const std::string &l) { return SameText(Trim(l), "Count=0"); });
}

bool ChartList(const TextDamage::LostSection &lost)
{
    if (Empty(lost))
        return false;
    if (!lost.name.empty())
        return SameText(lost.name, "Children");
    return std::any_of(lost.lines.begin(), lost.lines.end(),
                       [](const std::string &l) { return KeyLine(l, "Per"); });
}

bool PortfolioList(const TextDamage::LostSection &lost)
{
    if (Empty(lost))
        return false;
    if (!lost.name.empty())
        return SameText(lost.name, "OvcMenuMRU2");
    return !lost.lines.empty() &&
           std::all_of(lost.lines.begin(), lost.lines.end(), [](const std::string &l) {
               return KeyLine(l, "Count") || KeyLine(l, "Item");
           });
}

// The number N of a key "ItemN", or -1 for another key.
int ItemIndex(std::string_view key)
{
    if (key.size() < 5 || key.size() > 13 || !SameText(key.substr(0, 4), "Item"))
        return -1;
    int index = 0;
    for (const char c : key.substr(4)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
        index = index * 10 + (c - '0');
        if (index > 100000000)
            return -1;
    }
    return index;
}

// The charts of the last session that a damaged [Children] no longer names: of the Count it
// holds, those whose Item key is lost (a cut takes the keys after it, and the chart in front is
// stored last), each by its place from the front, the one whose line the damage cut short with
// what is left of its name. Empty when every chart it counts is named.
std::string LostChartsCost(const TextDamage &damage, const IniDocument &doc)
{
    std::string text;
    const int stored = doc.ReadValue("Children", "Count", text) ? ini_value::ToInt(text, 0) : 0;
    std::set<int> named;
    for (const std::string &key : doc.KeyNames("Children"))
        if (const int index = ItemIndex(key); index >= 0 && index < stored)
            named.insert(index);
    const int lost = stored - int(named.size());
    if (lost <= 0)
        return {};
    const bool cutInChildren =
        damage.cutLine > 0 && !damage.cutLineUsed && SameText(damage.cutLineSection, "Children");
    const std::string cutText = damage.cutLineText;
    const size_t equals = cutText.find('=');
    const int cutIndex = cutInChildren && equals != std::string::npos
                             ? ItemIndex(Trim(cutText.substr(0, equals)))
                             : -1;
    constexpr size_t kNamed = 5; // past these, the count of the rest
    std::vector<std::string> names;
    for (int index = 0; index < stored && names.size() < kNamed; ++index) {
        if (named.count(index))
            continue;
        std::string name = index == 0 ? "the chart in front"
                                      : "chart " + std::to_string(index + 1) + " from the front";
        if (index == cutIndex) {
            const std::string left = Trim(cutText.substr(equals + 1));
            name += left.empty() ? " (its name is cut away)"
                                 : " (its name cut short: \"" + left + "...\")";
        }
        names.push_back(name);
    }
    std::string out = std::to_string(lost) + " of the " + std::to_string(stored) + " charts of " +
                      "the last session will not reopen: ";
    if (lost == stored)
        out =
            (stored == 1 ? std::string("the chart") : "the " + std::to_string(stored) + " charts") +
            " of the last session will not reopen: ";
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0                                               ? ""
                : i + 1 == names.size() && int(names.size()) == lost ? " and "
                                                                     : ", ") +
               names[i];
    if (int(names.size()) < lost)
        out += " and " + std::to_string(lost - int(names.size())) + " more";
    return out;
}

// What a damaged settings file costs beyond its keys: the charts of the last session, kept in
// [Children], and the portfolio list, kept in [OvcMenuMRU2] of the store. Every close writes
// both, so a damaged file without them has lost them.
std::string SettingsDamageCost(const TextDamage &damage, std::string_view whole, bool charts,
                               bool portfolios)
{
    IniDocument doc;
    doc.Parse(whole);
    std::vector<std::string> costs;
    // The bytes at the end are gone with a cut or a run of NUL bytes, and with them whatever
    // stood there.
    const bool endLost = damage.nulTail > 0 || (damage.cutLine > 0 && !damage.cutLineUsed);
    bool chartsLost = false, listLost = false;
    std::string portfolio;
    for (const TextDamage::LostSection &lost : damage.sectionsLeftOut) {
        chartsLost = chartsLost || ChartList(lost);
        if (PortfolioList(lost)) {
            listLost = true;
            // The first entry is the portfolio the program opens at start.
            for (const std::string &line : lost.lines)
                if (portfolio.empty() && KeyLine(line, "Item0"))
                    portfolio = Trim(line.substr(line.find('=') + 1));
        }
    }
    // A store that lists portfolios is not the settings of the one in use.
    std::string listed;
    if (doc.ReadValue("OvcMenuMRU2", "Count", listed) && ini_value::ToInt(listed, 0) > 0)
        charts = false;
    // A [Children] whose count went with the damage names no chart of the session either.
    const std::vector<std::string> childKeys = doc.KeyNames("Children");
    const bool childrenNamed = std::any_of(childKeys.begin(), childKeys.end(), [](const auto &k) {
        return SameText(k, "Count") || ItemIndex(k) >= 0;
    });
    if (charts && !childrenNamed && (endLost || chartsLost))
        costs.push_back("the charts of the last session will not reopen");
    else if (charts && childrenNamed)
        if (std::string lost = LostChartsCost(damage, doc); !lost.empty())
            costs.push_back(std::move(lost));
    if (portfolios && !doc.FindSection("OvcMenuMRU2")) {
        if (!portfolio.empty())
            costs.push_back("the portfolio " + portfolio +
                            " is dropped: the program starts with the default portfolio");
        else if (endLost || listLost)
            costs.push_back(
                "the portfolio list is lost: the program starts with the default portfolio");
    } else if (portfolios && damage.cutLine > 0 && !damage.cutLineUsed &&
               SameText(damage.cutLineSection, "OvcMenuMRU2") &&
               KeyLine(damage.cutLineText, "Item0")) {
        // Its name may be cut short with it: the first entry is the portfolio in use.
        costs.push_back("the portfolio in use is dropped from the portfolio list: the program "
                        "starts with the default portfolio");
    }
    std::string out;
    for (size_t i = 0; i < costs.size(); ++i)
        out += (i == 0 ? "" : i + 1 == costs.size() ? ", and " : ", ") + costs[i];
    return out;
}

// Why a settings file cannot be used; empty when it can, and when there is none (a first run).
// One that is damaged in part (cut short, NUL bytes after its end, a line with bytes no text
// holds) is used as far as it is whole: the INI layer tells of it and keeps it aside as found.
std::string SettingsFileTrouble(const std::string &path, const DamageCost &cost)
{
    const std::string why = UnreadableReason(path);
    if (!why.empty() || !FileExists(path))
        return why;
    std::string raw;
    if (!ReadWholeFile(path, raw))
        return "reading it failed";
    if (raw.find_first_not_of(" \t\r\n") == std::string::npos)
        return "it is empty";
    // A settings file is text: bytes that no text holds come from a damaged disk, or from some
    // other kind of file when they are most of it.
    TextDamage damage;
    const std::string text = WholeText(raw, damage);
    if (damage.NoText())
        return "it is no text file";
    IniDocument doc;
    doc.Parse(text);
    for (const std::string &section : doc.SectionNames())
        if (!doc.KeyNames(section).empty()) {
            if (damage.Any()) {
                std::string whole;
                // told once, and kept aside as found
                ReadWholeText(path, whole, nullptr, TextKind::Ini, cost);
            }
            return {};
        }
    return "it holds no settings";
}

// The period code a chart is saved under in [Children].
std::string ChildPeriodCode(QMdiSubWindow *child)
{
    auto *chart = dynamic_cast<IChartWindow *>(child->widget());
    return chart ? chart->ChildrenPeriodCode() : std::string();
}
} // namespace

void TMainForm::SetAsideUnusableSettings()
{
    std::vector<std::string> paths = {SettingsIniPath()};
    if (!SameText(UpdateIniPath(), paths.front()))
        paths.push_back(UpdateIniPath());
    for (const std::string &path : paths)
        SetAsideUnusableSettings(path);
}

void TMainForm::SetAsideUnusableSettings(const std::string &path)
{
    // Told already (the store at the window's creation, then as the settings at its show).
    if (std::find(keptFiles_.begin(), keptFiles_.end(), path) != keptFiles_.end())
        return;
    // The settings of the portfolio hold the charts of the last session; the store holds the
    // portfolio list (for the default portfolio, they are one file).
    // The store is the settings of the default portfolio too unless it lists portfolios, and
    // what it lists is known only once it is read.
    const bool charts = SameText(path, SettingsIniPath()) || SameText(path, UpdateIniPath());
    const bool portfolios = SameText(path, UpdateIniPath());
    const std::string why =
        SettingsFileTrouble(path, [&](const TextDamage &damage, std::string_view whole) {
            return SettingsDamageCost(damage, whole, charts, portfolios);
        });
    if (why.empty())
        return;
    // Moved aside, so that what it holds is not lost when the program writes its settings.
    std::string aside;
    try {
        aside = KeepAside(path);
    } catch (const std::exception &) {
    }
    std::string text = "The settings file " + path + " cannot be used: " + why + ".\r\r";
    if (!aside.empty()) {
        text += "It has been kept as " + aside + ".";
    } else {
        // Left where it is, it is never written over.
        text += "It is left as it is.";
        KeepUnchanged(path);
        keptFiles_.push_back(path);
    }
    text += " The program starts with its first settings.";
    MessageBox(text, ApplicationTitle(), MB_ICONWARNING);
}

void TMainForm::ReadSettings(TIniFile &ini)
{
    ExitOK = ini.ReadBool("Params", "ExitOK", true);
    if (!keptFolder_.empty() && !secondCopyTold_) {
        secondCopyTold_ = true;
        std::string folder = keptFolder_;
        if (folder.size() > 1)
            folder.pop_back();
        MessageBox(kExitWarning + SecondCopyNote(folder), "ERROR", MB_ICONERROR);
    } else if (!ExitOK) {
        MessageBox(kExitWarning, "ERROR", MB_ICONERROR);
    }
    UseTemplate = ini.ReadBool("Params", "Template", false);
    IsDST = ini.ReadBool("Params", "IsDST", true);
    DataType = ini.ReadInteger("Params", "DataType", -1);
    SavedItemIndex = ini.ReadInteger("Params", "ComboBox1.Index", -1);
    storedFolderText_ = ini.ReadString("Params", "Dir", DataFolder);
    SetDataFolder(storedFolderText_);
    bool single = ini.ReadBool("Params", "SingleChart", true);
    SingleChartButton->SetDown(single);
    Menu("SingleCharts1")->SetChecked(single);
    bool toolbar = ini.ReadBool("Params", "ShowToolBar", true);
    OvcNotebook1->setVisible(toolbar);
    Menu("ViewToolbar1")->SetChecked(toolbar);
    Menu("ViewScrollbar1")->SetChecked(ini.ReadBool("Params", "ShowScrollBar", true));
    BackgroundColor = ini.ReadInteger("Params", "ChartBackgroundColor", 0);
    UpBarColor = ini.ReadInteger("Params", "ChartUpBarColor", 0xFFFF);
    DownBarColor = ini.ReadInteger("Params", "ChartDnBarColor", UpBarColor);
    FibSnap = ini.ReadBool("FIB", "Snap", false);
    FibPriceColor = ini.ReadInteger("FIBPRICECOLOR", "Color", 255);
    FibPriceExtColor = ini.ReadInteger("FIBPRICEextCOLOR", "Color", 255);
    FibTimeColor = ini.ReadInteger("FIBTIMECOLOR", "Color", 255);
    ReadLevels(ini, "FIBtime", FIBtime);
    FibTime2Color = ini.ReadInteger("FIBTIME2COLOR", "Color", 255);
    ReadLevels(ini, "FIBtime2", FIBtime2);
    FibTime3Color = ini.ReadInteger("FIBTIME3COLOR", "Color", 255);
    ReadLevels(ini, "FIBtime3", FIBtime3);
    ElliottWaveColor = ini.ReadInteger("ELLIOTTWAVECOLOR", "Color", 0xFFFF);
    FibAppColor = ini.ReadInteger("FIBAPPCOLOR", "Color", 255);
    FibAtpColor = ini.ReadInteger("FIBATPCOLOR", "Color", 255);
    FibExtColor = ini.ReadInteger("FIBEXTCOLOR", "Color", 255);
    Menu("HollowUpCandlestick1")->SetChecked(ini.ReadBool("Params", "Hollow", true));
    BarWidth = ini.ReadInteger("Params", "BarWidth", 1);
    Menu("MoonLines1")->SetChecked(ini.ReadBool("Params", "MoonLines", false));
    OrlekLines = ini.ReadBool("Params", "Orlek", false);
    ColorLinesMode = ini.ReadInteger("Params", "WorM", 1);
    SltdLinesMode = ini.ReadInteger("Params", "SLTDlines", 1);
    Menu("GridLines1")->SetChecked(ini.ReadBool("Params", "GridLines", false));
    MaxP = ini.ReadInteger("Params", "MaxP", 135);
    MaxS = ini.ReadInteger("Params", "MaxS", 20);
    if (MaxP < 1) {
        MaxP = 135;
        MaxS = 20;
    }
    // The limits of the bars dialog: a damaged value would make every load push billions of
    // bars.
    MaxP = std::clamp(MaxP, kBarsPerPageMin, kBarsPerPageMax);
    MaxS = std::clamp(MaxS, 0, kSpareBarsMax);
    Menu("PriceBox1")->SetChecked(ini.ReadBool("Params", "ViewPriceBox", true));
    Menu("ClickablePricebox1")->SetChecked(ini.ReadBool("Params", "ClickablePriceBox", false));
    VoloiType = ini.ReadInteger("VOLOI", "Type", 1);
    KrdColor = ini.ReadInteger("COLORS", "KRDColor", 255);
    ImtColor = ini.ReadInteger("COLORS", "IMTcolor", 255);
    MdmColor = ini.ReadInteger("COLORS", "MDMcolor", 0x00FF00);
    LngColor = ini.ReadInteger("COLORS", "LNGcolor", 0xFFFF);
    TciUpColor = ini.ReadInteger("COLORS", "TCIup", 0xFF0000);
    TciDownColor = ini.ReadInteger("COLORS", "TCIdn", 255);
    LastComm = ini.ReadBool("Params", "LastComm", true);
    LastStock = ini.ReadBool("Params", "LastStock", false);
    LastNumber = ini.ReadInteger("Params", "LastNumber", -1);
    StdDevBars = ini.ReadBool("STDDEV", "STDDEVbars", false);
    JolvProColor = ini.ReadInteger("COLORS", "JolvProColor", 0x00FF00);
    TrendLineColor = ini.ReadInteger("COLORS", "TrendLineColor", 255);
    Menu("Weekends1")->SetChecked(ini.ReadBool("Params", "Weekends", false));
    DisplayFormat = ini.ReadInteger("Params", "DisplayFormat", 0);
    StudyValues = ini.ReadInteger("Params", "StudyValues", 0);
    Tc2000ListIndex = ini.ReadInteger("Params", "TC2000Selected", -1);
    Tc2000ListName = ini.ReadString("Params", "TC2000Lists", "  ");
    OstrelFont = ini.ReadBool("Params", "OSTRELfont", false);
    ReadLevels(ini, "FIBATP", FIBATP);
    ReadLevels(ini, "FIBEXT", FIBEXT);
    ReadLevels(ini, "FIBprice", FIBprice);
    ReadLevels(ini, "FIBpriceExt", FIBpriceExt);
    ReadLevels(ini, "FIBAPP", FIBAPP);
    // The clean-exit mark goes down once everything is read: a folder that cannot be written
    // still gives the stored settings, and the exit tells the user what could not be saved.
    if (ArmExitCheck) {
        try {
            ini.WriteBool("Params", "ExitOK", false);
        } catch (const std::exception &) {
        }
    }
}

void TMainForm::WriteSettings(TCustomIniFile &ini, const std::vector<ChildEntry> &session)
{
    ini.WriteBool("Params", "IsDST", IsDST);
    ini.WriteBool("Params", "Template", UseTemplate);
    // A first start left without a data source stays a first start.
    if (DataSourceNamed())
        ini.WriteInteger("Params", "DataType", DataType);
    ini.WriteInteger("Params", "ComboBox1.Index", SavedItemIndex);
    if (DataSourceNamed())
        ini.WriteString("Params", "Dir", DataFolder);
    ini.WriteBool("Params", "SingleChart", Menu("SingleCharts1")->Checked());
    // The user's tool-strip option; the strip itself is also hidden while no chart is open.
    ini.WriteBool("Params", "ShowToolBar", Menu("ViewToolbar1")->Checked());
    ini.WriteBool("Params", "ShowScrollBar", Menu("ViewScrollbar1")->Checked());
    ini.WriteInteger("Params", "ChartBackgroundColor", BackgroundColor);
    ini.WriteInteger("Params", "ChartUpBarColor", UpBarColor);
    ini.WriteInteger("Params", "ChartDnBarColor", DownBarColor);
    ini.WriteBool("Params", "Hollow", Menu("HollowUpCandlestick1")->Checked());
    ini.WriteInteger("Params", "BarWidth", BarWidth);
    ini.WriteBool("Params", "MoonLines", Menu("MoonLines1")->Checked());
    ini.WriteBool("Params", "Orlek", OrlekLines);
    ini.WriteInteger("Params", "WorM", ColorLinesMode);
    ini.WriteInteger("Params", "SLTDlines", SltdLinesMode);
    ini.WriteBool("Params", "GridLines", Menu("GridLines1")->Checked());
    ini.WriteInteger("Params", "MaxP", MaxP);
    ini.WriteInteger("Params", "MaxS", MaxS);
    ini.WriteBool("Params", "ViewPriceBox", Menu("PriceBox1")->Checked());
    ini.WriteBool("Params", "ClickablePriceBox", Menu("ClickablePricebox1")->Checked());
    ini.WriteBool("Params", "Weekends", Menu("Weekends1")->Checked());
    ini.WriteInteger("Params", "DisplayFormat", DisplayFormat);
    ini.WriteInteger("Params", "StudyValues", StudyValues);
    ini.WriteInteger("Params", "TC2000Selected", Tc2000ListIndex);
    ini.WriteString("Params", "TC2000Lists", Tc2000ListName);
    ini.WriteBool("Params", "OSTRELfont", OstrelFont);
    ini.WriteInteger("FIBPRICECOLOR", "Color", FibPriceColor);
    ini.WriteInteger("FIBPRICEextCOLOR", "Color", FibPriceExtColor);
    ini.WriteInteger("FIBTIMECOLOR", "Color", FibTimeColor);
    ini.WriteInteger("ELLIOTTWAVECOLOR", "Color", ElliottWaveColor);
    ini.WriteInteger("FIBAPPCOLOR", "Color", FibAppColor);
    ini.WriteInteger("FIBATPCOLOR", "Color", FibAtpColor);
    ini.WriteInteger("FIBEXTCOLOR", "Color", FibExtColor);
    ini.WriteInteger("COLORS", "TCIup", TciUpColor);
    ini.WriteInteger("COLORS", "TCIdn", TciDownColor);
    ini.WriteInteger("COLORS", "KRDColor", KrdColor);
    ini.WriteBool("Params", "LastComm", LastComm);
    ini.WriteBool("Params", "LastStock", LastStock);
    ini.WriteInteger("Params", "LastNumber", LastNumber);
    ini.WriteInteger("COLORS", "IMTcolor", ImtColor);
    ini.WriteInteger("COLORS", "MDMcolor", MdmColor);
    ini.WriteInteger("COLORS", "LNGcolor", LngColor);
    ini.WriteBool("STDDEV", "STDDEVbars", StdDevBars);
    ini.WriteInteger("COLORS", "JolvProColor", JolvProColor);
    ini.WriteInteger("COLORS", "TrendLineColor", TrendLineColor);
    WriteChildren(ini, session);
    ini.WriteBool("Params", "ExitOK", true);
}

std::vector<TMainForm::ChildEntry> TMainForm::SessionCharts() const
{
    std::vector<ChildEntry> charts;
    for (QMdiSubWindow *child : MDIChildren()) {
        auto *chart = dynamic_cast<IChartWindow *>(child->widget());
        if (chart && chart->OpenedForReport())
            continue;
        charts.push_back({FromQString(child->windowTitle()), ChildPeriodCode(child)});
    }
    return charts;
}

void TMainForm::WriteChildren(TCustomIniFile &ini, const std::vector<ChildEntry> &session)
{
    ini.EraseSection("Children");
    // Front first: the stored charts the start has not reopened yet (they stood in front of
    // the ones it has), the open charts, the charts a refused Exit closed (unless open again),
    // then the charts that could not be reopened at the last start, behind the open charts
    // and in their old order.
    std::vector<ChildEntry> kept;
    for (const ChildEntry &e : closedByRefusedExit_)
        if (std::none_of(session.begin(), session.end(), [&](const ChildEntry &o) {
                return o.item == e.item && o.period == e.period;
            }))
            kept.push_back(e);
    const int unreached = int(unreachedChildren_.size());
    const int open = int(session.size());
    const int closed = int(kept.size());
    const int unopened = int(unopenedChildren_.size());
    ini.WriteInteger("Children", "Count", unreached + open + closed + unopened);
    auto write = [&](int index, const ChildEntry &e) {
        ini.WriteString("Children", Format("Item%d", index), e.item);
        ini.WriteString("Children", Format("Per%d", index), e.period);
    };
    for (int k = 0; k < unopened; ++k)
        write(unreached + open + closed + unopened - 1 - k, unopenedChildren_[size_t(k)]);
    for (int k = closed - 1; k >= 0; --k)
        write(unreached + open + k, kept[size_t(k)]);
    for (int i = open - 1; i >= 0; --i) {
        const ChildEntry &e = session[size_t(i)];
        if (e.period.empty())
            continue;
        write(unreached + i, e);
    }
    for (int k = 0; k < unreached; ++k)
        write(unreached - 1 - k, unreachedChildren_[size_t(k)]);
}
