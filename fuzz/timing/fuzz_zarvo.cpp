// ZarvoDll over any rotation folder: the input is unpacked into a folder, then every term is
// requested and projected, inversion marks are set, replaced and cleared, and the terms are
// requested again on an inverted chart, in the order the turning-point display calls them.
#include "file_set.h"
#include "zarvo_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <string>
#include <vector>

// The host's message box, so the library's boxes do not flood the output.
extern "C" __attribute__((visibility("default"))) int VarnakLibraryMessageBox(const char *,
                                                                              const char *)
{
    return 1;
}

namespace
{

using TpsFn = int (*)(const char *, void *, int, const char *, char, const char *, ReportCallback);
using LoopFn = int (*)(void *);
using PutIvFn = bool (*)(int, int, int, double, int, const char *);
using GetIvFn = void (*)();

struct Library {
    TpsFn tps = nullptr;
    LoopFn loop = nullptr;
    PutIvFn putIv = nullptr;
    GetIvFn getIv = nullptr;
};

const Library &Load()
{
    static const Library library = [] {
        const std::string path = std::string(VARNAK_BIN_DIR) + "/ZarvoDll.so";
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
            std::abort();
        }
        Library l;
        l.tps = reinterpret_cast<TpsFn>(dlsym(handle, "ZarvoTPS"));
        l.loop = reinterpret_cast<LoopFn>(dlsym(handle, "ZLoop"));
        l.putIv = reinterpret_cast<PutIvFn>(dlsym(handle, "put_iv"));
        l.getIv = reinterpret_cast<GetIvFn>(dlsym(handle, "get_iv"));
        if (!l.tps || !l.loop || !l.putIv || !l.getIv)
            std::abort();
        return l;
    }();
    return library;
}

const std::string &Root()
{
    static const std::string root = varnak::fuzz::RunFolder("varnak-fuzz-zarvo-");
    return root;
}

int Report(const char *)
{
    return 1;
}

struct Term {
    const char *name;
    size_t recordSize;
};
const Term kTerms[] = {
    {"IMT", sizeof(ImtPoint)}, {"MDM", sizeof(MdmPoint)}, {"LNG", sizeof(LngPoint)}, {"SHT", 1}};

// Each term's array, as large as the host's and allocated once for the run: a fresh array of
// this size per request would be mapped anew and fault in page by page, which cost more than
// all the library's work. It is zeroed before every request, so no input sees another's points.
std::vector<unsigned char> &TermArray(const Term &term)
{
    static std::vector<unsigned char> arrays[std::size(kTerms)];
    std::vector<unsigned char> &array = arrays[&term - kTerms];
    if (array.empty())
        array.resize(term.recordSize == 1 ? ZARVO_SHT_CAPACITY
                                          : term.recordSize * ZARVO_POINT_RECORDS);
    std::memset(array.data(), 0, array.size());
    return array;
}

// Requests every term for market 1 and code "1"; returns the date of the first point found.
double RequestAll(const Library &lib, const std::string &folder, char inverted)
{
    double firstPoint = 0;
    for (const Term &term : kTerms) {
        std::vector<unsigned char> &array = TermArray(term);
        PointArrayHeader header{};
        header.ProjectionHorizon = 46387; // 2026-12-31
        if (term.recordSize > 1)
            std::memcpy(array.data(), &header, sizeof header);
        const int status =
            lib.tps(term.name, array.data(), 1, "1", inverted, folder.c_str(), Report);
        if (status >= 1 && term.recordSize > 1) {
            const int end = lib.loop(array.data());
            if (end < 1 || end > ZARVO_POINT_RECORDS)
                std::abort(); // the loop wrote past the array, or reported so
            if (end > 1 && firstPoint == 0)
                std::memcpy(&firstPoint, array.data() + term.recordSize, sizeof firstPoint);
        }
    }
    return firstPoint;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Library &lib = Load();
    const std::string folder = Root() + "/zarvo/";
    varnak::fuzz::WriteFileSet(varnak::fuzz::UnpackFileSet(data, size), folder,
                               Root() + "/program/");
    const double point = RequestAll(lib, folder, 0);
    const double date = point != 0 ? point : 39092; // 2007-01-10
    for (int term = 0; term <= 3; ++term) {
        lib.putIv(term, -1, 0, date, 1, "1"); // a high
        lib.putIv(term, 1, 0, date, 1, "1");  // replaced by a low
        lib.putIv(term, -1, 0, date + 7, 1, "1");
    }
    lib.getIv();
    RequestAll(lib, folder, 1);
    lib.putIv(0, 0, 0, date, 1, "1"); // clears the intermediate term's marks
    return 0;
}
