/* The export header is plain C: this translation unit only has to compile, and gives the
 * module test one C-compiled use of the entry-text helper. */
#include "tradesys_api.h"

size_t tradesys_c_shown_text(const char *text, long value, char *out, size_t outSize)
{
    return tradesys_shown_text(text, value, out, outSize);
}
