// Turning points on a daily chart of the bundled Gold market with the real ZarvoDll.so: where
// they are placed, what is painted there, repaints that leave the series as they were, and an
// inversion set by a click.
#include "timingview_fixture.h"

#include <QMenu>

namespace
{
using namespace tvtest;
using timingview::Imt;
using timingview::Lng;
using timingview::Mdm;

constexpr int kGold = 12; // the GOLD row: file number 20, code "20"

// Each test starts on a freshly opened and painted Gold chart with the three terms switched on.
// The marks a test writes go to its own copy of the rotation tables, so no test sees another's
// inversions.
struct GoldChart : TimingViewTest {
    TMDIChild *c = nullptr;
    void SetUp() override
    {
        TimingViewTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code would go on to open a chart on a half-built form.
        ASSERT_FALSE(HasFailure());
        c = OpenMarket("Gold", kGold);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->Daily);
        // The file names used further down, FILE20.LNG and DX20.LNG, rest on row 12 leading to
        // file number 20.
        ASSERT_EQ(c->CommodityNumber(), 20);
    }

    // The first point of the series inside the window, -1 none.
    int FirstVisible(charting::TChartSeries *s, int from = 0) const
    {
        // Both limits are strict, so a point exactly on the window's edge is passed over. Calling
        // again with the last result plus one walks through the visible points until -1 ends the
        // loop.
        for (int p = from; p < s->Count(); ++p)
            if (s->XValue(p) > c->Chart1->BottomAxis->Minimum() &&
                s->XValue(p) < c->Chart1->BottomAxis->Maximum())
                return p;
        return -1;
    }
};

TEST_F(GoldChart, PointsSitOnTheBarsTheLibraryGivesForEachTerm)
{
    // Each series against the library's own answer to the same request.
    auto check = [&](auto direct, charting::TChartSeries *series, auto &records, int count,
                     double unsignedY) {
        ASSERT_EQ(direct.status, 1);
        // Record 0 is never compared, so a count of 1 would leave nothing to check.
        ASSERT_GT(direct.count, 1);
        EXPECT_EQ(count, direct.count);
        const std::vector<int> expected = ExpectedBars(c, direct);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(PlacedBars(series), expected);
        for (int p = 0; p < series->Count(); ++p) {
            // The array serves two indexes: element p holds, in PointToRecord, the record behind
            // series point p, and that record's own data is at element r. The two differ as soon
            // as a record has no bar and is skipped.
            const int r = records[p].PointToRecord;
            ASSERT_GT(r, 0);
            ASSERT_LT(r, count);
            long long day = 0;
            ASSERT_TRUE(chart::LabelToDay(c->Bars->XLabel(int(series->XValue(p))), day));
            const double date = records[r].Date; // a packed field, read by value
            EXPECT_EQ(date, double(day)) << "point " << p;
            // No inversion marks yet: every point on the term's middle row.
            EXPECT_EQ(series->YValue(p), unsignedY);
        }
    };
    // The last argument is the height of the term's middle row. With 600, 400 and 500, unsigned
    // points of different terms on the same bar stay apart.
    check(Ask<LngPoint>("LNG", 20, "20"), c->LNGseries, c->LngPoints, c->LngPointCount, 600);
    check(Ask<MdmPoint>("MDM", 20, "20"), c->MDMseries, c->MdmPoints, c->MdmPointCount, 400);
    check(Ask<ImtPoint>("IMT", 20, "20"), c->IMTseries, c->ImtPoints, c->ImtPointCount, 500);
    // Each term has its own pair of rows, the long term outermost.
    EXPECT_GT(c->LngTopValue, c->MdmTopValue);
    EXPECT_GT(c->MdmTopValue, c->ImtTopValue);
    EXPECT_LT(c->LngBottomValue, c->MdmBottomValue);
    EXPECT_LT(c->MdmBottomValue, c->ImtBottomValue);
    EXPECT_GT(c->ImtTopValue, c->ImtBottomValue);
}

