/*
 * Turns one fuzz input into a folder of files and runs a reader library over it. FuzzReader takes
 * any settings bytes off the front of the input, unpacks the rest, then lists the items and reads
 * the bars of the first ones. The library and the folder paths are function-local statics, so they
 * outlive each input and one process serves a single reader. Failures show up as an abort, a crash
 * or a sanitizer report, not through the return value.
 */
#include "reader_harness.h"

#include "file_set.h"
#include "varnak_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace varnak::fuzz
{
namespace
{

std::string &Root()
{
    static std::string root = RunFolder("varnak-fuzz-");
    return root;
}

// The trailing slash is part of the value, because file names are appended to it directly.
std::string &DataFolder()
{
    static std::string folder = Root() + "/data/";
    return folder;
}

std::string &ProgramFolder()
{
    static std::string folder = Root() + "/program/";
    return folder;
}

// A null slot means the library lacks that export. Only ReadMaster is required.
struct Library {
    void *handle = nullptr;
    ReadMasterProc ReadMaster = nullptr;
    GetMenuLineProc GetMenuLine = nullptr;
    GetItemTextProc texts[8] = {};
    OpenCommProc OpenComm = nullptr;
    ReadCommProc ReadComm = nullptr;
    CloseCommProc CloseComm = nullptr;
    RconvProc Rconv = nullptr;
    DconvProc Dconv = nullptr;
    ASCIIparamsProc ASCIIparams = nullptr;
    DoStartUpProc DoStartUp = nullptr;
};

// The function type is deduced from the slot, and dlsym leaves null there when the name is not
// found.
template <class F> void Bind(void *handle, F &slot, const char *name)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
}

// The local TC2000 server's registration, in place before the reader connects to it; the
// server keeps its folder, so the registration may go with the next input's program folder.
void RegisterTc2000Server()
{
    // The error_code overload does not throw; if the folder cannot be made, fopen fails and no
    // registration is written.
    std::error_code error;
    fs::create_directories(ProgramFolder() + "vendor", error);
    const std::string settings = "[Server]\r\nRegistered=1\r\nFolder=" + DataFolder() + "\r\n";
    if (std::FILE *file = std::fopen((ProgramFolder() + "vendor/TC2000Dev.ini").c_str(), "wb")) {
        std::fwrite(settings.data(), 1, settings.size(), file);
        std::fclose(file);
    }
}

// Loaded once and kept for the whole run, as the host keeps its reader.
Library &Load(const char *name, const ReaderFuzzOptions &options)
{
    // The first call decides: later calls return this library whatever name and options they pass.
    static Library library;
    if (library.handle != nullptr) {
        return library;
    }
    if (options.tc2000Server) {
        RegisterTc2000Server();
    }
    const std::string path = std::string(VARNAK_BIN_DIR) + "/" + name + ".so";
    // RTLD_NOW makes an unresolved symbol fail here, with a message, rather than in the middle of
    // an input.
    library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        std::abort();
    }
    void *h = library.handle;
    Bind(h, library.ReadMaster, "ReadMaster");
    Bind(h, library.GetMenuLine, "GetMenuLine");
    const char *textNames[8] = {"GetName",        "GetSymbol", "GetSymbolA",  "GetKWSymbolA",
                                "GetContractMon", "GetFormat", "GetFileName", "GetLongSymbol"};
    for (int k = 0; k < 8; ++k) {
        Bind(h, library.texts[k], textNames[k]);
    }
    Bind(h, library.OpenComm, "OpenComm");
    Bind(h, library.ReadComm, "ReadComm");
    Bind(h, library.CloseComm, "CloseComm");
    Bind(h, library.Rconv, "Rconv");
    Bind(h, library.Dconv, "Dconv");
    Bind(h, library.ASCIIparams, "ASCIIparams");
    Bind(h, library.DoStartUp, "DoStartUp");
    if (library.ReadMaster == nullptr) {
        std::fprintf(stderr, "%s has no ReadMaster\n", path.c_str());
        std::abort();
    }
    // Runs once per process, after the binding and before any other export is called.
    if (library.DoStartUp != nullptr) {
        library.DoStartUp();
    }
    return library;
}

