// JPEG files through libjpeg.
#include "image_writers.h"

#include "core/error.h"

#include <QImage>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace charting
{

namespace
{
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default ends the program on an error; this one goes back to the writer.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// The compression itself. No object with a destructor lives in this function, so that the
// jump back from an error skips nothing. Returns false with the library's message on failure.
bool Compress(std::FILE *file, const unsigned char *rgb, int width, int height, int stride,
              const JpegSettings &settings, char *message)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3; // 24-bit pixels
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (settings.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    if (settings.progressive)
        jpeg_simple_progression(&cinfo);
    // Best quality rather than speed: the exact integer transform.
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * size_t(stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
} // namespace

void WriteJpegFile(const QImage &image, const std::string &path, const JpegSettings &settings)
{
    if (image.isNull())
        throw Exception("There is no picture to save");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw FileWriteError(path, errno);
    char message[JMSG_LENGTH_MAX] = "";
    bool ok = Compress(file, rgb.constBits(), rgb.width(), rgb.height(),
                       static_cast<int>(rgb.bytesPerLine()), settings, message);
    const int writeError = std::ferror(file) ? errno : 0;
    ok = std::fclose(file) == 0 && ok && writeError == 0;
    if (!ok) {
        RemovePartialFile(path);
        throw Exception("Cannot write " + path + (message[0] ? ": " + std::string(message) : ""));
    }
}

} // namespace charting
