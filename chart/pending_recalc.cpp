// Placeholders until the recalculation and bar loader land: a chart opens without bars.
// Remove this file when chart/recalc.cpp defines these.
#include "TMDIChild.h"

void TMDIChild::RecalcChart(QObject *) {}
void TMDIChild::LoadBars() {}
void TMDIChild::UpdateChartTitles() {}
TDateTime TMDIChild::BarToDateTime(double)
{
    return 0;
}
double TMDIChild::DateTimeToBar(TDateTime)
{
    return 0;
}
void TMDIChild::N1Minute1Click(QObject *) {}
void TMDIChild::N3Minutes1Click(QObject *) {}
void TMDIChild::N5Minutes1Click(QObject *) {}
void TMDIChild::N10Minutes1Click(QObject *) {}
void TMDIChild::N15Minutes1Click(QObject *) {}
void TMDIChild::N30Minutes1Click(QObject *) {}
void TMDIChild::N60Minutes1Click(QObject *) {}
void TMDIChild::Daily1Click(QObject *) {}
void TMDIChild::Weekly1Click(QObject *) {}
void TMDIChild::Monthly1Click(QObject *) {}
