// The status bar's read-out of the bar under the mouse, as the main window keeps it while its
// charts close and the data type changes.
#include "chart/TMDIChild.h"
#include "tests/support/main_window_fixture.h"
#include "ui/statusbar.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using fixture::Line;

int Hundredths(int, double price)
{
    return static_cast<int>(std::lround(price * 100));
}
double FromHundredths(int, double raw)
{
    return raw / 100;
}

struct ReadOut : fixture::MainWindowTest {
    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ReaderTable.Rconv = Hundredths;
        ReaderTable.Dconv = FromHundredths;
    }
    std::string Panel1() const { return form->StatusBar->Text(1); }
    // The mouse over bar 30 of the chart, as the user moves it there.
    void MoveOver(TMDIChild &c)
    {
        const QPointF at(c.Chart1->BottomAxis->CalcXPosValue(30),
                         c.Chart1->RightAxis->CalcYPosValue(105));
        for (int i = 0; i < 2; ++i) { // the first move after an activation is passed over
            QMouseEvent e(QEvent::MouseMove, at, c.Chart1->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(c.Chart1, &e);
        }
    }
};

TEST_F(ReadOut, GoesWithItsChartWhenTheChartClosesOrTheDataTypeChanges)
{
    TMDIChild *first = Open(Line("First Item", "FST"));
    TMDIChild *second = Open(Line("Second Item", "SND"));
    ASSERT_TRUE(first && second);
    MoveOver(*second);
    ASSERT_NE(Panel1().find("  Open "), std::string::npos) << Panel1();
    second->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MDIChildCount(), 1);
    EXPECT_EQ(Panel1(), "   ");

    MoveOver(*first);
    ASSERT_NE(Panel1().find("  Open "), std::string::npos) << Panel1();
    // Another data type chosen with the Type command: its charts close, and so does the
    // read-out; the folder browser that follows is cancelled.
    dialogs.push_back([](QDialog &d) {
        EXPECT_EQ(d.objectName().toStdString(), "frmDataType");
        auto *list = d.findChild<QListWidget *>(QStringLiteral("ListBox1"));
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        if (!list || !ok)
            return int(QDialog::Rejected);
        list->setCurrentRow(0);
        ok->click();
        return d.result();
    });
    Trigger("Browse1");
    EXPECT_EQ(DataType, 0);
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_EQ(Panel1(), "   ");
}

} // namespace
