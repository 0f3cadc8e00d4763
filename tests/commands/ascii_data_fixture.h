#pragma once
// The real main window over a data folder of its own, read by the ASCII reader plug-in.
#include "commands/dialogs/TfrmManualUpdate.h"
#include "core/ini.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/main_window_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTest>

#include <string>

struct AsciiDataTest : fixture::MainWindowTest {
    std::string data;

    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        data = ProgramFile("data");
        QDir().mkpath(QString::fromStdString(data));
        QFile::copy(QStringLiteral(VARNAK_BIN_DIR "/rdplain.so"),
                    QString::fromStdString(ProgramFile("rdplain.so")));
    }
    std::string Item(const std::string &name) { return data + "/" + name; }
    // The ASCII reader bound and the data folder listed, by default with YYYYMMDD dates and
    // CSV files with an open column.
    void UseAsciiReader(int time = 0, int format = 5, int extension = 4, bool symbol = false,
                        int type = 3)
    {
        TIniFile ini(form->SettingsIniPath());
        ini.WriteInteger("ASCII", "Format", format);
        ini.WriteInteger("ASCII", "Extension", extension);
        ini.WriteInteger("ASCII", "Type", type);
        ini.WriteInteger("ASCII", "Time", time);
        ini.WriteBool("ASCII", "Sym", symbol);
        DataType = 6;
        DataFolder = data;
        form->BindReader();
        form->LoadItemList();
        form->UpdateMenuItems();
    }
    // Types `text` into a cell of Manual Update's table as the user does: the cell made current,
    // F2, the keys, and Enter unless `enter` is false (the edit is still open then).
    static void Type(TfrmManualUpdate &e, int row, int column, const QString &text,
                     bool enter = true)
    {
        e.OvcTable1->setFocus();
        e.OvcTable1->setCurrentCell(row, column);
        QTest::keyClick(e.OvcTable1, Qt::Key_F2);
        QWidget *editor = e.OvcTable1->indexWidget(e.OvcTable1->currentIndex());
        ASSERT_TRUE(editor);
        QTest::keySequence(editor, QKeySequence::SelectAll);
        QTest::keyClicks(editor, text);
        if (enter)
            QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};
