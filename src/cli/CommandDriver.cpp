/*
 * Allocates a command's program on the heap and, once a process-wide flag is set, has its deleter
 * leave it unfreed.
 */
#include "cli/CommandDriver.h"

namespace {
bool leaveToTheSystem = false;
}  // namespace

void ScriptedProgramRelease::operator()(ScriptedProgram* program) const {
    if (!leaveToTheSystem) delete program;
}

CommandProgram MakeCommandProgram() { return CommandProgram(new ScriptedProgram); }

void LeaveDriversToTheSystem() { leaveToTheSystem = true; }