TEST_F(GoldChart, PaintersDrawTheTermShapesAndNumbersAtThoseBars)
{
    const QImage img = Paint(c);
    struct Case {
        charting::TPointSeries *series;
        int color;
        int tolerance; // the intermediate term shows its number only, antialiased
    };
    for (const Case &k : {Case{c->LNGseries, kLngColor, 0}, Case{c->MDMseries, kMdmColor, 0},
                          Case{c->IMTseries, kImtColor, 90}}) {
        int visible = 0;
        // The box searched reaches one pixel beyond the pointer's half sizes, and a single pixel
        // of the term's colour in it is enough.
        for (int p = FirstVisible(k.series); p >= 0; p = FirstVisible(k.series, p + 1)) {
            ++visible;
            EXPECT_TRUE(ColourNear(img, k.series->CalcXPos(p), k.series->CalcYPos(p),
                                   k.series->Pointer.HorizSize + 1, k.series->Pointer.VertSize + 1,
                                   Rgb(k.color), k.tolerance))
                << k.series->Name() << " point " << p;
        }
        // With no visible point the loop above would check nothing and still pass.
        EXPECT_GT(visible, 0) << k.series->Name();
    }
    // The long-term colour shows nowhere but at the long-term points.
    const charting::TPointSeries *lng = c->LNGseries;
    // The margin is one pixel wider than in the search above, because here every pixel of the
    // colour has to fall inside it, not just one.
    const int rx = lng->Pointer.HorizSize + 2, ry = lng->Pointer.VertSize + 2;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != Rgb(kLngColor))
                continue;
            bool atPoint = false;
            for (int p = 0; p < lng->Count() && !atPoint; ++p)
                atPoint =
                    std::abs(lng->CalcXPos(p) - x) <= rx && std::abs(lng->CalcYPos(p) - y) <= ry;
            // A fatal assertion stops at the first stray pixel; a non-fatal one could report
            // thousands.
            ASSERT_TRUE(atPoint) << "stray long-term pixel at " << x << "," << y;
        }
}

TEST_F(GoldChart, RepaintsLeaveEverySeriesPointCountUnchanged)
{
    // The Jolv line from a bar in view to the right edge.
    const int bar = int(c->Chart1->BottomAxis->Minimum()) + 10;
    int y, m, d;
    long long day = 0;
    // The bar's label becomes a day number and then year, month and day, the form in which the
    // summary holds its stop date. Date and stop price thus come from the same bar.
    ASSERT_TRUE(chart::LabelToDay(c->Bars->XLabel(bar), day));
    DecodeDate(double(day), y, m, d);
    c->SystemSummary.StateLetter = 'G';
    c->SystemSummary.StopYear = y;
    c->SystemSummary.StopMonth = m;
    c->SystemSummary.StopDay = d;
    c->SystemSummary.Stop = c->Bars->CloseValues[bar];
    c->SystemSummary.StateColour = 0x00FF00;
    c->JolvOn = true;
    // The counts are taken only after this paint, since the line's points have to be in place
    // before they can serve as the baseline.
    Paint(c);
    auto counts = [&] {
        std::vector<int> n;
        for (int i = 0; i < c->Chart1->SeriesCount(); ++i)
            n.push_back(c->Chart1->Series(i)->Count());
        return n;
    };
    const std::vector<int> first = counts();
    // The line is two points, its start on the chosen bar and its end. A repaint that added points
    // without clearing the old ones would show here as 4, 6 and so on.
    ASSERT_EQ(c->JOLVSeries->Count(), 2);
    EXPECT_EQ(c->JOLVSeries->XValue(0), bar);
    for (int i = 0; i < 5; ++i) {
        Paint(c);
        EXPECT_EQ(counts(), first) << "repaint " << i;
    }
}

