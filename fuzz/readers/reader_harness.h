// Drives one reader plug-in, loaded from the program folder by name as the host loads it,
// through every export in the host's calling order over a folder unpacked from a fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnak::fuzz
{

struct ReaderFuzzOptions {
    // The input begins with six bytes that become the ASCIIparams settings (rdplain).
    bool asciiParams = false;
    // The data folder text handed to ReadMaster and OpenComm is the unpacked folder's path
    // (false: the text is the decimal number taken from the input's first byte, as the chart-list
    // readers take it, and the folder is made known otherwise).
    bool folderArgument = true;
    // Before the reader is loaded, the program folder's vendor-settings folder registers the
    // local TC2000 automation server over the data folder (the TC2000 server reader).
    bool tc2000Server = false;
};

int FuzzReader(const char *library, const uint8_t *data, std::size_t size,
               const ReaderFuzzOptions &options = {});

// The folders the input is unpacked into (created on first use, under /dev/shm when there is
// one): data files, and the files of the program folder.
const char *FuzzDataFolder();
const char *FuzzProgramFolder();

} // namespace varnak::fuzz
