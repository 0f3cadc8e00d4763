// Clicks on a turning point: its information box (left button) and the inversion menu (right
// button), whose items set or clear the inversion marks through the library.
#include "chart/TMDIChild.h"
#include "chart/view.h"
#include "core/numfmt.h"
#include "shell/globals.h"
#include "turning_points.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QMenu>

using namespace charting;

namespace timingview
{

namespace
{
std::string D(double date)
{
    return DateToStr(date);
}

std::string N(int v)
{
    return IntToStr(v);
}

// Record 0 of the term's array is its header, so the start of the array is read as a
// PointArrayHeader whichever record type follows. The reference points into the chart's own
// vector.
const PointArrayHeader &HeaderOf(TMDIChild &c, Term t)
{
    const void *array = t == Lng   ? static_cast<const void *>(c.LngPoints.data())
                        : t == Mdm ? static_cast<const void *>(c.MdmPoints.data())
                                   : static_cast<const void *>(c.ImtPoints.data());
    return *static_cast<const PointArrayHeader *>(array);
}

// The stored count is the index of the first record not written; capping it keeps later indexing
// inside the array.
int CountOf(const TMDIChild &c, Term t)
{
    const int n = t == Lng ? c.LngPointCount : t == Mdm ? c.MdmPointCount : c.ImtPointCount;
    return std::min(n, ZARVO_POINT_RECORDS);
}

// The record's fields the menu and the question read.
struct RecordView {
    double date = 0;
    int row = 0;
    // Points into the chart's array, so writing through it changes the record itself. It is null
    // until RecordAt succeeds.
    int32_t *sign = nullptr;
};

// Accepts records 1 to count - 1, so a count of 5 allows 1 to 4; record 0 is the header. On false
// the view is left untouched and its sign must not be used.
bool RecordAt(TMDIChild &c, Term t, int record, RecordView &out)
{
    if (record < 1 || record >= CountOf(c, t))
        return false;
    // A generic lambda, because the three record types are unrelated but share these field names.
    auto fill = [&](auto &r) {
        out.date = r.Date;
        out.row = r.Row;
        out.sign = &r.Sign;
    };
    if (t == Lng)
        fill(c.LngPoints[record]);
    else if (t == Mdm)
        fill(c.MdmPoints[record]);
    else
        fill(c.ImtPoints[record]);
    return true;
}

// Turns a series point into its record, as noted by PlaceOnBar. They differ when early records lie
// before the first bar: if record 1 is passed over, point 0 maps to record 2. A bad index gives 0,
// which RecordAt refuses.
int PointToRecordOf(TMDIChild &c, Term t, int index)
{
    if (index < 0 || index >= ZARVO_POINT_RECORDS)
        return 0;
    if (t == Lng)
        return c.LngPoints[index].PointToRecord;
    if (t == Mdm)
        return c.MdmPoints[index].PointToRecord;
    return c.ImtPoints[index].PointToRecord;
}

TPointSeries *SeriesOf(TMDIChild &c, Term t)
{
    return t == Lng ? c.LNGseries : t == Mdm ? c.MDMseries : c.IMTseries;
}

const char *TermName(Term t)
{
    return t == Lng ? "LNG" : t == Mdm ? "MDM" : "IMT";
}

// Hands the mark to the library for the clicked point, then shows the points again.
void PutInversion(TMDIChild &c, Term t, int dir, int row, double date)
{
    // Both entries are needed, since the request below has to come before the mark. Without them
    // nothing is stored or repainted.
    if (!ZarvoEntries.put_iv || !ZarvoEntries.ZarvoTPS)
        return;
    const std::string code = c.CommodityCode();
    const int fileNo = c.CommodityNumber();
    // put_iv writes with the folder and orientation of the latest request, which may have been
    // another chart's: ask for this chart's term first, so the mark is stored for this chart.
    void *array = t == Lng   ? static_cast<void *>(c.LngPoints.data())
                  : t == Mdm ? static_cast<void *>(c.MdmPoints.data())
                             : static_cast<void *>(c.ImtPoints.data());
    const std::string folder = RotationFolder();
    ZarvoEntries.ZarvoTPS(TermName(t), array, fileNo, code.c_str(), c.Inverted ? 1 : 0,
                          folder.c_str(), nullptr);
    const bool stored = ZarvoEntries.put_iv(t, dir, row, date, fileNo, code.c_str());
    if (!stored)
        MessageBox("The inversion marks of " + c.CommodityCaption(false) +
                       " could not be written; they are left as they were.",
                   "Inversion Error", MB_OK | MB_ICONERROR);
    // Runs after a failed write too: the repaint starts the after-draw pass, which asks the
    // library for the points again.
    SeriesOf(c, t)->Clear();
    c.Chart1->Repaint();
}

void SetStatusTips(TMDIChild &c)
{
    const std::pair<TMenuItem *, const char *> tips[] = {
        {c.PointUp1, "Set this point to a high"},
        {c.PointDown1, "Set this point to a low"},
        {c.ClearAllPoints1, "Clear all the Rotations"},
        {c.Cancel1, "Cancel this function"}};
    for (const auto &[item, tip] : tips)
        if (item && item->Action())
            item->Action()->setStatusTip(QString::fromLatin1(tip));
}
} // namespace

// Builds the text of the information box, with a carriage return as line break. The result is
// empty for a record outside the array or a long-term variant other than 1 or 2.
std::string PointInformation(TMDIChild &c, Term t, int record)
{
    if (record < 0 || record >= ZARVO_POINT_RECORDS)
        return "";
    const PointArrayHeader &h = HeaderOf(c, t);
    const std::string head = c.CommodityCaption(true) + "   AR  " + N(h.TermAR) + "\r\r";
    if (t == Lng) {
        const LngPoint &p = c.LngPoints[record];
        // The variant stands in record 0 and holds for the whole long-term array; 1 labels the
        // strength with M, 2 with W.
        const int variant = c.LngPoints[0].LngVariant;
        if (variant != 1 && variant != 2)
            return "";
        const char *l = variant == 1 ? "    M  AR = " : "    W  AR = ";
        return head + D(p.Date) + l + N(p.Strength) + "\r\r" + "Point " + N(p.Row) + "\r\r" +
               "         STD DEV\r" + D(p.StdDevStart) + "  " + D(p.StdDevEnd) + "\r\r" +
               "       2nd STD DEV\r" + D(p.StdDev2Start) + "  " + D(p.StdDev2End) + "\r";
    }
    if (t == Mdm) {
        const MdmPoint &p = c.MdmPoints[record];
        // Only the heading of the second date range changes, not the dates. A chart without Comm
        // gets "100% Range" at Reference 60 and "2nd STD DEV" at 61.
        const char *s = c.Comm || c.Reference > 60 ? "       2nd STD DEV\r" : "      100% Range \r";
        return head + D(p.Date) + "    W  AR = " + N(p.Strength) + "\r\r" + "Point " + N(p.Row) +
               "\r\r" + "         STD DEV\r" + D(p.StdDevStart) + "    " + D(p.StdDevEnd) + "\r\r" +
               s + D(p.StdDev2Start) + "    " + D(p.StdDev2End) + "\r";
    }
    const ImtPoint &p = c.ImtPoints[record];
    return head + D(p.Date) + "    AR = " + N(p.Strength) + "\r\r" + "Point " + N(p.Row) + "\r\r" +
           "*2   " + N(p.Percent2) + "\r" + "*3   " + N(p.Percent3) + "\r" + "*4   " +
           N(p.Percent4) + "\r";
}

void PointSeriesClick(TMDIChild &c, Term t, int valueIndex, bool rightButton, int x, int y)
{
    if (valueIndex < 0 || (t == Lng && !c.ShowLNG))
        return;
    // Term and record are kept in the chart because the menu's handlers receive only the chart;
    // SetClickedPoint and ClearAllRotations read them from here.
    c.TpMenuTerm = t;
    c.TpMenuRecord = PointToRecordOf(c, t, valueIndex);
    RecordView r;
    if (!RecordAt(c, t, c.TpMenuRecord, r))
        return;
    if (rightButton) {
        const int rows = HeaderOf(c, t).RowCount;
        // Asks only about a point that already has a sign and is neither row 1, row 2 nor the
        // last. With 9 rows, a signed point 5 asks, while point 9 or an unsigned point 5 goes
        // straight to the menu.
        if (r.row != rows && r.row != 1 && r.row != 2 && *r.sign != 0 &&
            MessageBox("Invalid point for Inversion - Accept?", "Inversion Error", MB_YESNO) !=
                IDYES)
            return;
        SetStatusTips(c);
        // The click position is relative to the chart, while the menu needs screen coordinates.
        c.MyPopUpMenu->popup(c.Chart1->mapToGlobal(QPoint(x, y)));
        return;
    }
    chart::ShowStdDevNote(c, PointInformation(c, t, c.TpMenuRecord));
}

void SetClickedPoint(TMDIChild &c, int dir)
{
    const Term t = static_cast<Term>(c.TpMenuTerm);
    RecordView r;
    // The record is checked again, because the count may have changed since the menu was opened.
    if (!RecordAt(c, t, c.TpMenuRecord, r))
        return;
    // The library stores a dir below 0 as a high; the record shows it until the repaint.
    *r.sign = dir < 0 ? -1 : +1;
    PutInversion(c, t, dir, r.row, r.date);
}

void ClearAllRotations(TMDIChild &c)
{
    const Term t = static_cast<Term>(c.TpMenuTerm);
    RecordView r;
    // Although the marks of the whole term are meant, a valid clicked record is still required, as
    // its date goes along with the call.
    if (!RecordAt(c, t, c.TpMenuRecord, r))
        return;
    if (MessageBox("Clear all the inversion points - OK?", "Clear All Rotations", MB_YESNO) !=
        IDYES)
        return;
    // Direction 0 and row 0 ask for clearing instead of marking a single point.
    PutInversion(c, t, 0, 0, r.date);
}

} // namespace timingview