TEST_F(GoldChart, AnInversionSetByAClickIsStoredAndRedrawn)
{
    charting::TPointSeries *s = c->LNGseries;
    const int p = FirstVisible(s);
    ASSERT_GE(p, 0);
    const int r = c->LngPoints[p].PointToRecord;
    // Date and bar are kept by value, because the redraw after the inversion may renumber points
    // and records.
    const double date = c->LngPoints[r].Date;
    const int bar = int(s->XValue(p));
    QTest::mouseClick(c->Chart1, Qt::RightButton, {}, QPoint(s->CalcXPos(p), s->CalcYPos(p)));
    EXPECT_TRUE(c->MyPopUpMenu->isVisible());
    EXPECT_EQ(c->TpMenuTerm, 2);
    EXPECT_EQ(c->TpMenuRecord, r);
    // Hiding the menu leaves TpMenuTerm and TpMenuRecord as the right click set them, and the menu
    // item's Click acts on those two.
    c->MyPopUpMenu->hide();
    EXPECT_TRUE(boxes.empty()); // an unsigned point needs no question

    // Reads the inversion file as 12-byte entries, so one mark and the end entry make 24 bytes,
    // read at offsets 0 and 12. A missing file gives the same empty list as an empty one, which is
    // why the last check of this test asks for the file itself.
    auto marks = [&] {
        std::string bytes;
        std::vector<std::pair<double, int>> out;
        if (!ReadWholeFile(P("zarvo/DX20.LNG"), bytes))
            return out;
        for (size_t i = 0; i + 12 <= bytes.size(); i += 12) {
            InversionMark m;
            std::memcpy(&m, bytes.data() + i, 12);
            out.emplace_back(m.Date, m.Sign);
        }
        return out;
    };
    // The file closes with an entry dated 2199-12-31 with sign 0, so a single inversion reads back
    // as two entries.
    const double endMark = Day(21991231);
    c->PointUp1->Click();
    EXPECT_EQ(marks(), (std::vector<std::pair<double, int>>{{date, +1}, {endMark, 0}}));
    // Redrawn: the point is a high on the top row, the next one a low.
    Paint(c);
    // The point is found again by its bar instead of trusting index p to survive the repaint.
    const int q = [&] {
        for (int i = 0; i < s->Count(); ++i)
            if (int(s->XValue(i)) == bar)
                return i;
        return -1;
    }();
    ASSERT_GE(q, 0);
    EXPECT_EQ(s->YValue(q), c->LngTopValue);
    // The marked point may be the last one placed, and then there is no following low to check.
    if (q + 1 < s->Count()) {
        EXPECT_EQ(s->YValue(q + 1), c->LngBottomValue);
    }
    const QImage img = Paint(c);
    EXPECT_TRUE(ColourNear(img, s->CalcXPos(q), s->CalcYPos(q), s->Pointer.HorizSize + 1,
                           s->Pointer.VertSize + 1, Rgb(kLngColor)));

    // High then low on the same point leaves one mark, a low.
    c->TpMenuTerm = 2;
    // Term and record are set by hand here, standing in for the right click. The record is looked
    // up anew because the chart has been repainted.
    c->TpMenuRecord = c->LngPoints[q].PointToRecord;
    c->PointDown1->Click();
    // The date is unchanged and only the sign goes from +1 to -1: the second choice replaces the
    // mark and does not append one.
    EXPECT_EQ(marks(), (std::vector<std::pair<double, int>>{{date, -1}, {endMark, 0}}));

    // Clear All Rotations asks first; No keeps the marks, Yes removes the term's file.
    Paint(c);
    c->TpMenuTerm = 2;
    c->TpMenuRecord = c->LngPoints[q].PointToRecord;
    boxes.clear();
    SetMessageBoxHook([this](const MessageBoxRequest &b) {
        boxes.push_back(b);
        return IDNO;
    });
    c->ClearAllPoints1->Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Clear all the inversion points - OK?");
    EXPECT_EQ(boxes[0].caption, "Clear All Rotations");
    EXPECT_EQ(marks().size(), 2u);
    SetMessageBoxHook([](const MessageBoxRequest &) { return IDYES; });
    c->ClearAllPoints1->Click();
    EXPECT_FALSE(fs::exists(P("zarvo/DX20.LNG")));
}

