#pragma once
// ZIP archives made by test code: named entries with their contents, written with libzip.
#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// The bytes of an archive holding `entries` (deflated, so that damage shows in the checksum).
inline std::string MakeZip(const ZipEntries &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip fixture");
    for (const auto &[name, content] : entries) {
        zip_source_t *data = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_RAW);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    zip_close(archive);
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    std::string bytes(static_cast<size_t>(size), '\0');
    zip_source_read(target, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

// The archive with one byte of its last entry's compressed data changed (the byte just
// before the central directory): the directory is whole, the entry's data no longer are.
inline std::string DamageLastEntry(std::string zip)
{
    const size_t central = zip.find(std::string("PK\x01\x02", 4));
    if (central == std::string::npos || central < 2)
        throw std::runtime_error("zip fixture");
    zip[central - 2] = static_cast<char>(zip[central - 2] ^ 0x55);
    return zip;
}
