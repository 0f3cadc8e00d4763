#pragma once
// The services of the live data type (code 12), installed by the program: the client that
// starts and stops the link to the data manager, the built-in reader it fills, the handling of
// the data manager's notifications and the symbol list editor. The shell calls them only for
// that data type; with none installed the type cannot be chosen.
#include <functional>

class QWidget;
class TMainForm;
struct TReaderTable;

struct LiveDataService {
    // Starts the client and fills the reader table with the built-in reader.
    std::function<void(TReaderTable &)> bind;
    // Stops the client (the main window's close).
    std::function<void()> stop;
    // A notification of the client (WM_APP+6 to WM_APP+9).
    std::function<void(unsigned message)> handle;
    // Whether the data manager has reported that it is ready.
    std::function<bool()> ready;
    // The main window was created: no load is under way, no reload runs.
    std::function<void()> windowCreated;
    // The symbol list editor, shown modally.
    std::function<void(TMainForm &)> editSymbols;
    // The live values of a chart window's symbol stop (before the window is reloaded).
    std::function<void(QWidget &chart)> stopChartSymbol;
    // Whether the bars of a chart window's symbol are being loaded now.
    std::function<bool(QWidget &chart)> chartLoading;
};

void InstallLiveDataService(LiveDataService service);
// Null members when nothing is installed.
const LiveDataService &InstalledLiveDataService();
