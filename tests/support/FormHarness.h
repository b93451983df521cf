// A running application on the scripted platform with its main window, as start-up makes it.
#pragma once

#include "app/Unit1.h"
#include "forms/ScriptedPlatform.h"

#include <string>

struct FormHarness {
    FormHarness();
    ScriptedPlatform platform;
    TApplication app{platform};
    TForm1* form = nullptr;

    // Presses "Open File" and answers its dialog with path.
    void Open(const std::string& path);
};

// Full path of a file in the shared test data, e.g. TestData("oblivion/Blank.esm").
std::string TestData(const std::string& relative);
