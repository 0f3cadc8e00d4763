/*
 * Connects two readers to the program's reader table and supplies the windows they need. The
 * built-in reader's functions go straight into the table, while four of the plug-in's are called
 * through wrappers. A plug-in failure arrives through VarnakAutomationFailure, waits in g_failure
 * and is thrown by EndCall. The picker reads the chart lists through the bound GetMenuLine slot
 * and leaves the choice in the main window. The wait form is shared by nested requests, which are
 * counted.
 */
#include "tc2000.h"

#include "core/error.h"
#include "core/text.h"
#include "data_types.h"
#include "main_form.h"
#include "readers/rdcomlist/com_reader.h"
#include "services/vendor_settings.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>
#include <string>

namespace tc = varnak::readers::tc2000;

// --- The two readers ---

namespace
{
// The failure the plug-in reported during the call under way.
std::string g_failure;
// True while a reported failure waits to be thrown. The text alone could not tell this.
bool g_failed = false;

// The plug-in's own entry points behind the wrapped slots.
struct PluginEntries {
    // The functions the table held before wrapping. A null entry means that its slot was empty.
    ReadMasterProc ReadMaster = nullptr;
    GetMenuLineProc GetMenuLine = nullptr;
    OpenCommProc OpenComm = nullptr;
    DoStartUpProc DoStartUp = nullptr;
} g_plugin;

// Drops a failure reported outside a wrapped call, so that it is not blamed on the call about to
// start.
void BeginCall()
{
    g_failed = false;
    g_failure.clear();
}

// Throws only after the plug-in's function has returned, so the exception does not have to unwind
// through the plug-in's own frames. The flag is cleared before the throw, which raises each
// failure once.
void EndCall()
{
    if (g_failed) {
        g_failed = false;
        throw Exception(g_failure);
    }
}

// When a failure is pending, EndCall throws and the count is lost, so a caller never takes a
// failed read for a result.
int WrappedReadMaster(const char *text, ReportCallback report)
{
    BeginCall();
    const int count = g_plugin.ReadMaster ? g_plugin.ReadMaster(text, report) : 0;
    EndCall();
    return count;
}

// The plug-in's pointer is passed on without a copy, so the text lives only as long as the plug-in
// keeps it.
const char *WrappedGetMenuLine(int n)
{
    BeginCall();
    const char *text = g_plugin.GetMenuLine ? g_plugin.GetMenuLine(n) : "";
    EndCall();
    return text;
}

int WrappedOpenComm(const char *folder, int item)
{
    BeginCall();
    const int opened = g_plugin.OpenComm ? g_plugin.OpenComm(folder, item) : 0;
    EndCall();
    return opened;
}

void WrappedDoStartUp()
{
    BeginCall();
    if (g_plugin.DoStartUp)
        g_plugin.DoStartUp();
    EndCall();
}
} // namespace

// The reader is attached before its slots are filled, and connecting comes last because it can
// throw. Slots not named here, such as DoStartUp, keep what the table held.
void BindBuiltInTc2000Reader(TReaderTable &table)
{
    tc::AttachComReader(1, ReaderErrorBox);
    table.ReadMaster = tc::BuiltInReadMaster;
    table.GetMenuLine = tc::BuiltInGetMenuLine;
    table.GetSymbolA = tc::BuiltInGetSymbolA;
    table.GetName = tc::BuiltInGetName;
    table.GetContractMon = tc::BuiltInGetContractMon;
    table.GetFormat = tc::BuiltInGetFormat;
    table.OpenComm = tc::BuiltInOpenComm;
    table.ReadComm = tc::BuiltInReadComm;
    table.CloseComm = tc::BuiltInCloseComm;
    table.Rconv = tc::BuiltInRconv;
    table.Dconv = tc::BuiltInDconv;
    tc::ConnectComServer();
}

void DetachBuiltInTc2000Reader()
{
    tc::AttachComReader(0);
}

void WrapTc2000Plugin(TReaderTable &table)
{
    // The originals must be saved before the slots change. Wrapping an already wrapped table would
    // save the wrappers as originals, and each would then call itself without end, so the
    // plug-in's exports have to be bound anew first.
    g_plugin = {table.ReadMaster, table.GetMenuLine, table.OpenComm, table.DoStartUp};
    // An empty slot stays empty, so code that tests a slot for null, as FormActivate does, still
    // sees that the function is missing.
    if (table.ReadMaster)
        table.ReadMaster = WrappedReadMaster;
    if (table.GetMenuLine)
        table.GetMenuLine = WrappedGetMenuLine;
    if (table.OpenComm)
        table.OpenComm = WrappedOpenComm;
    if (table.DoStartUp)
        table.DoStartUp = WrappedDoStartUp;
}

