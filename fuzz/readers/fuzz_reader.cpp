// One reader's fuzz target: the reader named by VARNAK_FUZZ_READER fed one vendor folder per
// input (the same source builds the target of every reader).
#include "reader_harness.h"

#include <cstddef>
#include <cstdint>

#ifndef VARNAK_FUZZ_ASCII_PARAMS
#define VARNAK_FUZZ_ASCII_PARAMS 0
#endif
#ifndef VARNAK_FUZZ_TC2000_SERVER
#define VARNAK_FUZZ_TC2000_SERVER 0
#endif
#ifndef VARNAK_FUZZ_FOLDER_ARGUMENT
#define VARNAK_FUZZ_FOLDER_ARGUMENT 1
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    varnak::fuzz::ReaderFuzzOptions options;
    options.asciiParams = VARNAK_FUZZ_ASCII_PARAMS != 0;
    options.folderArgument = VARNAK_FUZZ_FOLDER_ARGUMENT != 0;
    options.tc2000Server = VARNAK_FUZZ_TC2000_SERVER != 0;
    return varnak::fuzz::FuzzReader(VARNAK_FUZZ_READER, data, size, options);
}
