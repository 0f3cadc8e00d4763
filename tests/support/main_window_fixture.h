// A main window on a temporary program folder, with charts opened through it from bars that
// the test gives (daily bars from a fake reader); message boxes and modal dialogs are answered
// by script. A suite sets the bar count, the chart window's size and whether the item combo box
// holds only the item opened last in its constructor (an empty size keeps the window's own).
#pragma once

#include "chart/TMDIChild.h"
#include "commands/note_editor.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/keystate.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "ui/menu.h"
#include "ui/messagebox.h"
#include "ui/quit_request.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fixture
{

// The fake reader's bars, the same for every item.
inline std::vector<ReaderBar> &Bars()
{
    return fake_bars::gBars;
}
inline constexpr int (*FakeOpen)(const char *, int) = fake_bars::OpenAnyItem;

// n daily bars from 5 January 2004, weekdays only.
inline std::vector<ReaderBar> DailyBars(int n)
{
    return fake_bars::WeekdayBars(n, EncodeDate(2004, 1, 5), [](int k, ReaderBar &b) {
        b.open = 100.0f + float(k % 20);
        b.close = k % 2 ? b.open + 2 : b.open - 2;
        b.high = std::max(b.open, b.close) + 1;
        b.low = std::min(b.open, b.close) - 1;
        b.volume = 1000;
    });
}

inline std::string Line(const std::string &name, const std::string &symbol)
{
    std::string line = name;
    line.resize(20, ' ');
    return line + " " + symbol;
}

struct MainWindowTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageBoxRequest> boxes;
    // Answers the next modal dialogs in turn; a dialog with no answer left is cancelled. The
    // object names of the dialogs shown, in turn.
    std::vector<std::function<int(QDialog &)>> dialogs;
    std::vector<std::string> shown;
    // Set by a suite before SetUp.
    int barCount = 60;
    QSize chartSize{600, 400};
    bool soleComboItem = false;

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return IDOK;
        });
        SetModalDialogHook([this](QDialog &d) {
            shown.push_back(d.objectName().toStdString());
            if (dialogs.empty())
                return int(QDialog::Rejected);
            auto answer = dialogs.front();
            dialogs.erase(dialogs.begin());
            return answer(d);
        });
        AtomicWriteFile(ProgramFile("ZV175.INI"),
                        "[Params]\r\nDataType=0\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        form->ComboBox1->hidePopup();
        boxes.clear();
        UseFakeReader();
        MaxP = 100;
        MaxS = 20;
        Bars() = DailyBars(barCount);
    }
    void TearDown() override
    {
        SetModalDialogHook(nullptr);
        ClearKeyOverrides();
        // A quit asked for and not answered goes with the test.
        RemoveQuitRequests();
        form.reset();
        ReaderTable = TReaderTable{};
        ReleaseProgram();
    }
    static void UseFakeReader()
    {
        DataType = 1;
        ReaderTable = TReaderTable{};
        fake_bars::Bind(ReaderTable);
        ReaderTable.OpenComm = FakeOpen;
    }

    TMDIChild *Open(const std::string &line)
    {
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        if (form->ItemList->IndexOf(line) < 0)
            form->ItemList->Add(line);
        if (soleComboItem)
            form->ComboBox1->clear();
        if (form->ComboBox1->findText(ToQString(line)) < 0)
            form->ComboBox1->addItem(ToQString(line));
        form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(ToQString(line)));
        const int before = form->MDIChildCount();
        form->OpenChartWindow(line);
        QCoreApplication::processEvents();
        if (form->MDIChildCount() != before + 1)
            return nullptr;
        QMdiSubWindow *sub = form->MdiArea->subWindowList(QMdiArea::CreationOrder).back();
        if (chartSize.isValid())
            sub->resize(chartSize);
        form->MdiArea->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        return qobject_cast<TMDIChild *>(sub->widget());
    }

    // Answers the next dialog, which must be a T: `act` runs on it while it is shown and
    // gives its result.
    template <class T> void Answer(std::function<int(T &)> act)
    {
        dialogs.push_back([act](QDialog &d) {
            auto *dialog = dynamic_cast<T *>(&d);
            if (!dialog) {
                ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            dialog->show();
            QCoreApplication::processEvents();
            const int result = act(*dialog);
            dialog->hide();
            return result;
        });
    }

    // The next note editor gets this text and OK.
    void AnswerEditor(const std::string &text)
    {
        dialogs.push_back([text](QDialog &d) {
            auto *editor = dynamic_cast<commands::TNoteEdit *>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            editor->Memo1->setPlainText(QString::fromStdString(text));
            editor->Button1->click();
            return d.result();
        });
    }
    TMenuItem &M(const char *name) { return *form->Menu(name); }
    TSpeedButton &B(const char *name) { return *form->Button(name); }
    // The main window made the active window, as a click on it makes it.
    void Activate()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The menu item chosen as the user chooses it.
    void Trigger(const char *name)
    {
        TMenuItem *item = form->Menu(name);
        ASSERT_NE(item, nullptr) << name;
        item->Action()->trigger();
        QCoreApplication::processEvents();
    }
    // A move of the pointer as the window system sends it, buttons held or not.
    static void Move(TMDIChild &c, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), c.Chart1->mapToGlobal(QPointF(at)),
                      Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(c.Chart1, &e);
    }
    // A drawing tool placed as the user places it: its command, then its presses, each
    // released where it was pressed except the last, which is dragged to `dragTo` when given.
    // A dialog the placement opens is answered with OK.
    void PlaceTool(TMDIChild &c, const char *menu, const std::vector<QPoint> &presses,
                   std::optional<QPoint> dragTo = std::nullopt)
    {
        dialogs.push_back([](QDialog &d) {
            if (auto *ok = d.findChild<QPushButton *>("Button1"))
                ok->click();
            return d.result();
        });
        const size_t answers = dialogs.size();
        Trigger(menu);
        for (size_t i = 0; i < presses.size(); ++i) {
            const QPoint p = presses[i];
            Move(c, p);
            QTest::mousePress(c.Chart1, Qt::LeftButton, {}, p);
            QPoint end = p;
            if (dragTo && i + 1 == presses.size()) {
                end = *dragTo;
                Move(c, (p + end) / 2, Qt::LeftButton);
                Move(c, end, Qt::LeftButton);
            }
            QTest::mouseRelease(c.Chart1, Qt::LeftButton, {}, end);
            Move(c, end);
            QCoreApplication::processEvents();
        }
        // A kind that opens no dialog leaves its answer unused.
        if (dialogs.size() == answers)
            dialogs.pop_back();
    }
    std::string Read(const std::string &name)
    {
        std::string s;
        ReadWholeFile(ProgramFile(name), s);
        return s;
    }
    // The plug-ins a start of the real program loads (the CSI reader, the turning points, the
    // trading systems), copied from the build into the program folder.
    void CopyProgramLibraries()
    {
        for (const char *lib : {"rdqmast.so", "ZarvoDll.so", "tradesys.so"})
            std::filesystem::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, ProgramFile(lib));
    }
    // The item list of the data folder stored as the program stores it, holding `lines`.
    void StoreItemList(const std::vector<std::string> &lines)
    {
        TStringList list;
        for (const std::string &l : lines)
            list.Add(l);
        list.SaveToFile(ProgramFile(form->ListFileName(DataFolder)));
    }
};

} // namespace fixture