// --- The host functions the plug-in finds by name ---

extern "C" void VarnakAutomationFailure(const char *text)
{
    // The first failure of a call is its cause.
    if (!g_failed) {
        g_failed = true;
        g_failure = text && *text ? text : "The TC2000 server failed";
    }
}

extern "C" const char *VarnakVendorSettingsFolder()
{
    // Static, so the returned pointer outlives the call. The next call assigns the string again,
    // so a caller that needs the path longer must copy it.
    static std::string folder;
    folder = VendorSettingsFolder();
    return folder.c_str();
}

namespace
{
std::unique_ptr<TForm2> g_waitForm;
// Counts the open requests: two shows and two hides take it through 1, 2, 1 and 0, so the first
// show creates the form and the last hide frees it. A hide at 0 is ignored, which keeps the count
// from going negative.
int g_waitDepth = 0;
} // namespace

extern "C" void VarnakWaitForm(int show)
{
    if (show) {
        if (g_waitDepth++ > 0)
            return;
        g_waitForm = std::make_unique<TForm2>();
        g_waitForm->show();
        // Painted directly, as the event loop may not run again until the work is done.
        g_waitForm->repaint();
    } else if (g_waitDepth > 0 && --g_waitDepth == 0) {
        g_waitForm.reset();
    }
}

// --- The wait form ---

TForm2::TForm2() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Working"));
    setFixedSize(356, 68);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QLabel(QStringLiteral("Loading Data - Please Wait..."), this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(3);
    panel->setCursor(Qt::WaitCursor);
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    font.setPixelSize(16);
    panel->setFont(font);
    panel->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(panel);
    const QWidget *centre = MainForm;
    // A hidden or absent main window gives no place to centre on, so the primary screen's
    // available area serves instead, and without a screen a rectangle of the form's own size.
    const QRect area = centre && centre->isVisible()
                           ? centre->frameGeometry()
                           : (QGuiApplication::primaryScreen()
                                  ? QGuiApplication::primaryScreen()->availableGeometry()
                                  : QRect(0, 0, 356, 68));
    move(area.center() - QPoint(width() / 2, height() / 2));
}

// --- The chart-list picker ---

TfrmTC4select::TfrmTC4select(TMainForm &mainForm) : QDialog(&mainForm), main_(mainForm)
{
    setObjectName(QStringLiteral("frmTC4select"));
    setWindowTitle(QStringLiteral("TC2000   All Chart Lists"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(QFont(QStringLiteral("Courier New")));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(ListBox1);
    resize(320, 260);
    // A click picks a line; so does Enter on the line the arrow keys moved to.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemActivated, this, [this] { ListBox1Click(); });
}

void TfrmTC4select::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // The event comes when the window loses activation as well as when it gains it. Only the gain
    // reloads the list.
    if (e->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // A failing server is reported as every failure of a command is; the list stays empty.
    try {
        FormActivate();
    } catch (const std::exception &failure) {
        main_.ApplicationEvents1Exception(failure);
    }
}

void TfrmTC4select::FormActivate()
{
    ListBox1->clear();
    if (!ReaderTable.GetMenuLine)
        return;
    const char *countText = ReaderTable.GetMenuLine(0);
    const int n = countText ? std::atoi(countText) : 0;
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    for (int i = 1; i <= n; ++i) {
        const char *name = ReaderTable.GetMenuLine(i);
        ListBox1->addItem(ToQString(name ? name : ""));
    }
    // Trailing blanks are ignored on both sides, so a padded name still matches. Selecting the row
    // from code emits neither itemClicked nor itemActivated, so the picker stays open.
    const std::string wanted = TrimRight(main_.Tc2000ListName);
    for (int row = 0; row < ListBox1->count(); ++row)
        if (TrimRight(FromQString(ListBox1->item(row)->text())) == wanted) {
            ListBox1->setCurrentRow(row);
            break;
        }
}

void TfrmTC4select::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    QListWidgetItem *line = row >= 0 ? ListBox1->item(row) : nullptr;
    main_.Tc2000ListIndex = row;
    main_.Tc2000ListName = line ? FromQString(line->text()) : "  ";
    accept();
}
