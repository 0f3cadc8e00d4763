// A paint device whose painting becomes metafile drawing calls: whatever a QPainter draws on
// it (lines, polygons, rectangles, ellipses, text, images, paths) reaches a GdiSink as GDI
// figures in device pixels, with the painter's transform applied and its rectangular clip done
// here, as the metafile formats need no clipping support then.
#pragma once

#include "gdi_sink.h"

#include <QSize>
#include <functional>

class QImage;
class QPainter;

namespace charting::metafile
{

// Runs `paint` on a device of `size` pixels (96 dots per inch) that feeds `sink`.
void Record(GdiSink &sink, QSize size, const std::function<void(QPainter &)> &paint);

// The device-independent bitmap of an image: 24-bit rows, bottom-up, padded to 4 bytes.
Dib MakeDib(const QImage &image);

} // namespace charting::metafile
