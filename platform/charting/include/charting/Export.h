// Pictures of a chart: bitmap, JPEG and GIF files, Windows and enhanced metafiles, and the
// clipboard. Every picture is the chart painted at its own size, as the screen shows it
// without the cursor lines and rubber bands drawn over it.
#pragma once

#include "charting/Chart.h"

#include <QImage>
#include <string>

namespace charting
{

enum class TMetafileKind { Enhanced, Windows };
enum class TClipboardFormat { Bitmap, Metafile, EnhancedMetafile };

struct JpegSettings {
    bool grayscale = false;
    bool progressive = true;
    int quality = 50; // 0 to 100
};

QImage ChartPicture(TChart &chart);

// Each throws Exception with the reason when the file cannot be written; a file that fails
// is removed, and a file that was there before is replaced only by a complete new one (the
// JPEG and GIF writers write in place and remove what they wrote).
void SaveChartToBitmapFile(TChart &chart, const std::string &path);
void SaveChartToJpegFile(TChart &chart, const std::string &path, const JpegSettings &settings = {});
void SaveChartToGifFile(TChart &chart, const std::string &path);
void SaveChartToMetafile(TChart &chart, const std::string &path, TMetafileKind kind);
// The whole metafile of the chart: vector figures and text, one record per drawing call.
std::string ChartMetafile(TChart &chart, TMetafileKind kind);

// The bitmap always goes on the clipboard; a metafile format adds the metafile as
// "image/x-wmf" or "image/x-emf" for the programs that take it.
void CopyChartToClipboard(TChart &chart, TClipboardFormat format);

} // namespace charting
