// The Time Period commands of a live chart.
#include "TMDIChild.h"
#include "live_updates.h"

// Each handler drops its sender and hands this chart, with a bar length in minutes, to
// LivePeriodClick, which does the rest.
void TMDIChild::N1Minute1Click(QObject *)
{
    LivePeriodClick(*this, 1);
}
void TMDIChild::N3Minutes1Click(QObject *)
{
    LivePeriodClick(*this, 3);
}
void TMDIChild::N5Minutes1Click(QObject *)
{
    LivePeriodClick(*this, 5);
}
void TMDIChild::N10Minutes1Click(QObject *)
{
    LivePeriodClick(*this, 10);
}
void TMDIChild::N15Minutes1Click(QObject *)
{
    LivePeriodClick(*this, 15);
}
void TMDIChild::N30Minutes1Click(QObject *)
{
    LivePeriodClick(*this, 30);
}
void TMDIChild::N60Minutes1Click(QObject *)
{
    LivePeriodClick(*this, 60);
}
void TMDIChild::Daily1Click(QObject *)
{
    // A day is counted as 24 * 60 = 1440 minutes, not as the length of a trading session.
    LivePeriodClick(*this, 1440);
}
void TMDIChild::Weekly1Click(QObject *)
{
    // 7 * 1440 minutes.
    LivePeriodClick(*this, 10080);
}
void TMDIChild::Monthly1Click(QObject *)
{
    // 30 * 1440 minutes: a nominal month, since calendar months differ in length.
    LivePeriodClick(*this, 43200);
}
