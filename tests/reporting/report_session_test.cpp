// A system report run on the real main window, its dialog shown modal as the program shows it:
// the user's windows, the chart in front, the item box and the files are as the report found
// them, whether the run goes to its end or Escape is pressed between its items. Neither a report
// nor a Save Template moves a window of a cascade or changes the order the next start stacks
// them in.
#include "chart/TMDIChild.h"
#include "commands/report_commands.h"
#include "core/files.h"
#include "core/ini.h"
#include "shell/globals.h"
#include "tests/support/main_window_fixture.h"
#include "ui/date_entry.h"
#include "ui/mru.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using commands::SystemReportDriver;
using fixture::Line;

// What the user sees of the chart area and the item box.
struct Session {
    struct Window {
        std::string title;
        Qt::WindowStates state;
        QRect normal;
        bool operator==(const Window &) const = default;
    };
    std::vector<Window> stack; // back to front
    std::string active;
    std::string item;
    std::vector<std::string> windowList; // the Windows menu's entries
    bool operator==(const Session &) const = default;
};

void PrintTo(const Session &s, std::ostream *os)
{
    for (const Session::Window &w : s.stack)
        *os << "[" << w.title << " state " << int(w.state) << "] ";
    *os << "active '" << s.active << "' item '" << s.item << "' window list";
    for (const std::string &entry : s.windowList)
        *os << " '" << entry << "'";
}

bool pressEscape = false;
bool holdEscape = false; // pressed once, then repeating as a held key does
bool escapeDown = false;
unsigned long escapeClock = 0;
int opens = 0;
void SendEscape(QWidget *at, QEvent::Type type)
{
    QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier);
    key.setTimestamp(escapeClock);
    QApplication::sendEvent(at, &key);
}
// Escape as the keyboard gives it to the widget `at`: a press (and release), or while held a
// first press and then the repeats, each a release and a press at the same moment, as the
// window system sends them (unmarked as repeats when the program was too busy to see both
// together).
void Escape(QWidget *at)
{
    if (!holdEscape) {
        QTest::keyClick(at, Qt::Key_Escape);
        return;
    }
    escapeClock += 33;
    if (escapeDown)
        SendEscape(at, QEvent::KeyRelease);
    SendEscape(at, QEvent::KeyPress);
    escapeDown = true;
}
// Where the user's key lands: on the dialog while it is shown modal, else on the main window
// that the window manager makes active again.
void EscapeWhereItLands()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal) {
        QWidget *focus = modal->focusWidget();
        Escape(focus ? focus : modal);
        return;
    }
    if (QWidget *main = MainForm) {
        main->activateWindow();
        Escape(main);
    }
}
// The fake reader; when asked, Escape is pressed once the chart being opened is in, before the
// run goes on to the next item.
int OpenPressingEscape(const char *folder, int item)
{
    ++opens;
    if (pressEscape)
        QTimer::singleShot(0, [] { EscapeWhereItLands(); });
    return fixture::FakeOpen(folder, item);
}

struct ReportSession : fixture::MainWindowTest {
    ReportSession() { chartSize = {}; }
    std::vector<std::string> items{Line("US Dollar Indx", "DX"), Line("EURODOLLAR", "ED"),
                                   Line("Light Crude Oil", "CL"), Line("SOYBEANS", "S")};

    Session Now() const
    {
        Session s;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::StackingOrder)) {
            if (w->isHidden())
                continue;
            QRect normal = w->normalGeometry();
            if (!normal.isValid())
                normal = w->geometry();
            s.stack.push_back({w->windowTitle().toStdString(), w->windowState(), normal});
        }
        if (QMdiSubWindow *a = form->MdiArea->activeSubWindow())
            s.active = a->windowTitle().toStdString();
        s.item = form->ComboBox1->currentText().toStdString();
        s.windowList = form->OvcMenuMRU1->Items();
        return s;
    }
    // Every file of the program folder but the run's throw-away file.
    static std::map<std::string, std::string> Files()
    {
        std::map<std::string, std::string> all;
        for (const auto &e : fs::recursive_directory_iterator(ProgramFolder())) {
            if (!e.is_regular_file() || e.path().filename() == "dummy.ini")
                continue;
            ReadWholeFile(e.path().string(), all[e.path().string()]);
        }
        return all;
    }
};

