// Placeholders until the Time Period menu lands.
#include "TMDIChild.h"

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
