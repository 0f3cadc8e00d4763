#pragma once
// A main window on the bundled sample data (the CSI folder read by rdqmast.so), the real
// ZarvoDll.so bound from the program folder, and a copy of the bundled rotation tables, so that
// the library's writes (date stamps, inversion files) stay in the test's folder.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "core/text.h"
#include "shell/data_types.h"
#include "shell/libraries.h"
#include "tests/chart/chart_test_support.h"
#include "timingview/turning_points.h"

#include <QDialog>
#include <QImage>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

namespace tvtest
{

namespace fs = std::filesystem;

inline TDateTime Day(int ymd)
{
    return EncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

// Term colours no bar, axis or grid line uses.
constexpr int kLngColor = 0xC81EFA; // RGB(250, 30, 200)
constexpr int kMdmColor = 0xC8FA0A; // RGB(10, 250, 200)
constexpr int kImtColor = 0x0A78C8; // RGB(200, 120, 10)

inline QColor Rgb(int colorref)
{
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

template <class P> struct Direct {
    int status = 0;
    int count = 0;
    std::vector<P> records = std::vector<P>(ZARVO_POINT_RECORDS);
};

struct TimingViewTest : ChartWindowTest {
    void SetUp() override
    {
        ChartWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        fs::create_directories(P("zarvo"));
        for (const auto &e : fs::directory_iterator(VARNAK_BIN_DIR "/zarvo"))
            fs::copy_file(e.path(), P("zarvo/" + e.path().filename().string()));
        for (const char *lib : {"ZarvoDll.so", "rdqmast.so"})
            fs::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, P(lib));
        LoadZarvoLibrary();
        ASSERT_NE(ZarvoEntries.ZarvoTPS, nullptr);
        DataType = 0;
        form->BindReader();
        ASSERT_NE(ReaderTable.ReadMaster, nullptr);
        DataFolder = VARNAK_BIN_DIR "/Data/";
        form->LoadItemList();
        form->ImtColor = kImtColor;
        form->MdmColor = kMdmColor;
        form->LngColor = kLngColor;
        timingview::SetProjectionHorizon(Day(20270630));
        boxes.clear();
    }
    void TearDown() override
    {
        form.reset();
        FreeZarvoLibrary();
        ReaderTable = TReaderTable{};
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        SetModalDialogHook(nullptr);
        ChartWindowTest::TearDown();
    }

    std::string LineOf(const std::string &name) const
    {
        for (const std::string &l : form->ItemList->Lines())
            if (l.compare(0, name.size(), name) == 0)
                return l;
        ADD_FAILURE() << "no sample item " << name;
        return {};
    }

    // A sample market's daily chart, sized for its points, with its turning-point row chosen.
    TMDIChild *OpenMarket(const std::string &name, int reference, bool stock = false)
    {
        TMDIChild *c = Open(LineOf(name));
        if (!c)
            return nullptr;
        c->parentWidget()->resize(1100, 650);
        QCoreApplication::processEvents();
        c->Comm = !stock;
        c->Stock = stock;
        c->Reference = reference;
        c->ShowLNG = c->ShowMDM = c->ShowIMT = true;
        c->IMTlines = false;
        Paint(c);
        return c;
    }

    QImage Paint(TMDIChild *c)
    {
        c->Chart1->Repaint();
        QCoreApplication::processEvents();
        c->Chart1->Repaint();
        return c->Chart1->grab().toImage();
    }

    template <class P>
    Direct<P> Ask(const char *term, int fileNo, const char *code, bool inverted = false)
    {
        Direct<P> d;
        const double horizon = timingview::ProjectionHorizon();
        std::memcpy(d.records.data(), &horizon, sizeof horizon);
        const std::string folder = timingview::RotationFolder();
        d.status = ZarvoEntries.ZarvoTPS(term, d.records.data(), fileNo, code, inverted ? 1 : 0,
                                         folder.c_str(), nullptr);
        if (d.status >= 1)
            d.count = ZarvoEntries.ZLoop(d.records.data());
        return d;
    }

    static std::map<long long, int> BarsByDay(TMDIChild *c)
    {
        std::map<long long, int> bars;
        for (int k = 0; k < c->Bars->Count(); ++k) {
            long long day = 0;
            if (chart::LabelToDay(c->Bars->XLabel(k), day))
                bars.emplace(day, k);
        }
        return bars;
    }

    // The bars a daily chart puts the records on: each record dated on a bar (not after the
    // horizon), at most one record per bar, in date order.
    template <class P> static std::vector<int> ExpectedBars(TMDIChild *c, const Direct<P> &d)
    {
        const std::map<long long, int> bars = BarsByDay(c);
        std::vector<int> out;
        for (int q = 1; q < d.count; ++q) {
            const double date = d.records[q].Date;
            if (date > timingview::ProjectionHorizon() || date != std::trunc(date))
                continue;
            auto it = bars.find(static_cast<long long>(date));
            if (it != bars.end() && (out.empty() || it->second > out.back()))
                out.push_back(it->second);
        }
        return out;
    }

    static std::vector<int> PlacedBars(charting::TChartSeries *s)
    {
        std::vector<int> out;
        for (int p = 0; p < s->Count(); ++p)
            out.push_back(static_cast<int>(s->XValue(p)));
        return out;
    }

    // Whether a pixel of `color` (within `tolerance` per channel) lies in the box around (x, y).
    static bool ColourNear(const QImage &img, int x, int y, int rx, int ry, QColor color,
                           int tolerance = 0)
    {
        for (int yy = y - ry; yy <= y + ry; ++yy)
            for (int xx = x - rx; xx <= x + rx; ++xx) {
                if (!img.valid(xx, yy))
                    continue;
                const QColor p = img.pixelColor(xx, yy);
                if (std::abs(p.red() - color.red()) <= tolerance &&
                    std::abs(p.green() - color.green()) <= tolerance &&
                    std::abs(p.blue() - color.blue()) <= tolerance)
                    return true;
            }
        return false;
    }
};

} // namespace tvtest
