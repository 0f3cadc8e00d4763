// Printing a chart: the page on the screen, or every page of bars from the most recent one
// back. Each sheet is one picture of the whole chart in printing colours, laid out in 800 by
// 600 units and stretched onto the page inside a 5 % margin (none on the right).
#include "printing.h"
#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"
#include "view.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace charting;

namespace
{

bool printBusy = false;

std::unique_ptr<QPrinter> &PrinterSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// The printer set-up dialog; true when the user confirmed it.
bool PrinterSetup(QWidget *owner, QPrinter &printer)
{
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName("PrinterSetupDialog1");
    return ExecModal(dialog) == QDialog::Accepted;
}

// The print job on the printer in landscape; a printer that cannot start one throws.
struct PrintJob {
    explicit PrintJob(QPrinter &p) : printer(p)
    {
        printer.setPageOrientation(QPageLayout::Landscape);
        if (!painter.begin(&printer))
            throw std::runtime_error("The printer could not start the print job");
    }
    ~PrintJob()
    {
        if (painter.isActive())
            painter.end();
    }
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;
    QPrinter &printer;
    QPainter painter;
};

// The printing colours of a chart, put back as they were when the picture is made.
class PrintingLook
{
  public:
    explicit PrintingLook(TMDIChild &c)
        : c_(c), wall_(c.Chart1->BackWall.Color), up_(c.Bars->UpCloseColor),
          down_(c.Bars->DownCloseColor), width_(c.Bars->CandleWidth)
    {
        c.Chart1->BackWall.Color = clWhite;
        SetBackground(c.Chart1->BackWall.Color);
        c.Bars->Pen.Color = clBlack;
        if (c.Bars->UpCloseColor == clWhite) {
            c.Bars->UpCloseColor = clBlack;
            c.Bars->SetSeriesColor(clBlack);
        }
        if (c.Bars->DownCloseColor == clWhite)
            c.Bars->DownCloseColor = clBlack;
        c.Bars->CandleWidth = 3;
    }
    ~PrintingLook()
    {
        c_.Chart1->BackWall.Color = wall_;
        SetBackground(c_.Chart1->BackWall.Color);
        c_.Bars->UpCloseColor = up_;
        c_.Bars->SetSeriesColor(up_);
        c_.Bars->DownCloseColor = down_;
        c_.Bars->Pen.Color = c_.Chart1->BackWall.Color == 0 ? clWhite : clBlack;
        // A zoomed chart keeps its wider candles after printing.
        c_.Bars->CandleWidth = width_;
    }
    PrintingLook(const PrintingLook &) = delete;
    PrintingLook &operator=(const PrintingLook &) = delete;

  private:
    static void SetBackground(TColor color)
    {
        if (MainForm)
            MainForm->BackgroundColor = static_cast<int>(color);
    }
    TMDIChild &c_;
    TColor wall_, up_, down_;
    int width_;
};

} // namespace

bool &chart::PrintBusy()
{
    return printBusy;
}

QPrinter &chart::ChartPrinter()
{
    auto &slot = PrinterSlot();
    if (!slot) {
        slot = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer goes with the application object, before Qt's own teardown.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] { PrinterSlot().reset(); });
    }
    return *slot;
}

QRect chart::PrintPageRect(const QRect &printable)
{
    const int w = printable.width(), h = printable.height();
    const int left = w * 5 / 100, top = h * 5 / 100;
    return QRect(QPoint(left, top), QPoint(w - 1, h - h * 5 / 100 - 1));
}

void chart::PrintChart(TMDIChild &c, QPainter &painter, const QRect &printable)
{
    if (!c.Bars)
        return;
    try {
        PrintingLook look(c);
        painter.save();
        painter.setViewport(PrintPageRect(printable));
        painter.setWindow(0, 0, 800, 600);
        c.Chart1->PaintTo(painter, QRect(0, 0, 800, 600));
        painter.restore();
    } catch (const std::exception &) {
        // The sheet stays as far as it was drawn; the chart's colours are back.
    }
}

namespace
{

QRect Printable(const QPrinter &printer)
{
    return QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
}

} // namespace

void TMDIChild::PrintActiveChart()
{
    if (chart::PrintBusy() || !Bars)
        return;
    chart::PrintBusy() = true;
    try {
        QPrinter &printer = chart::ChartPrinter();
        if (PrinterSetup(this, printer)) {
            PrintJob job(printer);
            chart::PrintChart(*this, job.painter, Printable(printer));
        }
    } catch (const std::exception &e) {
        ShowException(e);
    }
    chart::PrintBusy() = false;
    Chart1->Repaint();
}

void TMDIChild::PrintAllPages()
{
    if (chart::PrintBusy() || !Bars)
        return;
    QPrinter &printer = chart::ChartPrinter();
    if (!PrinterSetup(this, printer))
        return;
    chart::PrintBusy() = true;
    setCursor(Qt::WaitCursor);
    try {
        PrintJob job(printer);
        const QRect printable = Printable(printer);
        const int mpp = Chart1->MaxPointsPerPage();
        // The print starts, and ends, on the last page of the data: the blank future that
        // stored objects' dates appended is not printed as pages of its own.
        const int count = chart::LastDataBar(*this) + 1;
        TChartAxis *bottom = Chart1->BottomAxis;
        try {
            if (mpp > 0) {
                bottom->SetAutomatic(true);
                bottom->SetMinMax(count - mpp, count);
                RescalePriceAxis();
            }
            chart::PrintChart(*this, job.painter, printable);
            // Without a page size (no bars) the one sheet above is all. Every bar is printed:
            // the oldest sheet is a whole page from the first bar, sharing bars with the sheet
            // before it when the bars do not fill whole pages.
            while (mpp > 0 && bottom->Minimum() > 0) {
                if (!printer.newPage())
                    break;
                const double from = std::max(0.0, bottom->Minimum() - mpp);
                bottom->SetMinMax(from, from + mpp);
                RescalePriceAxis();
                chart::PrintChart(*this, job.painter, printable);
            }
        } catch (const std::exception &) {
            // The sheets printed so far make the document.
        }
        // The chart shows its last page again, however the printing ended, and the scroll
        // bar stands on that page.
        if (mpp > 0) {
            bottom->SetMinMax(count - mpp, count);
            RescalePriceAxis();
            chart::SyncScrollBar(*this);
        }
    } catch (const std::exception &e) {
        unsetCursor();
        chart::PrintBusy() = false;
        ShowException(e);
        return;
    }
    unsetCursor();
    chart::PrintBusy() = false;
    Chart1->Repaint();
}
