#pragma once
// A main window in a temporary program folder, message boxes collected by the hook, and
// helpers to open chart windows through the main window as the item combo box does.
#include "chart/TMDIChild.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/stringlist.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// An item line: the name in columns 1 to 20, a blank, the symbol from column 22.
inline std::string ItemLine(const std::string &name, const std::string &symbol)
{
    std::string line = name;
    line.resize(20, ' ');
    return line + " " + symbol;
}

struct ChartWindowTest : ::testing::Test {
    QTemporaryDir dir;
    std::vector<MessageBoxRequest> boxes;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        DataType = -1;
        DataFolder.clear();
        JolvReportRunning = TciReportRunning = ZarvoPlusReportRunning = false;
        ResetLevelTables();
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return IDOK;
        });
        Put("ZV175.INI", "[Params]\r\nDataType=0\r\n[CkUpdate]\r\nAutoUpdateCheck=0\r\n");
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        boxes.clear(); // the start-up's own boxes (no libraries in the folder) are not ours
        DataType = 0;
    }
    void TearDown() override
    {
        form.reset();
        JolvReportRunning = TciReportRunning = ZarvoPlusReportRunning = false;
        DataType = -1;
        SetMessageBoxHook(nullptr);
        ClearKeyOverrides();
    }

    std::string P(const std::string &name) const { return ProgramFolder() + name; }
    void Put(const std::string &name, const std::string &text) { AtomicWriteFile(P(name), text); }
    std::string Slurp(const std::string &name) const
    {
        std::string s;
        ReadWholeFile(P(name), s);
        return s;
    }
    void CopyFixture(const std::string &from, const std::string &to)
    {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(std::string(VARNAK_FIXTURES_DIR) + "/chart/" + from, text));
        Put(to, text);
    }

    // Opens a chart for the line as the item combo box does: the line is the combo box's
    // current line and the main window opens the window captioned with it.
    TMDIChild *Open(const std::string &line)
    {
        // The line is an item of the item list, as every combo box line is.
        if (form->ItemList && form->ItemList->IndexOf(line) < 0)
            form->ItemList->Add(line);
        form->ComboBox1->clear();
        form->ComboBox1->addItem(QString::fromLatin1(line.c_str()));
        form->ComboBox1->setCurrentIndex(0);
        const int before = form->MDIChildCount();
        form->OpenChartWindow(line);
        if (form->MDIChildCount() != before + 1)
            return nullptr;
        QMdiSubWindow *sub = form->MdiArea->subWindowList(QMdiArea::CreationOrder).back();
        return dynamic_cast<TMDIChild *>(sub->widget());
    }
    // Closes the chart as the user does and lets its window be released.
    void Close(TMDIChild *chart)
    {
        QPointer<QWidget> sub = chart->parentWidget();
        sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};
