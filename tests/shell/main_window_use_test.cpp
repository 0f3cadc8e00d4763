// The main window as a new user meets it, through its real combo box, keys and menu items: new
// chart windows lie wholly inside the MDI area, the status bar shows the hints in their panel
// and lets the mouse read-out through, and the help commands say where the help is.
#include "tests/support/main_window_fixture.h"

#include "core/library.h"
#include "core/shell_open.h"
#include "shell/data_source_dialogs.h"
#include "shell/main_window_state.h"
#include "ui/statusbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <filesystem>
#include <functional>

using fixture::Line;

namespace
{

struct MainWindowUse : fixture::MainWindowTest {
    MainWindowUse() { chartSize = QSize(); } // each window keeps the size it opened with
    void TearDown() override
    {
        fixture::MainWindowTest::TearDown();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }

    // The lines in the item combo box and the item list, as Select Items leaves them.
    void List(const std::vector<std::string> &lines)
    {
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ComboBox1->clear();
        for (const std::string &l : lines) {
            form->ItemList->Add(l);
            form->ComboBox1->addItem(QString::fromStdString(l));
        }
        form->ComboBox1->setCurrentIndex(-1);
    }
    // The next line of the combo box picked with the keyboard, as the user picks it.
    void PickNext()
    {
        form->ComboBox1->setFocus();
        QTest::keyClick(form->ComboBox1, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    // Every chart window wholly inside the area it lies in.
    void ExpectInsideTheArea(int count)
    {
        const QRect area = form->MdiArea->viewport()->rect();
        ASSERT_GT(area.width(), 1000);
        const auto windows = form->MdiArea->subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(int(windows.size()), count);
        for (QMdiSubWindow *w : windows)
            EXPECT_TRUE(area.contains(w->geometry()))
                << w->windowTitle().toStdString() << " at " << w->x() << "," << w->y() << " "
                << w->width() << "x" << w->height() << " in " << area.width() << "x"
                << area.height();
    }
    std::string Panel(int n) const { return form->StatusBar->Text(n); }
    bool PanelsShown() const
    {
        const auto labels = form->statusBar()->findChildren<QLabel *>();
        return form->statusBar()->currentMessage().isEmpty() && labels.size() >= 2 &&
               std::all_of(labels.begin(), labels.end(),
                           [](const QLabel *l) { return l->isVisible(); });
    }
};

// In multi-chart mode, and after a new portfolio, each item picked from the combo box opens a
// chart window whose every edge lies inside the MDI area, however many are open.
TEST_F(MainWindowUse, NewChartWindowsOpenWhollyInsideTheArea)
{
    form->showNormal();
    form->resize(1600, 1000);
    QCoreApplication::processEvents();
    Activate();
    if (M("SingleCharts1").Checked())
        QTest::keyClick(form.get(), Qt::Key_F12);
    ASSERT_FALSE(M("SingleCharts1").Checked());
    const std::vector<std::string> lines = {Line("Corn", "C"), Line("Wheat", "W"),
                                            Line("Gold", "GC"), Line("Crude Oil", "CL")};
    List(lines);
    for (int n = 1; n <= 4; ++n) {
        PickNext();
        ExpectInsideTheArea(n);
    }

    dialogs.push_back([](QDialog &d) {
        auto *ask = qobject_cast<QInputDialog *>(&d);
        if (!ask)
            return int(QDialog::Rejected);
        ask->setTextValue(QStringLiteral("Grains"));
        return int(QDialog::Accepted);
    });
    Trigger("NewPortfolio1");
    QCoreApplication::processEvents();
    ASSERT_EQ(form->PortfolioName, "Grains");
    ASSERT_EQ(form->MDIChildCount(), 0);
    UseFakeReader();
    List(lines);
    for (int n = 1; n <= 3; ++n) {
        PickNext();
        ExpectInsideTheArea(n);
    }
}

// The combo box's hint goes into panel 1 and leaves with the pick; the mouse read-out is never
// hidden behind it. A data-type change puts panel 0's own text back.
TEST_F(MainWindowUse, StatusBarShowsHintsInTheirPanelAndClearsThem)
{
    form->showNormal();
    form->resize(1200, 800);
    QCoreApplication::processEvents();
    Activate();
    if (!M("SingleCharts1").Checked())
        QTest::keyClick(form.get(), Qt::Key_F12);
    List({Line("Corn", "C"), Line("Wheat", "W")});
    QTest::mouseMove(form->ComboBox1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Panel(1), "Select the Item You Want to Chart");
    EXPECT_TRUE(PanelsShown());

    PickNext();
    ASSERT_EQ(form->MDIChildCount(), 1);
    EXPECT_EQ(Panel(0), " F1 for Help");
    EXPECT_EQ(Panel(1), "");
    EXPECT_TRUE(PanelsShown());
    // The pointer straight from the combo box onto the chart: the read-out of the bar under it.
    TMDIChild *c = qobject_cast<TMDIChild *>(form->MDIChildren().front()->widget());
    ASSERT_TRUE(c);
    const QPoint middle = c->Chart1->rect().center();
    QTest::mouseMove(c->Chart1, middle);
    QTest::mouseMove(c->Chart1, middle + QPoint(3, 1));
    QCoreApplication::processEvents();
    EXPECT_NE(Panel(1), "");
    EXPECT_NE(Panel(1), "Select the Item You Want to Chart");
    EXPECT_TRUE(PanelsShown());

    // A live chart writes its symbol into panel 0; another data type takes it away.
    main_window::ShowStatus(0, "ES #F");
    std::filesystem::copy_file(VARNAK_BIN_DIR "/rdqmast.so", ProgramFile("rdqmast.so"));
    Answer<TfrmDataType>([](TfrmDataType &d) {
        d.ListBox1->setCurrentRow(0);
        d.BitBtn1Click();
        return int(QDialog::Accepted);
    });
    Trigger("Browse1");
    EXPECT_EQ(DataType, 0);
    EXPECT_EQ(Panel(0), " F1 for Help");
}

// The combo box's hint follows the pointer through a pick from its drop-down list: the list
// opened by a click and closed by Enter, the pointer then on the empty part of the chart area
// or on another window. The hint goes as the pointer leaves the box, however the list went.
TEST_F(MainWindowUse, TheComboBoxHintGoesWhenThePointerLeavesAfterAPickFromTheList)
{
    form->showNormal();
    form->resize(1200, 800);
    QCoreApplication::processEvents();
    Activate();
    if (M("SingleCharts1").Checked())
        QTest::keyClick(form.get(), Qt::Key_F12);
    List({Line("Corn", "C"), Line("Wheat", "W")});
    const std::string hint = "Select the Item You Want to Chart";
    QWidget *empty = form->MdiArea->viewport();
    for (int pick = 0; pick < 2; ++pick) {
        SCOPED_TRACE(pick);
        QTest::mouseMove(empty, QPoint(empty->width() - 20, empty->height() - 20));
        QTest::mouseClick(form->ComboBox1, Qt::LeftButton);
        QCoreApplication::processEvents();
        QAbstractItemView *list = form->ComboBox1->view();
        ASSERT_TRUE(list->isVisible());
        // The pointer on the list as it dropped down over the box.
        QTest::mouseMove(list->viewport(), QPoint(10, 5));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_FALSE(list->isVisible());
        ASSERT_EQ(form->MDIChildCount(), 1 + pick);
        // The window system puts the pointer back on the box as the list goes, behind the
        // toolkit's own tracking of the pointer (which last saw it on the list).
        const QPoint at(5, 5);
        QEnterEvent enter(at, at, form->ComboBox1->mapToGlobal(at));
        QCoreApplication::sendEvent(form->ComboBox1, &enter);
        ASSERT_EQ(Panel(1), hint);
        QTest::mouseMove(empty, QPoint(empty->width() - 20, empty->height() - 20));
        QCoreApplication::processEvents();
        EXPECT_NE(Panel(1), hint);
        EXPECT_TRUE(PanelsShown());
    }
    // Another control's hint still comes and goes with the pointer.
    QTest::mouseMove(form->Button("ToolButton1")->Button());
    EXPECT_EQ(Panel(1), "Select the Items of Interest");
    QTest::mouseMove(empty, QPoint(20, 20));
    EXPECT_EQ(Panel(1), "");
}

// Escape while the item list is dropped down (by a click, or by Select Items, which drops it
// by itself) or while a menu is open closes that list or menu and nothing else; Escape with
// nothing dropped down is File › Exit.
TEST_F(MainWindowUse, EscapeClosesADroppedDownListOrMenuBeforeItEndsTheProgram)
{
    form->showNormal();
    form->resize(1200, 800);
    QCoreApplication::processEvents();
    Activate();
    List({Line("Corn", "C"), Line("Wheat", "W")});
    QAbstractItemView *list = form->ComboBox1->view();
    const struct {
        const char *how;
        std::function<QWidget *()> open;
    } cases[] = {
        {"the item list dropped by a click",
         [&]() -> QWidget * {
             QTest::mouseClick(form->ComboBox1, Qt::LeftButton);
             return list;
         }},
        {"the item list dropped by the program",
         [&]() -> QWidget * {
             form->ComboBox1->showPopup();
             return list;
         }},
        {"the File menu",
         [&]() -> QWidget * {
             QMenu *file = form->Menu("File1")->Submenu();
             QTest::mouseClick(form->menuBar(), Qt::LeftButton, {},
                               form->menuBar()->actionGeometry(file->menuAction()).center());
             return file;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QWidget *popup = c.open();
        QCoreApplication::processEvents();
        ASSERT_TRUE(popup->isVisible());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : popup,
                        Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        ASSERT_TRUE(form->isVisible()) << "Escape ended the program";
        EXPECT_FALSE(form->ExitRunning);
    }
    // Nothing dropped down: Escape is File › Exit.
    Activate();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

// F1 without the help file says once which file is missing and where the ReadMe is; with the
// file it opens it. ReadMe File opens the ReadMe file the build puts into the program folder,
// the README's sections for the user.
TEST_F(MainWindowUse, HelpAndReadMeSayWhereTheHelpIs)
{
    std::vector<std::string> opened;
    SetShellOpenHookForTesting([&](const std::string &target) {
        opened.push_back(target);
        return true;
    });
    Activate();
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes.size(), 1u);
    const std::string help = ProgramFile("Help/zv.chm");
    EXPECT_NE(boxes[0].text.find(help), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Help > ReadMe File"), std::string::npos) << boxes[0].text;

    std::filesystem::create_directories(ProgramFile("Help"));
    AtomicWriteFile(help, "help");
    Trigger("Contents1");
    EXPECT_EQ(opened, std::vector<std::string>{help});
    EXPECT_EQ(boxes.size(), 1u);

    Trigger("ReadMeFile1");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Error loading ReadMe file");
    std::filesystem::copy_file(VARNAK_BIN_DIR "/ReadMe.txt", ProgramFile("ReadMe.txt"));
    Trigger("ReadMeFile1");
    EXPECT_EQ(opened, (std::vector<std::string>{help, ProgramFile("ReadMe.txt")}));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(form->findChild<QDialog *>("ReadMeWindow"), nullptr);

    // A machine where no viewer takes either file (the desktop's handler fails): F1 says the
    // help file could not be opened, once; ReadMe File shows the ReadMe in the program's own
    // window, one window however often it is asked for.
    SetShellOpenHookForTesting([&](const std::string &target) {
        opened.push_back(target);
        return false;
    });
    QTest::keyClick(form.get(), Qt::Key_F1);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[2].text.find("The help file " + help + " could not be opened."),
              std::string::npos)
        << boxes[2].text;
    for (int ask = 0; ask < 2; ++ask)
        Trigger("ReadMeFile1");
    EXPECT_EQ(boxes.size(), 3u);
    const auto windows = form->findChildren<QDialog *>("ReadMeWindow");
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    auto *text = windows[0]->findChild<QPlainTextEdit *>();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->toPlainText().contains("The first start finds the sample"));
    EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8("Studies \u203a DDS System")));
    // Every line of the file is one line in the window, with its indent: a list's continuation
    // lines stay under the text of their item, in a fixed-pitch font.
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
    std::string file;
    ASSERT_TRUE(ReadWholeFile(ProgramFile("ReadMe.txt"), file));
    const QStringList lines = QString::fromUtf8(file.data(), qsizetype(file.size())).split('\n');
    ASSERT_EQ(text->document()->blockCount(), lines.size());
    int indented = 0;
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.text(), lines[b.blockNumber()]);
        if (b.layout()) {
            EXPECT_LE(b.layout()->lineCount(), 1) << b.text().toStdString();
        }
        indented += b.text().startsWith(QStringLiteral("  ")) ? 1 : 0;
    }
    EXPECT_GT(indented, 5);
    EXPECT_GE(windows[0]->width(),
              QFontMetrics(text->font()).horizontalAdvance(QString(100, QLatin1Char('0'))));
    SetShellOpenHookForTesting(nullptr);

    // The shipped file: the user's sections of the README as plain text, up to the layout.
    std::string readme, shipped;
    ASSERT_TRUE(ReadWholeFile(VARNAK_SOURCE_DIR "/README.md", readme));
    ASSERT_TRUE(ReadWholeFile(VARNAK_BIN_DIR "/ReadMe.txt", shipped));
    for (const char *part : {"Starting\n", "Keys to know at once\n", "Words the program uses\n",
                             "Using it\n", "The program folder and the sample data\n",
                             "The first start finds the sample", "ReadMe.txt"})
        EXPECT_NE(shipped.find(part), std::string::npos) << part;
    for (const char *part :
         {"## ", "`", "Layout\n", "Fuzzing\n", "scripts/fuzz", "| what | figure |"})
        EXPECT_EQ(shipped.find(part), std::string::npos) << part;
    EXPECT_LT(shipped.size(), readme.size());
}

} // namespace
