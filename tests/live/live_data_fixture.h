// A main window bound to the live data type, talking to the local data manager of a folder the
// test writes: one symbol with three whole sessions of minute bars (9:30 to 16:00) and a second
// one without history, the live values sent one by one when the test asks for them.
#pragma once

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/live_updates.h"
#include "core/files.h"
#include "core/numfmt.h"
#include "readers/live/esignal_client.h"
#include "readers/live/esignal_reader.h"
#include "services/streaming_data.h"
#include "services/vendor_settings.h"
#include "shell/data_source_dialogs.h"
#include "tests/support/main_window_fixture.h"
#include "ui/statusbar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QThread>

#include <filesystem>

#include <functional>
#include <string>

namespace live_fixture
{

inline const int kDays[] = {20261209, 20261210, 20261211};

// The minute bars of the history file: day d (0..2), minute m (0..390) from 9:30.
constexpr int kMinutes = 391;
inline double MinuteClose(int d, int m)
{
    return 100 + d + m * 0.01;
}

inline std::string BarsFile()
{
    std::string text;
    for (int d = 0; d < 3; ++d)
        for (int m = 0; m < kMinutes; ++m) {
            const int minute = 9 * 60 + 30 + m;
            text += Format("%d,%d,%g,%g,%g,%g,%d\r\n", kDays[d], minute / 60 * 100 + minute % 60,
                           100.0 + d, 101 + d + m * 0.01, 99.0 + d, MinuteClose(d, m), 10);
        }
    return text;
}

// Processes events until `done` holds or the time is up; gives `done()`.
inline bool PumpUntil(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

inline void ResetLiveData()
{
    streaming::LocalDataManager::Stop();
    streaming::SetStreamingClientLoader(nullptr);
    ResetEsignalClient();
    ResetEsignalTable();
    SetVendorSettingsFolder("");
}

inline QMdiSubWindow *WindowOf(TMDIChild *chart)
{
    return qobject_cast<QMdiSubWindow *>(chart->parentWidget());
}

// The entry of `menu` captioned `caption`, or null.
inline QAction *Entry(QMenu *menu, const char *caption)
{
    for (QAction *a : menu->actions())
        if (a->text() == QString::fromLatin1(caption))
            return a;
    return nullptr;
}

struct LiveDataTest : fixture::MainWindowTest {
    std::string managerFolder;

    void SetUp() override
    {
        ResetLiveData();
        fixture::MainWindowTest::SetUp();
        const std::string root = dir.path().toStdString() + "/";
        QDir().mkpath(QString::fromStdString(root + "vendor"));
        QDir().mkpath(QString::fromStdString(root + "manager"));
        managerFolder = root + "manager/";
        SetVendorSettingsFolder(root + "vendor/");
        WriteWinrosIni(managerFolder);
        AtomicWriteFile(managerFolder + "datamanager.ini", "[DataManager]\r\nTickInterval=0\r\n");
        AtomicWriteFile(managerFolder + "AAPL.bars", BarsFile());
        AtomicWriteFile(ProgramFile("ESIGsymbols.txt"), "AAPL,Apple Inc\r\nESH7,E-mini\r\n");
        // Two minutes into the last session's 16:00 bar: the bars up to it have happened, the
        // blank bars after it have not.
        SetLiveUpdateClock([] { return EncodeDate(2026, 12, 11) + (16 * 60 + 2) / 1440.0; });
        // The Apple chart opens in 15-minute bars.
        AtomicWriteFile(ProgramFile("AAPL.INI"),
                        "[Apple Inc]\r\nIntraDayTimePeriod=15\r\nIntraDay=1\r\n");
    }
    void TearDown() override
    {
        SetLiveUpdateClock(nullptr);
        fixture::MainWindowTest::TearDown();
        ResetLiveData();
    }

    void WriteWinrosIni(const std::string &startPath)
    {
        AtomicWriteFile(VendorSettingsFolder() + "winros.ini",
                        "[winros]\r\nStartPath=" + startPath +
                            "\r\nInternetAddress=data.example\r\nInternetUserName=trader\r\n"
                            "InternetPassword=secret\r\n");
    }

    // Binds the live data type and waits for the data manager's "OK".
    bool Connect()
    {
        DataType = 12;
        form->IsDST = false;
        form->BindReader();
        form->LiveUpdates = true;
        if (!PumpUntil([] { return DataManagerReady && RealtimeConnected; }))
            return false;
        form->LoadItemList();
        return form->ItemList->Count() == 2;
    }

    std::string ItemLineOf(int item) const { return form->ItemList->Lines()[size_t(item)]; }

    TMDIChild *OpenItem(int item)
    {
        TMDIChild *chart = Open(ItemLineOf(item));
        if (chart)
            PumpUntil([] { return CurrentRequest < 0; });
        return chart;
    }

    // The chart in front once a period change is done: a live chart's new period comes back
    // as a chart of its own in the window's place, in `minutes` bars with its load done.
    TMDIChild *InPeriod(int minutes)
    {
        auto front = [this]() -> TMDIChild * {
            QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
            return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
        };
        PumpUntil([&] {
            TMDIChild *c = front();
            return c && c->BarMinutes == minutes && CurrentRequest < 0;
        });
        return front();
    }

    // The next Data Type dialog confirmed with the type named `name`; every dialog after it
    // (the folder browser, the symbol editor, Select Items) is cancelled.
    void ChooseType(const QString &name)
    {
        dialogs.push_back([name](QDialog &d) {
            auto &dialog = dynamic_cast<TfrmDataType &>(d);
            for (int i = 0; i < dialog.ListBox1->count(); ++i)
                if (dialog.ListBox1->item(i)->text() == name)
                    dialog.ListBox1->setCurrentRow(i);
            dialog.BitBtn1Click();
            return int(QDialog::Accepted);
        });
    }

    static streaming::LocalDataManager &Manager()
    {
        return *streaming::LocalDataManager::Instance();
    }

    // Sends the next live value of every registered symbol and lets the program handle it.
    void Tick()
    {
        Manager().ReplayTicks();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::string Panel(int n) const { return form->StatusBar->Text(n); }

    // The bundled sample copied into the program folder: the symbol list, the charts' INI
    // files, the vendor settings and the data manager's folder, its values sent one at a time
    // as the test asks for them. False when the build made no sample.
    bool CopySample()
    {
        namespace fs = std::filesystem;
        const fs::path bin = VARNAK_BIN_DIR;
        if (!fs::exists(bin / "Data" / "eSignal" / "datamanager.ini"))
            return false;
        const fs::path program = dir.path().toStdString();
        for (const char *file : {"ESIGsymbols.txt", "ES #F.INI", "CL #F.INI"})
            fs::copy_file(bin / file, program / file, fs::copy_options::overwrite_existing);
        fs::create_directories(program / "Data");
        fs::copy(bin / "Data" / "eSignal", program / "Data" / "eSignal",
                 fs::copy_options::recursive);
        AtomicWriteFile((program / "Data" / "eSignal" / "datamanager.ini").string(),
                        "[DataManager]\r\nTickInterval=0\r\nShiftToToday=1\r\n");
        SetVendorSettingsFolder("");
        fs::create_directories(program / "vendor");
        fs::copy_file(bin / "vendor" / "winros.ini", program / "vendor" / "winros.ini",
                      fs::copy_options::overwrite_existing);
        SetLiveUpdateClock(nullptr);
        return true;
    }
    std::string SampleFile(const std::string &name) const
    {
        return dir.path().toStdString() + "/Data/eSignal/" + name;
    }
};

} // namespace live_fixture
