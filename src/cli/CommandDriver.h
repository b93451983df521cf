// The program a command drives. When the program has asked for it, it is not taken apart at the
// end: the process ends right after the command, and the system takes back all of its memory at
// once, where freeing a million nodes and record objects one by one is a tenth of a large load.
#pragma once

#include "app/FormDriver.h"

#include <memory>

struct ScriptedProgramRelease {
    void operator()(ScriptedProgram* program) const;
};
using CommandProgram = std::unique_ptr<ScriptedProgram, ScriptedProgramRelease>;
CommandProgram MakeCommandProgram();
// Lets every later command's program end with the process (see "Memory at exit" in
// docs/behaviour.md).
void LeaveDriversToTheSystem();
