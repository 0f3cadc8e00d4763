// Picture files written by the chart component's own writers.
#pragma once

#include "charting/Export.h"
#include "core/error.h"

#include <string>

class QImage;

namespace charting
{

// Each throws Exception when the file cannot be written, and removes what it wrote of it.
void WriteJpegFile(const QImage &image, const std::string &path, const JpegSettings &settings);
void WriteGifFile(const QImage &image, const std::string &path);

// The failure to create a file, with the C runtime's text for the error number.
Exception FileWriteError(const std::string &path, int error);
// Removes what a failed writer left at path, when it is a plain file (never a device such as
// a full disk's stand-in).
void RemovePartialFile(const std::string &path);

} // namespace charting
