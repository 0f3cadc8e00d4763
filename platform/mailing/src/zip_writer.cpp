/*
 * Writes the named files into a new ZIP archive through libzip, each under its bare name. Entries
 * are only queued while the loop runs; the source files are read and the archive is written at
 * zip_close, so errors can surface at either stage, and both end in an Exception with libzip's
 * text.
 */
#include "mailing/zip_writer.h"

#include "core/error.h"

#include <cstdio>
#include <zip.h>

namespace mailing
{

namespace
{
std::string BareName(const std::string &path)
{
    // Both separators count, so "a/b\\c.pdf" gives "c.pdf".
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ZipMessage(zip_t *zip)
{
    const char *text = zip_strerror(zip);
    return text ? text : "unknown error";
}
} // namespace

void WriteZip(const std::string &archive, const std::vector<std::string> &files)
{
    int error = 0;
    zip_t *zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        // The text is copied because zip_error_fini releases what the message points into.
        const std::string text = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw Exception("Cannot create " + archive + ": " + text);
    }
    for (const std::string &file : files) {
        zip_source_t *source = zip_source_file(zip, file.c_str(), 0, -1);
        if (!source || zip_file_add(zip, BareName(file).c_str(), source,
                                    ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) < 0) {
            // The message is taken before zip_discard, which frees the handle that holds it. A
            // source belongs to the archive only once zip_file_add succeeds, so here it is freed
            // by hand.
            const std::string text = ZipMessage(zip);
            if (source)
                zip_source_free(source);
            zip_discard(zip);
            throw Exception("Cannot add " + file + " to " + archive + ": " + text);
        }
    }
    if (zip_close(zip) != 0) {
        const std::string text = ZipMessage(zip);
        // A failed zip_close leaves the handle open, so it still has to be discarded.
        zip_discard(zip);
        std::remove(archive.c_str());
        throw Exception("Cannot write " + archive + ": " + text);
    }
    // An archive with no entry is not written by libzip; the mail still needs its file.
    if (files.empty()) {
        std::FILE *f = std::fopen(archive.c_str(), "rb");
        if (f) {
            std::fclose(f);
            return;
        }
        // The end record of an empty archive.
        static const unsigned char kEmpty[22] = {0x50, 0x4B, 0x05, 0x06};
        f = std::fopen(archive.c_str(), "wb");
        const bool ok = f && std::fwrite(kEmpty, 1, sizeof kEmpty, f) == sizeof kEmpty;
        if (f && std::fclose(f) != 0)
            throw Exception("Cannot write " + archive);
        if (!ok)
            throw Exception("Cannot write " + archive);
    }
}

} // namespace mailing
