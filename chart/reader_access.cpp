// Binding of the current reader's entry points for the chart document.
#include "reader_access.h"

#include "core/library.h"
#include "shell/globals.h"
#include "shell/main_form.h"

namespace chart
{

namespace
{
// Only the pointer is kept, so an installed table must outlive its use here; while it is set, the
// library binding is bypassed.
const ChartReaderEntries *installed = nullptr;
ChartReaderEntries bound;
// The library that `bound` was filled from. It starts null, which matches the all-null entries of
// `bound`, so no binding is needed before a library is loaded.
HMODULE boundLibrary = nullptr;

// An export that is not found comes back as null. The cast is unchecked, so F must match the
// export's real signature.
template <class F> F Entry(void *library, const char *name)
{
    return reinterpret_cast<F>(GetProcAddress(library, name));
}
} // namespace

ChartReaderEntries BindReaderEntries(void *library)
{
    ChartReaderEntries e;
    if (library == nullptr)
        return e;
    e.SetInterval = Entry<SetIntervalProc>(library, "SetInterval");
    e.GetName = Entry<GetItemTextProc>(library, "GetName");
    e.GetFormat = Entry<GetItemTextProc>(library, "GetFormat");
    e.GetContractMon = Entry<GetItemTextProc>(library, "GetContractMon");
    e.GetFileName = Entry<GetItemTextProc>(library, "GetFileName");
    e.GetMenuLine = Entry<GetMenuLineProc>(library, "GetMenuLine");
    e.OpenComm = Entry<OpenCommProc>(library, "OpenComm");
    e.ReadComm = Entry<ReadCommProc>(library, "ReadComm");
    e.CloseComm = Entry<CloseCommProc>(library, "CloseComm");
    e.Rconv = Entry<RconvProc>(library, "Rconv");
    e.Dconv = Entry<DconvProc>(library, "Dconv");
    return e;
}

const ChartReaderEntries &ChartReader()
{
    if (installed != nullptr)
        return *installed;
    // Rebinding overwrites `bound` in place: a reference returned earlier then shows the new
    // library's entries, while a function pointer copied from it still belongs to the old one.
    if (boundLibrary != ReaderLibrary) {
        bound = BindReaderEntries(ReaderLibrary);
        boundLibrary = ReaderLibrary;
    }
    return bound;
}

void SetChartReader(const ChartReaderEntries *entries)
{
    installed = entries;
}

double RoundToItemUnits(double price)
{
    const ChartReaderEntries &r = ChartReader();
    if (r.Rconv == nullptr || r.Dconv == nullptr || MainForm == nullptr)
        return price;
    // One item index serves both conversions, so the integer form is turned back in the units it
    // was made in.
    const int item = MainForm->CurrentItem;
    return r.Dconv(item, r.Rconv(item, price));
}

} // namespace chart
