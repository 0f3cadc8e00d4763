#pragma once
// The main window's small windows: the about box, the number of bars per page, the month
// calendar, the calculator, the what-if bar, the stock list, and the contract price editor of
// Manual Update and Create a Contract.
namespace commands
{
void InstallUtilityDialogs();
} // namespace commands
