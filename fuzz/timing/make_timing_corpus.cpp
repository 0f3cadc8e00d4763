// Writes the seed corpus of the turning-point fuzz target: the sample rotation tables of market
// 1 packed as one file set (file_set.h), alone and with the inversion files that matter: a DX
// file and an old D file of 6,000 marks (more than the library once held), a DX file with
// records after its end mark, one of garbage, and a short-term file.
//   make_timing_corpus <sample table folder> <output folder>
#include "file_set.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using varnak::fuzz::PackedFile;
using varnak::fuzz::PackFileSet;

namespace fs = std::filesystem;

namespace
{

std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class T> void Append(std::string &bytes, const T &value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// A DX record: the TDateTime and the sign.
void Mark(std::string &bytes, double date, std::int32_t sign)
{
    Append(bytes, date);
    Append(bytes, sign);
}

constexpr double kEndMark = 109572; // 2199-12-31

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_timing_corpus <sample table folder> <output folder>\n");
        return 2;
    }
    try {
        const fs::path samples = argv[1];
        const fs::path out = argv[2];
        fs::create_directories(out);
        std::vector<PackedFile> tables;
        for (const char *term : {"IMT", "MDM", "LNG"})
            for (const char *name : {"FILE0.", "FILE1."})
                tables.push_back(
                    {std::string(name) + term, ReadAll(samples / (name + std::string(term)))});

        auto seed = [&](const char *name, std::vector<PackedFile> extra) {
            std::vector<PackedFile> files = tables;
            files.insert(files.end(), extra.begin(), extra.end());
            const std::string bytes = PackFileSet(files);
            std::ofstream file(out / name, std::ios::binary | std::ios::trunc);
            file.write(bytes.data(), std::streamsize(bytes.size()));
        };

        seed("tables", {});

        std::string many;
        for (int k = 0; k < 6000; ++k)
            Mark(many, 33000 + k, k % 2 ? 1 : -1);
        Mark(many, kEndMark, 0);
        seed("dx-6000-marks", {{"DX1.IMT", many}});

        std::string old;
        for (int k = 0; k < 6000; ++k) {
            // yyyymmdd - 19000000, negative for a low: days of 1990 to 2006
            const std::int32_t v = (90 + k / 360) * 10000 + (1 + k / 30 % 12) * 100 + 1 + k % 28;
            Append(old, k % 2 ? v : -v);
            old.append(2, '\0');
        }
        const std::int32_t oldEnd = 99999999;
        Append(old, oldEnd);
        old.append(2, '\0');
        seed("old-d-6000-marks", {{"D1.MDM", old}});

        std::string afterEnd;
        Mark(afterEnd, 39092, 1);
        Mark(afterEnd, kEndMark, 0);
        Mark(afterEnd, 47484, -1);
        seed("dx-records-after-end", {{"DX1.LNG", afterEnd}});

        seed("dx-garbage", {{"DX1.IMT", std::string(12 * 5 + 7, '\xFF')}});

        std::string shortTerm;
        for (int k = 0; k < 40; ++k)
            shortTerm += "07011" + std::to_string(k % 10) + "H+1";
        seed("short-term", {{"FILE1.SHT", shortTerm}});
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_timing_corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}