TEST_F(ReportSession, ARunLeavesWindowsItemBoxAndFilesAsItFoundThem)
{
    enum class Key { None, Pressed, Held };
    for (Key key : {Key::None, Key::Pressed, Key::Held}) {
        const bool escape = key != Key::None;
        SCOPED_TRACE(key == Key::Held      ? "Escape held from the first item on"
                     : key == Key::Pressed ? "Escape pressed between items"
                                           : "run to its end");
        // Two charts of the user, both maximised, the crude oil chart in front; the item box
        // shows its item.
        TMDIChild *soy = Open(items[3]);
        ASSERT_NE(soy, nullptr);
        TMDIChild *crude = Open(items[2]);
        ASSERT_NE(crude, nullptr);
        for (TMDIChild *c : {soy, crude}) {
            form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            c->parentWidget()->showMaximized();
            QCoreApplication::processEvents();
        }
        for (const std::string &l : items)
            if (form->ComboBox1->findText(QString::fromStdString(l)) < 0) {
                form->ItemList->Add(l);
                form->ComboBox1->addItem(QString::fromStdString(l));
            }
        form->ComboBox1->setCurrentIndex(
            form->ComboBox1->findText(QString::fromStdString(items[2])));
        const Session before = Now();
        ASSERT_EQ(before.stack.size(), 2u);
        ASSERT_EQ(before.active, items[2]);
        ASSERT_EQ(before.stack.back().state & Qt::WindowMaximized, Qt::WindowMaximized);
        const std::map<std::string, std::string> files = Files();
        // Where each chart keeps its placement, and the state it has now.
        struct Placement {
            std::string file, section;
            int show;
        };
        std::vector<Placement> placements;
        for (TMDIChild *c : {soy, crude})
            placements.push_back(
                {c->FormStateFile, c->FormStateSection, c->parentWidget()->isMaximized() ? 3 : 1});

        ReaderTable.OpenComm = OpenPressingEscape;
        pressEscape = escape;
        holdEscape = key == Key::Held;
        escapeDown = false;
        escapeClock = 1000;
        opens = 0;
        boxes.clear();
        bool previewed = false;
        std::string panel;
        dialogs.push_back([&](QDialog &d) {
            auto *driver = dynamic_cast<SystemReportDriver *>(&d);
            if (!driver)
                return 0;
            QPointer<QDialog> dialog(&d);
            driver->ShowReport = [&](const reporting::Report &) { previewed = true; };
            d.setWindowModality(Qt::ApplicationModal);
            d.show();
            QCoreApplication::processEvents();
            QTest::mouseClick(driver->Button1, Qt::LeftButton);
            EXPECT_TRUE(dialog) << "the dialog went during the run";
            if (!dialog)
                return 0;
            EXPECT_TRUE(d.isVisible()) << "the dialog was closed during the run";
            if (holdEscape) {
                // The key still held after the run stopped repeats on: the dialog stays, and
                // nothing reaches the main window's Exit.
                for (int repeat = 0; repeat < 5; ++repeat) {
                    EscapeWhereItLands();
                    QCoreApplication::processEvents();
                }
                EXPECT_TRUE(dialog && d.isVisible()) << "the held key closed the dialog";
                if (!dialog)
                    return 0;
                escapeClock += 200;
                SendEscape(d.focusWidget() ? d.focusWidget() : &d, QEvent::KeyRelease);
            }
            panel = driver->Panel1->text().toStdString();
            d.hide();
            return 0;
        });
        Trigger("TCISystemReport1");
        pressEscape = holdEscape = false;
        ReaderTable.OpenComm = fixture::FakeOpen;

        // The program runs on; the report stopped at most.
        EXPECT_FALSE(form->Closing);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(TciReportRunning);
        EXPECT_EQ(panel, "Report Finished");
        EXPECT_EQ(previewed, !escape);
        if (escape)
            EXPECT_LT(opens, int(items.size()));
        else
            EXPECT_EQ(opens, int(items.size()));
        for (const MessageBoxRequest &b : boxes)
            EXPECT_EQ(b.text.find("ITEMS SKIPPED"), std::string::npos) << b.text;
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(Files(), files);

        // The next exit stores the session as the user left it.
        Trigger("FileExitItem");
        ASSERT_TRUE(form->isHidden());
        TIniFile settings(form->SettingsIniPath());
        EXPECT_EQ(settings.ReadInteger("Children", "Count", 0), 2);
        EXPECT_EQ(settings.ReadString("Children", "Item0", ""), items[2]);
        EXPECT_EQ(settings.ReadString("Children", "Item1", ""), items[3]);
        // Each chart keeps the placement it had before the report, the one in front maximised.
        for (const Placement &p : placements)
            EXPECT_EQ(TIniFile(p.file).ReadInteger(p.section, "ShowCmd", 0), p.show) << p.section;
        EXPECT_EQ(placements.back().show, 3);

        // A new main window for the next case.
        form.reset();
        TearDown();
        SetUp();
    }
}

