/*
 * Lays a banded report out on pages and sends it to a PDF file or a print preview. Print is where
 * the pages are made: WritePdf gives it a PDF writer, and Preview runs it again whenever the
 * dialog asks for its pages. Each run calls beforePrint and then needData until that returns
 * false, so a report's data source must be able to start over. Painter measures and draws single
 * bands in millimetres, while Print keeps the vertical position and decides on page breaks.
 */
#include "reporting/report.h"

#include "ui/messagebox.h"

#include <QBoxLayout>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace reporting
{
namespace
{
// A Letter page is 215.9 mm wide: 215.9 - 2 * 12.7 = 190.5. It has to change together with the
// margin.
constexpr double kBandWidth = 190.5; // mm between the margins of a Letter page
constexpr double kMargin = 12.7;

QPageLayout Layout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter);
}

// Turns millimetres into device dots and holds the rules for fonts, cell widths and wrapping that
// Height and Draw share. It keeps a reference to the QPainter, which must outlive it. Measuring in
// Height also sets the painter's font, so Draw sets its own for each cell.
class Painter
{
  public:
    Painter(QPainter &p, double dotsPerMm, double pageHeightMm)
        : p_(p), k_(dotsPerMm), pageHeight_(pageHeightMm)
    {
    }

    double Px(double mm) const { return mm * k_; }

    QFont FontOf(const Cell &c) const
    {
        QFont f("Arial");
        f.setPointSizeF(c.points);
        f.setBold(c.bold);
        return f;
    }

    double CellWidth(const Band &b, size_t i) const
    {
        const Cell &c = b.cells[i];
        if (c.width > 0)
            return c.width;
        // Finds the nearest cell further right, whatever the order of the cells. Cells without a
        // width at 0, 30 and 80 mm become 30, 50 and 110.5 mm wide. The result is at least 1 mm,
        // so there is always some room to wrap in.
        double next = kBandWidth;
        for (const Cell &o : b.cells)
            if (o.x > c.x && o.x < next)
                next = o.x;
        return std::max(1.0, next - c.x);
    }

    std::string TextOf(const Cell &c, int page) const
    {
        return c.pageNumber ? std::to_string(page) : c.text;
    }

    // The band's height in mm with its cells' text wrapped.
    double Height(const Band &b, int page) const
    {
        double h = b.height;
        for (size_t i = 0; i < b.cells.size(); ++i) {
            const Cell &c = b.cells[i];
            p_.setFont(FontOf(c));
            // The rectangle is practically endless downwards, so only the width limits the text
            // and the result is its full wrapped height.
            const QRectF r =
                p_.boundingRect(QRectF(0, 0, Px(CellWidth(b, i)), 1e6), Qt::TextWordWrap,
                                QString::fromStdString(TextOf(c, page)));
            // Draw starts the text 0.3 mm below the band's top; the 0.6 mm leaves the same space
            // under it.
            h = std::max(h, r.height() / k_ + 0.6);
        }
        return h;
    }

    // Takes the height from the caller, who got it from Height, so that frames and rules reach
    // down to the end of the tallest cell.
    void Draw(const Band &b, double top, double height, int page)
    {
        const double bottom = top + height;
        QPen pen(Qt::black);
        pen.setWidthF(Px(b.frameWidth));
        p_.setPen(pen);
        if (b.frameTop)
            p_.drawLine(QPointF(0, Px(top)), QPointF(Px(kBandWidth), Px(top)));
        if (b.frameBottom)
            p_.drawLine(QPointF(0, Px(bottom)), QPointF(Px(kBandWidth), Px(bottom)));
        if (b.frameLeft)
            p_.drawLine(QPointF(0, Px(top)), QPointF(0, Px(bottom)));
        if (b.frameRight)
            p_.drawLine(QPointF(Px(kBandWidth), Px(top)), QPointF(Px(kBandWidth), Px(bottom)));
        for (size_t i = 0; i < b.cells.size(); ++i) {
            const Cell &c = b.cells[i];
            if (c.leftRule) {
                // The text of the cell before has left its own colour in the painter, so the black
                // pen is set again for the rule.
                p_.setPen(pen);
                p_.drawLine(QPointF(Px(c.x), Px(top)), QPointF(Px(c.x), Px(bottom)));
            }
            p_.setFont(FontOf(c));
            p_.setPen(c.colour);
            const QString text = QString::fromStdString(TextOf(c, page));
            int flags = Qt::TextWordWrap | Qt::AlignTop;
            QRectF r(Px(c.x + 0.5), Px(top + 0.3), Px(CellWidth(b, i) - 0.5), Px(height));
            if (c.align == Cell::Centre) {
                // A centred cell is centred on the whole band; its x and width do not move the
                // text.
                r = QRectF(0, Px(top + 0.3), Px(kBandWidth), Px(height));
                flags |= Qt::AlignHCenter;
            } else if (c.align == Cell::Right) {
                r = QRectF(Px(c.x), Px(top + 0.3), Px(CellWidth(b, i)), Px(height));
                flags |= Qt::AlignRight;
            }
            p_.drawText(r, flags, text);
        }
    }

    double PageHeight() const { return pageHeight_; }

  private:
    QPainter &p_;
    double k_;
    double pageHeight_;
};

} // namespace