int Report(const char *text)
{
    // A text the reader hands over must be a terminated string.
    volatile std::size_t length = std::strlen(text);
    (void)length;
    return 1;
}

// Null is accepted as no text. A length of 4096 still passes; 4097 aborts, which the fuzzer
// records as a crash.
void CheckText(const char *text)
{
    if (text == nullptr) {
        return;
    }
    if (std::strlen(text) > 4096) {
        std::fprintf(stderr, "text export returned %zu characters\n", std::strlen(text));
        std::abort();
    }
}

} // namespace

const char *FuzzDataFolder()
{
    return DataFolder().c_str();
}

const char *FuzzProgramFolder()
{
    return ProgramFolder().c_str();
}

int FuzzReader(const char *name, const uint8_t *data, std::size_t size,
               const ReaderFuzzOptions &options)
{
    Library &reader = Load(name, options);
    int params[6] = {};
    if (options.asciiParams) {
        for (int k = 0; k < 6; ++k) {
            // An input that is too short supplies zeros for the missing settings.
            params[k] = size > 0 ? int(*data) : 0;
            if (size > 0) {
                ++data;
                --size;
            }
        }
    }
    std::string folder = DataFolder();
    if (!options.folderArgument) {
        // The byte is read as signed, so 255 becomes "-1" and the reader also meets negative
        // positions.
        folder = std::to_string(size > 0 ? int(static_cast<int8_t>(*data)) : 0);
        if (size > 0) {
            ++data;
            --size;
        }
    }
    // Must follow the prefix bytes, as data now points at the packed files, and precede
    // ReadMaster, which reads them.
    WriteFileSet(UnpackFileSet(data, size), DataFolder(), ProgramFolder());
    if (reader.ASCIIparams != nullptr && options.asciiParams) {
        // The remainders bring any byte into a small range: 200 becomes 0 for the first setting
        // and 4 for the second.
        reader.ASCIIparams(params[0] % 8, params[1] % 7, params[2] % 4, params[3] % 2,
                           params[4] % 2, params[5] % 2);
    }
    if (reader.GetMenuLine != nullptr && reader.DoStartUp != nullptr) {
        CheckText(reader.GetMenuLine(0)); // the chart-list readers: the list of lists
        CheckText(reader.GetMenuLine(1));
    }
    // A count of zero or less skips the loop, and the input ends there.
    const int count = reader.ReadMaster(folder.c_str(), Report);
    // Every item is listed; the first few are opened and read to the end.
    for (int n = 0; n < count; ++n) {
        for (GetItemTextProc text : reader.texts) {
            if (text != nullptr) {
                CheckText(text(n));
            }
        }
        if (reader.GetMenuLine != nullptr && reader.DoStartUp == nullptr) {
            CheckText(reader.GetMenuLine(n));
        }
        // Items 0 to 15 are opened; later ones have only their texts checked.
        if (n >= 16 || reader.OpenComm == nullptr) {
            continue;
        }
        // A refused open skips CloseComm as well, so each close follows a successful open.
        if (reader.OpenComm(folder.c_str(), n) != 1) {
            continue;
        }
        ReaderBar bar;
        int bars = 0;
        // Nothing here limits the number of bars; the loop ends when the reader returns something
        // other than 1.
        while (reader.ReadComm(&bar) == 1) {
            ++bars;
            // Conversions run on the first three bars of an item, which keeps long files quick.
            if (reader.Rconv != nullptr && bars < 4) {
                const int raw = reader.Rconv(n, bar.close);
                reader.Dconv(n, raw);
                // Widened to double before the multiplication, so a large float price does not
                // overflow to infinity.
                reader.Dconv(n, double(bar.high) * 1000.0);
            }
        }
        if (reader.CloseComm != nullptr) {
            reader.CloseComm();
        }
    }
    return 0;
}

} // namespace varnak::fuzz

// The host's program folder as the readers ask for it: the folder the input's '^' files go to.
extern "C" const char *VarnakProgramFolder()
{
    return varnak::fuzz::FuzzProgramFolder();
}
