/*
 * Grabs parts of an X screen as Qt images over one connection, which the constructor opens, the
 * reads share and the destructor closes. The connection is held as a void pointer, so Xlib's
 * headers with their many macros stay in this unit. A display that did not open, an area off the
 * screen or a failed grab gives a null image.
 */
#include "tests/support/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace x11
{

ScreenReader::ScreenReader(const QString &display)
{
    display_ = XOpenDisplay(display.toLocal8Bit().constData());
}

ScreenReader::~ScreenReader()
{
    if (display_)
        XCloseDisplay(static_cast<::Display *>(display_));
}

QImage ScreenReader::Read(QRect area) const
{
    auto *d = static_cast<::Display *>(display_);
    if (!d)
        return {};
    const int screen = DefaultScreen(d);
    const QRect whole(0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen));
    // XGetImage refuses a rectangle that leaves the root window, so the area is cut first: 200
    // pixels asked from x = 1200 on a 1280-wide screen come back 80 wide.
    area = area.isEmpty() ? whole : area.intersected(whole);
    if (area.isEmpty())
        return {};
    XImage *image = XGetImage(d, RootWindow(d, screen), area.x(), area.y(), unsigned(area.width()),
                              unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(area.size(), QImage::Format_RGB32);
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        // The 24-bit screen of Xvfb: one 32-bit word a pixel, blue in the low byte, as Qt's.
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(out.scanLine(y), image->data + qsizetype(y) * image->bytes_per_line,
                        size_t(area.width()) * 4);
    } else {
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out.setPixel(x, y,
                             qRgb(int((p & image->red_mask) >> 16),
                                  int((p & image->green_mask) >> 8), int(p & image->blue_mask)));
            }
    }
    // Frees the pixel data too, so the copy into `out` has to come first.
    XDestroyImage(image);
    return out;
}

} // namespace x11