TEST_F(GoldChart, ASignedMiddleRowAsksBeforeTheMenu)
{
    // Mark a high, so the points after it carry signs.
    charting::TPointSeries *s = c->MDMseries;
    const int p = FirstVisible(s);
    ASSERT_GE(p, 0);
    c->TpMenuTerm = 1;
    c->TpMenuRecord = c->MdmPoints[p].PointToRecord;
    c->PointUp1->Click();
    Paint(c);
    // The start of the point array is also read as a header, which gives the number of rows in the
    // table.
    const int rows = reinterpret_cast<const PointArrayHeader *>(c->MdmPoints.data())->RowCount;
    int q = -1;
    // The search starts at the marked point, since the signs follow from it, and so needs no check
    // against the left edge. Rows 1, 2 and the last are passed over: with 8 rows, only 3 to 7
    // would do.
    for (int i = p; i < s->Count() && q < 0; ++i) {
        const MdmPoint &rec = c->MdmPoints[c->MdmPoints[i].PointToRecord];
        if (rec.Sign != 0 && rec.Row != 1 && rec.Row != 2 && rec.Row != rows &&
            s->XValue(i) < c->Chart1->BottomAxis->Maximum())
            q = i;
    }
    ASSERT_GE(q, 0);
    for (int answer : {IDNO, IDYES}) {
        boxes.clear();
        SetMessageBoxHook([this, answer](const MessageBoxRequest &b) {
            boxes.push_back(b);
            return answer;
        });
        // The menu must be down before each click, so that its visibility afterwards comes from
        // this round's answer alone.
        c->MyPopUpMenu->hide();
        QTest::mouseClick(c->Chart1, Qt::RightButton, {}, QPoint(s->CalcXPos(q), s->CalcYPos(q)));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Invalid point for Inversion - Accept?");
        EXPECT_EQ(boxes[0].caption, "Inversion Error");
        EXPECT_EQ(c->MyPopUpMenu->isVisible(), answer == IDYES);
    }
    c->MyPopUpMenu->hide();
}

TEST_F(GoldChart, ALeftClickShowsThePointsInformation)
{
    charting::TPointSeries *s = c->MDMseries;
    const int p = FirstVisible(s);
    ASSERT_GE(p, 0);
    const MdmPoint &r = c->MdmPoints[c->MdmPoints[p].PointToRecord];
    QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, QPoint(s->CalcXPos(p), s->CalcYPos(p)));
    ASSERT_TRUE(c->STDDEV->Active());
    // The expected text is built from the clicked record's own fields, so the test fixes the
    // layout, with \r as the line break, and not the dates.
    EXPECT_EQ(c->STDDEV->Text(), "GOLD   AR  8\r\r" + DateToStr(r.Date) +
                                     "    W  AR = " + IntToStr(r.Strength) + "\r\rPoint " +
                                     IntToStr(r.Row) + "\r\r         STD DEV\r" +
                                     DateToStr(r.StdDevStart) + "    " + DateToStr(r.StdDevEnd) +
                                     "\r\r       2nd STD DEV\r" + DateToStr(r.StdDev2Start) +
                                     "    " + DateToStr(r.StdDev2End) + "\r\r\rClick to remove");
    // The long term's text names its variant (months for Gold).
    const std::string lng = timingview::PointInformation(*c, Lng, c->LngPoints[0].PointToRecord);
    EXPECT_NE(lng.find("    M  AR = "), std::string::npos) << lng;
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this prefix.
    EXPECT_EQ(timingview::PointInformation(*c, Imt, c->ImtPoints[0].PointToRecord)
                  .rfind("GOLD   AR  ", 0),
              0u);
}

TEST_F(GoldChart, MissingTablesSwitchTheTermsOff)
{
    // Only the long-term table is removed, from the test's copy. The other two terms still have
    // their files, yet one failed request is expected to switch off all three and drop the chosen
    // row.
    fs::remove(P("zarvo/FILE20.LNG"));
    Paint(c);
    EXPECT_FALSE(c->ShowLNG || c->ShowMDM || c->ShowIMT);
    EXPECT_EQ(c->Reference, -1);
    for (charting::TChartSeries *s : {c->LNGseries, c->MDMseries, c->IMTseries})
        EXPECT_EQ(s->Count(), 0) << s->Name();
    // The number of boxes is left open; only the first one's caption and text are checked.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_NE(boxes[0].text.find("ZARVO I/O ERROR"), std::string::npos);
}

} // namespace
