#pragma once
// A banded report: a page header on every page (title lines and the page number), a column
// header below it on every page, detail groups that the report asks for one by one, and a
// summary after the last group. Positions and heights are in millimetres from the band's left
// edge; a band grows to hold the wrapped text of its tallest cell. Pages are Letter, portrait,
// with 12.7 mm margins.
#include <QColor>

#include <functional>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPrinter;

namespace reporting
{

struct Cell {
    std::string text;
    double x = 0;     // mm from the band's left edge
    double width = 0; // mm; 0: up to the next cell or the band's right edge
    QColor colour = Qt::black;
    bool bold = false;
    double points = 8;
    enum Align { Left, Centre, Right } align = Left;
    bool leftRule = false;   // a vertical line on the cell's left, the band's height
    bool pageNumber = false; // prints the page number in place of the text
};

struct Band {
    double height = 4.5; // mm, at least
    std::vector<Cell> cells;
    bool frameTop = false, frameBottom = false, frameLeft = false, frameRight = false;
    double frameWidth = 0.25; // mm
};

struct Report {
    // The name of the preview window and of the print job.
    std::string title;
    Band pageHeader;
    Band columnHeader;
    Band summary;
    // Called before every run of the report (the preview's and each printing's).
    std::function<void()> beforePrint;
    // Fills the bands of the next detail group; false when there is no more data (the bands it
    // filled are not printed). It also sets how far the report has come, 0 to 100.
    std::function<bool(std::vector<Band> &group, int &progress)> needData;
};

// Lays the report out on the device's pages; returns the number of pages. `progress` hears
// the report's progress each time it asks for the next group.
int Print(const Report &report, QPagedPaintDevice &device,
          const std::function<void(int)> &progress = {});
// Writes the report to a PDF file; false (and `error` set) when the file cannot be written.
bool WritePdf(const Report &report, const std::string &path, std::string &error);
// The report in a modal print preview, from which the user prints or saves it. The preview
// opens first and then makes its pages, showing the report's progress as it goes.
void Preview(const Report &report);

} // namespace reporting
