/*
 * Looks up the host's message box at run time, so the library loads without it, and otherwise
 * prints to standard error with carriage returns as line breaks.
 */
#include "message.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace zarvo
{

void ShowLibraryMessage(const char *text)
{
    using HostMessageBox = int (*)(const char *, const char *);
    if (void *symbol = dlsym(RTLD_DEFAULT, "VarnakLibraryMessageBox")) {
        reinterpret_cast<HostMessageBox>(symbol)(text, nullptr);
        return;
    }
    std::string line = text;
    for (char &c : line)
        if (c == '\r')
            c = '\n';
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace zarvo
