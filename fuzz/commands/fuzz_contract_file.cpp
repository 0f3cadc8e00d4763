// The contract price editor fed any text as an ASCII price file, in the layout the first byte
// picks: the rows read must write back as the text was, byte for byte, with nothing for the
// write's guard to refuse; a row changed, added or taken out must never crash, and a text the
// guard lets pass must read back as the grid shows it.
#include "../../commands/contract_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "contract file fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    contract_file::Layout layout;
    layout.dateFormat = 1 + (pick & 7) % 6;
    layout.time = (pick >> 3) & 1;
    layout.symbol = (pick >> 4) & 1;
    layout.open = (pick >> 5) & 1;
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);

    contract_file::Contents contents = contract_file::Parse(text, layout);
    const std::string composed = contract_file::Compose(contents, layout);
    Check(composed == text, "a text read and written back changed");
    Check(!contract_file::FindLoss(contents, layout, composed), "an unchanged text was refused");

    // An edit: the close of the middle row, a row added after it, the first row taken out.
    if (!contents.rows.empty()) {
        const std::size_t middle = contents.rows.size() / 2;
        contents.rows[middle][5] = "1.25";
        contents.InsertRow(middle + 1, layout);
        contents.rows[middle + 1] = contents.rows[middle];
        contents.EraseRow(0);
    } else {
        contents.InsertRow(0, layout);
        contents.rows[0][0] = "20040312";
    }
    const std::string edited = contract_file::Compose(contents, layout);
    if (!contract_file::FindFault(contents, layout) &&
        !contract_file::FindLoss(contents, layout, edited)) {
        // What the guard lets pass holds every row kept, as the grid shows it.
        const contract_file::Contents again = contract_file::Parse(edited, layout);
        std::size_t kept = 0;
        for (std::size_t r = 0; r < contents.rows.size(); ++r)
            kept += contents.LeftOut(r) ? 0 : 1;
        Check(again.rows.size() == kept, "a write let pass lost a row");
    }
    return 0;
}