int Print(const Report &report, QPagedPaintDevice &device, const std::function<void(int)> &progress)
{
    // Set before the painter begins, because the first page takes its layout at that moment.
    device.setPageLayout(Layout());
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const int dpi = device.logicalDpiY();
    const QRect paint = device.pageLayout().paintRectPixels(dpi);
    const double dotsPerMm = dpi / 25.4;
    // The height between the margins: Letter has 279.4 - 2 * 12.7 = 254 mm, whatever the device's
    // resolution.
    Painter out(painter, dotsPerMm, paint.height() / dotsPerMm);
    if (report.beforePrint)
        report.beforePrint();

    int page = 1;
    double y = 0;
    // Draws both headers and leaves y just below them, where the next band goes. The page number
    // must be raised before this is called, since the header prints it.
    auto startPage = [&] {
        const double h = out.Height(report.pageHeader, page);
        out.Draw(report.pageHeader, 0, h, page);
        y = h;
        const double c = out.Height(report.columnHeader, page);
        out.Draw(report.columnHeader, y, c, page);
        y += c;
    };
    // Starts a new page when the height does not fit in what is left. On 254 mm, a group of 9 mm
    // at y = 245 still fits exactly; at 246 it moves to the next page.
    auto room = [&](double height) {
        if (y + height <= out.PageHeight())
            return;
        device.newPage();
        ++page;
        startPage();
    };
    startPage();
    std::vector<Band> group;
    while (report.needData) {
        group.clear();
        int done = 0;
        const bool more = report.needData(group, done);
        // Passed on before the end is tested, so the last call, which brings no data, can still
        // report 100.
        if (progress)
            progress(std::clamp(done, 0, 100));
        if (!more)
            break;
        // The group is measured as a whole first, so that its bands stay together on one page.
        double height = 0;
        for (const Band &b : group)
            height += out.Height(b, page);
        room(height);
        for (const Band &b : group) {
            // Measured again, since room may have moved on to a page whose number wraps
            // differently.
            const double h = out.Height(b, page);
            out.Draw(b, y, h, page);
            y += h;
        }
    }
    const double s = out.Height(report.summary, page);
    room(s);
    out.Draw(report.summary, y, s, page);
    painter.end();
    // At least 1 once painting has begun, even for a report without data, so 0 is left to mean
    // that the device could not be opened.
    return page;
}

bool WritePdf(const Report &report, const std::string &path, std::string &error)
{
    QPdfWriter writer(QString::fromStdString(path));
    writer.setTitle(QString::fromStdString(report.title));
    writer.setCreator(QString::fromStdString(report.title));
    // Set before Print, which reads the device's resolution to scale millimetres to dots.
    writer.setResolution(300);
    if (Print(report, writer) == 0) {
        error = "Unable to write " + path;
        return false;
    }
    if (!QFile::exists(QString::fromStdString(path))) {
        error = "Unable to write " + path;
        return false;
    }
    return true;
}

void Preview(const Report &report)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(report.title));
    printer.setPageLayout(Layout());
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QString::fromStdString(report.title));
    dialog.setObjectName("ReportPreview");

    auto *bar = new QProgressBar;
    bar->setObjectName("ReportProgress");
    bar->setRange(0, 100);
    bar->setValue(0);
    // Either way the dialog becomes the bar's parent and deletes it.
    if (auto *box = qobject_cast<QBoxLayout *>(dialog.layout()))
        box->addWidget(bar);
    else
        bar->setParent(&dialog);

    // Its own size would be that of its tool bar, with the page shrunk to a few per cent: it
    // opens over most of the screen's height, as wide as a portrait page there, the page
    // fitted to the width.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int height = area.height() * 9 / 10;
        // The factor 17/20 is a little more than Letter's 8.5 / 11, leaving some width beside the
        // page. A free area of 1920 by 1080 gives a height of 972 and a width of min(1728, 826) =
        // 826.
        const int width = std::min(area.width() * 9 / 10, height * 17 / 20);
        dialog.resize(width, height);
        dialog.move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    }
    if (auto *pages = dialog.findChild<QPrintPreviewWidget *>())
        pages->setZoomMode(QPrintPreviewWidget::FitToWidth);

    // The dialog asks for its pages before it shows; they are made once it is on screen, so
    // that the progress can be seen while they are made (and again for each printing).
    bool shown = false;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&report, &shown, bar](QPrinter *p) {
                         // Until the dialog is on screen the request is answered with no pages;
                         // the timer below asks for them again.
                         if (!shown)
                             return;
                         bar->setValue(0);
                         Print(report, *p, [bar](int value) {
                             // Many groups can report the same percentage; the bar is redrawn only
                             // when the number changes.
                             if (value == bar->value())
                                 return;
                             bar->setValue(value);
                             if (bar->isVisible())
                                 bar->repaint();
                         });
                     });
    // A zero timer fires once the event loop runs. The flag is set before updatePreview, because
    // that call raises paintRequested, which would otherwise return without making pages.
    QTimer::singleShot(0, &dialog, [&dialog, &shown] {
        shown = true;
        if (auto *pages = dialog.findChild<QPrintPreviewWidget *>())
            pages->updatePreview();
    });
    ExecModal(dialog);
}

} // namespace reporting
