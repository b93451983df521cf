// A running application on the scripted platform with its main window, worked through the one
// driver of the window.
#pragma once

#include "app/FormDriver.h"
#include "app/Unit1.h"
#include "forms/ScriptedPlatform.h"

#include <string>
#include <vector>

struct FormHarness {
    FormHarness();
    ScriptedPlatform platform;
    TApplication app{platform};
    TForm1* form = nullptr;
    FormDriver driver;

    // Presses "Open File" and answers its dialog with path.
    void Open(const std::string& path);
};

// Appends every control on parent and below it, in creation order, each before those it holds.
void CollectControls(const TWinControl& parent, std::vector<TControl*>& controls);

// Full path of a file in the test data (tests/data), e.g. TestData("oblivion/Blank.esm").
std::string TestData(const std::string& relative);