// Each report opens and closes a chart of every item in the item box, the user's own items
// among them: the Windows menu lists the user's charts as before, with one, two and twelve
// charts open, for the Jolv report and the TCI report's Print Top 17.
TEST_F(ReportSession, AReportLeavesTheWindowListAsItWas)
{
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    for (const char *report : {"JolvSystem2", "TCISystemReport1"})
        for (const int charts : {1, 2, 12}) {
            SCOPED_TRACE(std::string(report) + ", " + std::to_string(charts) + " charts");
            form->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
            ASSERT_EQ(form->MDIChildCount(), 0);
            ASSERT_TRUE(form->OvcMenuMRU1->Items().empty());
            for (int k = 0; k < charts; ++k)
                ASSERT_NE(Open(Line("Item " + std::to_string(k), "I" + std::to_string(k))),
                          nullptr);
            // Items of the box that no chart shows are in the run as well.
            for (const std::string &l : items)
                if (form->ComboBox1->findText(QString::fromStdString(l)) < 0) {
                    form->ItemList->Add(l);
                    form->ComboBox1->addItem(QString::fromStdString(l));
                }
            const Session before = Now();
            ASSERT_EQ(before.windowList.size(), size_t(charts));
            // The chart in front paged back: its scroll bar and page stay as they are.
            TMDIChild *front =
                qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
            ASSERT_TRUE(front);
            Trigger("PageDown1");
            const int scroll = front->ScrollBar1->value();
            const double page = front->Chart1->BottomAxis->Maximum();
            int runs = 0;
            dialogs.push_back([&](QDialog &d) {
                auto *driver = dynamic_cast<SystemReportDriver *>(&d);
                if (!driver)
                    return 0;
                driver->ShowReport = [&](const reporting::Report &) { ++runs; };
                d.setWindowModality(Qt::ApplicationModal);
                d.show();
                QCoreApplication::processEvents();
                QTest::mouseClick(driver->Button1, Qt::LeftButton);
                QTest::mouseClick(driver->Button2, Qt::LeftButton);
                d.hide();
                return 0;
            });
            Trigger(report);
            QCoreApplication::processEvents();
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(Now(), before);
            EXPECT_EQ(front->ScrollBar1->value(), scroll);
            EXPECT_EQ(front->Chart1->BottomAxis->Maximum(), page);
            // An entry of the list still brings its chart to the front.
            const std::string first = before.windowList.back();
            QAction *entry = nullptr;
            for (QAction *a : form->Menu("Window1")->Submenu()->actions())
                if (a->text().endsWith(" " + QString::fromStdString(first)))
                    entry = a;
            ASSERT_TRUE(entry);
            entry->trigger();
            QCoreApplication::processEvents();
            ASSERT_TRUE(form->MdiArea->activeSubWindow());
            EXPECT_EQ(form->MdiArea->activeSubWindow()->windowTitle().toStdString(), first);
        }
}

