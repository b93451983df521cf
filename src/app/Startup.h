// The program's main routine, on whatever platform runs it.
#pragma once

#include "forms/Forms.h"

// Initializes the application and creates the program's forms in their order: the main window
// Form1, then Form3 and Form4, which stay hidden.
void CreateTorvexForms(TApplication& app);

// Creates the application and its three forms on the platform and runs the message loop; an
// exception that escapes is shown in the error box. Always returns 0.
int TorvexMain(TPlatform& platform);
