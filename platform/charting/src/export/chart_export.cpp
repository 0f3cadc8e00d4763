/*
 * Renders a chart at its current size and delivers it as a file or on the clipboard. The raster
 * formats all start from ChartPicture, while ChartMetafile replays the same painting into a record
 * sink. Bitmap and metafile bytes are complete in memory before AtomicWriteFile gets the path; the
 * JPEG and GIF writers are handed the path themselves.
 */
#include "charting/Export.h"

#include "core/error.h"
#include "core/files.h"
#include "emf_sink.h"
#include "image_writers.h"
#include "metafile_engine.h"
#include "wmf_sink.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace charting
{

// `error` is an errno value, which the caller must pick up before another call changes it.
Exception FileWriteError(const std::string &path, int error)
{
    return Exception("Cannot create file " + path + ". " + std::strerror(error));
}

// lstat does not follow links, so a symbolic link or a device given as the target, such as
// /dev/null, is left in place.
void RemovePartialFile(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        std::remove(path.c_str());
}

QImage ChartPicture(TChart &chart)
{
    QImage image(chart.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before painting.
    image.fill(Qt::white);
    chart.PaintTo(&image, QRect(QPoint(0, 0), chart.size()));
    return image;
}

void SaveChartToBitmapFile(TChart &chart, const std::string &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ChartPicture(chart).save(&buffer, "BMP"))
        throw Exception("Cannot make the bitmap of the chart");
    AtomicWriteFile(path, std::string_view(bytes.constData(), size_t(bytes.size())));
}

void SaveChartToJpegFile(TChart &chart, const std::string &path, const JpegSettings &settings)
{
    WriteJpegFile(ChartPicture(chart), path, settings);
}

void SaveChartToGifFile(TChart &chart, const std::string &path)
{
    WriteGifFile(ChartPicture(chart), path);
}

std::string ChartMetafile(TChart &chart, TMetafileKind kind)
{
    const QSize size = chart.size();
    auto paint = [&](QPainter &p) { chart.PaintTo(p, QRect(QPoint(0, 0), size)); };
    if (kind == TMetafileKind::Windows) {
        metafile::WmfSink sink(size.width(), size.height());
        metafile::Record(sink, size, paint);
        // Finish comes after Record, since it ends the metafile and returns its bytes.
        return sink.Finish();
    }
    metafile::EmfSink sink(size.width(), size.height());
    metafile::Record(sink, size, paint);
    return sink.Finish();
}

void SaveChartToMetafile(TChart &chart, const std::string &path, TMetafileKind kind)
{
    AtomicWriteFile(path, ChartMetafile(chart, kind));
}

void CopyChartToClipboard(TChart &chart, TClipboardFormat format)
{
    auto data = std::make_unique<QMimeData>();
    // The picture is offered with every format, so programs that cannot read metafiles still have
    // something to paste.
    data->setImageData(ChartPicture(chart));
    if (format != TClipboardFormat::Bitmap) {
        const bool enhanced = format == TClipboardFormat::EnhancedMetafile;
        const std::string bytes =
            ChartMetafile(chart, enhanced ? TMetafileKind::Enhanced : TMetafileKind::Windows);
        data->setData(enhanced ? QStringLiteral("image/x-emf") : QStringLiteral("image/x-wmf"),
                      QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    // The clipboard takes ownership here; until then the unique_ptr frees the data if making the
    // metafile throws.
    QApplication::clipboard()->setMimeData(data.release());
}

} // namespace charting
