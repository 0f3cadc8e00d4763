#include "ascii_forms.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <string>

namespace varnak::ascii_forms
{

int FieldsOf(const Form &form, Field out[kMostFields])
{
    int n = 0;
    if (form.symbol) {
        out[n++] = Field::Symbol;
    }
    out[n++] = Field::Date;
    if (form.time) {
        out[n++] = Field::Time;
    }
    if (HasOpen(form.columnType)) {
        out[n++] = Field::Open;
    }
    for (Field f : {Field::High, Field::Low, Field::Close, Field::Volume, Field::OpenInterest}) {
        out[n++] = f;
    }
    return n;
}

void LoneCrsToLf(char *bytes, std::size_t size, int next)
{
    char *cr = size > 0 ? static_cast<char *>(std::memchr(bytes, '\r', size)) : nullptr;
    if (cr == nullptr) {
        return;
    }
    char *const last = bytes + size - 1;
    // Thirty-two bytes at a time from the first CR on, each against the byte after it,
    // written only where a CR stands alone: a file of CR LF lines costs a pass, not a branch a
    // line.
    const __m128i crs = _mm_set1_epi8('\r'), lfs = _mm_set1_epi8('\n');
    char *c = cr;
    for (; c + 32 < last; c += 32) {
        const __m128i here0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
        const __m128i here1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + 16));
        const __m128i after0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + 1));
        const __m128i after1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + 17));
        const __m128i alone0 =
            _mm_andnot_si128(_mm_cmpeq_epi8(after0, lfs), _mm_cmpeq_epi8(here0, crs));
        const __m128i alone1 =
            _mm_andnot_si128(_mm_cmpeq_epi8(after1, lfs), _mm_cmpeq_epi8(here1, crs));
        if (_mm_movemask_epi8(_mm_or_si128(alone0, alone1)) != 0) [[unlikely]] {
            // A CR is 13 and an LF 10: a CR alone less 3 is the LF.
            const __m128i three = _mm_set1_epi8(3);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(c),
                             _mm_sub_epi8(here0, _mm_and_si128(alone0, three)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(c + 16),
                             _mm_sub_epi8(here1, _mm_and_si128(alone1, three)));
        }
    }
    for (; c < last; ++c) {
        if (c[0] == '\r' && c[1] != '\n') {
            c[0] = '\n';
        }
    }
    if (*last == '\r' && next != '\n') {
        *last = '\n';
    }
}

std::vector<LineSpan> SplitLines(std::string_view text)
{
    // The lines are cut where the reader cuts them: at the LFs of the text once every CR alone
    // has become one.
    std::string cut(text);
    LoneCrsToLf(cut.data(), cut.size(), -1);
    std::vector<LineSpan> spans;
    std::size_t pos = 0;
    while (pos < cut.size()) {
        const std::size_t lf = cut.find('\n', pos);
        LineSpan span;
        span.begin = pos;
        if (lf == std::string::npos) {
            span.end = span.next = cut.size();
        } else {
            span.next = lf + 1;
            span.end = lf > pos && text[lf] == '\n' && text[lf - 1] == '\r' ? lf - 1 : lf;
        }
        spans.push_back(span);
        pos = span.next;
    }
    return spans;
}

std::string_view ReaderView(std::string_view text, const LineSpan &span)
{
    // The reader keeps the CR of a CR LF in the line; a CR alone became the LF taken off.
    const std::size_t stop =
        span.next > span.end && text[span.end] == '\r' && span.next == span.end + 2 ? span.end + 1
                                                                                    : span.end;
    std::string_view line = text.substr(span.begin, std::min(kLineLength, stop - span.begin));
    const std::size_t nul = line.find('\0');
    return nul == std::string_view::npos ? line : line.substr(0, nul);
}

std::vector<LineKind> KindsOfLines(std::string_view text, const std::vector<LineSpan> &spans,
                                   bool symbol, bool backward)
{
    const std::size_t count = spans.size();
    std::vector<LineKind> kinds(count, LineKind::AfterData);
    // With the symbol field the data ends at the first line without the symbol's comma that is
    // not passed over, in either direction.
    std::size_t dataEnd = count;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view line = ReaderView(text, spans[k]);
        if (symbol && !PassedOver(line) && line.find(',') == std::string_view::npos) {
            dataEnd = k;
            kinds[k] = LineKind::EndOfData;
            break;
        }
    }
    bool first = true;
    for (std::size_t n = 0; n < dataEnd; ++n) {
        const std::size_t k = backward ? dataEnd - 1 - n : n;
        const LineKind kind = KindOfLine(ReaderView(text, spans[k]), first, symbol);
        kinds[k] = kind;
        // Each bar is looked for anew from the line after a bar line.
        first = kind == LineKind::Bar;
    }
    return kinds;
}

} // namespace varnak::ascii_forms
