#pragma once
// What every test of the put-together program starts from: the program folder set, every global
// of the main unit at its start value, no key held, no message-box hook, and the program's
// tables installed as the program entry installs them.
#include "app/program.h"
#include "core/files.h"
#include "core/keystate.h"
#include "shell/globals.h"
#include "ui/messagebox.h"

#include <string>

inline void PrepareProgram(const std::string &programFolder)
{
    SetProgramFolder(programFolder);
    ResetGlobals();
    ClearKeyOverrides();
    SetMessageBoxHook(nullptr);
    SetBoxesWait(true);
    TakeBoxesNotShown();
    // A dialog a test does not answer is cancelled, never waited for.
    SetModalDialogHook([](QDialog &) { return 0; });
    InstallProgram();
}

inline void ReleaseProgram()
{
    ResetGlobals();
    ClearKeyOverrides();
    SetMessageBoxHook(nullptr);
    SetBoxesWait(true);
    TakeBoxesNotShown();
}
