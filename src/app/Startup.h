// The program's main routine, on whatever platform runs it.
#pragma once

#include "forms/Forms.h"

// Creates the application and its three forms on the platform and runs the message loop; an
// exception that escapes is shown in the error box. Always returns 0.
int TorvexMain(TPlatform& platform);