// A Data End Date that is no date is refused by name, the field focused for the correction, and
// nothing runs; a date the field takes is the one the charts of the run stop at.
TEST_F(ReportSession, ADataEndDateThatIsNoDateIsRefusedInItsField)
{
    ASSERT_NE(Open(items[2]), nullptr);
    for (const std::string &l : items)
        if (form->ComboBox1->findText(QString::fromStdString(l)) < 0) {
            form->ItemList->Add(l);
            form->ComboBox1->addItem(QString::fromStdString(l));
        }
    ReaderTable.OpenComm = OpenPressingEscape;
    opens = 0;
    boxes.clear();
    sysview::ReportPageData page;
    dialogs.push_back([&](QDialog &d) {
        auto *driver = dynamic_cast<SystemReportDriver *>(&d);
        if (!driver)
            return 0;
        driver->ShowReport = [](const reporting::Report &) {};
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        const std::string idle = driver->Panel1->text().toStdString();
        for (const char *typed : {"13/45/26", "2/30/26", "12/11/1", "12", "1O/2/26", ""}) {
            SCOPED_TRACE(typed);
            boxes.clear();
            driver->EsDateEdit1->selectAll();
            QTest::keyClick(driver->EsDateEdit1, Qt::Key_Delete);
            QTest::keyClicks(driver->EsDateEdit1, typed);
            driver->Button1->setFocus();
            QTest::mouseClick(driver->Button1, Qt::LeftButton);
            EXPECT_EQ(boxes.size(), 1u);
            if (boxes.empty())
                continue;
            EXPECT_NE(boxes[0].text.find("Data End Date \"" + std::string(typed) + "\""),
                      std::string::npos)
                << boxes[0].text;
            EXPECT_TRUE(driver->EsDateEdit1->hasFocus());
            EXPECT_EQ(driver->EsDateEdit1->text().toStdString(), typed);
            EXPECT_EQ(driver->Panel1->text().toStdString(), idle);
            EXPECT_EQ(opens, 0);
            EXPECT_FALSE(TciReportRunning);
        }
        boxes.clear();
        driver->EsDateEdit1->selectAll();
        QTest::keyClicks(driver->EsDateEdit1, "1/20/04");
        QTest::mouseClick(driver->Button1, Qt::LeftButton);
        EXPECT_TRUE(boxes.empty());
        page = driver->Page;
        d.hide();
        return 0;
    });
    Trigger("TCISystemReport1");
    ReaderTable.OpenComm = fixture::FakeOpen;
    EXPECT_EQ(opens, int(items.size()));
    ASSERT_FALSE(page.items.empty());
    // The fake bars run from 5 January 2004 on; the charts of the run stopped at the 20th.
    EXPECT_EQ(page.reportDate, EncodeDate(2004, 1, 20));
}

// Three charts cascaded through the Windows menu, the one in the middle brought to the front,
// then saved as the template and a report run over the items: each window keeps its place in
// the stack and on the screen, and the exit stores the charts in the order the user stacked them.
TEST_F(ReportSession, ASaveTemplateOrAReportLeavesTheWindowOrderAsItWas)
{
    for (int k : {3, 0, 1})
        ASSERT_NE(Open(items[size_t(k)]), nullptr);
    for (const std::string &l : items)
        if (form->ComboBox1->findText(QString::fromStdString(l)) < 0) {
            form->ItemList->Add(l);
            form->ComboBox1->addItem(QString::fromStdString(l));
        }
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    Trigger("WindowCascadeItem");
    QMdiSubWindow *middle = form->MdiArea->subWindowList(QMdiArea::StackingOrder)[1];
    form->MdiArea->setActiveSubWindow(middle);
    form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(middle->windowTitle()));
    QCoreApplication::processEvents();
    const Session before = Now();
    ASSERT_EQ(before.stack.size(), 3u);
    ASSERT_EQ(before.active, middle->windowTitle().toStdString());

    Trigger("SaveTemplate1");
    ASSERT_TRUE(form->UseTemplate);
    EXPECT_EQ(Now(), before) << "after Save Template";

    dialogs.push_back([&](QDialog &d) {
        auto *driver = dynamic_cast<SystemReportDriver *>(&d);
        if (!driver)
            return 0;
        driver->ShowReport = [](const reporting::Report &) {};
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
        QCoreApplication::processEvents();
        QTest::mouseClick(driver->Button1, Qt::LeftButton);
        d.hide();
        return 0;
    });
    Trigger("TCISystemReport1");
    QCoreApplication::processEvents();
    EXPECT_EQ(Now(), before) << "after the report";

    Trigger("FileExitItem");
    ASSERT_TRUE(form->isHidden());
    TIniFile settings(form->SettingsIniPath());
    ASSERT_EQ(settings.ReadInteger("Children", "Count", 0), 3);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(settings.ReadString("Children", "Item" + std::to_string(k), ""),
                  before.stack[2 - k].title)
            << "Item" << k;
}

} // namespace
