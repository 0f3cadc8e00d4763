#pragma once
// Puts the program together: the chart-window factory the main window opens charts with, the
// study, tool and system tables of the chart window, and the main window's commands. Called
// once before the main window is made (tests call it again freely).
void InstallProgram();
