// The open and save dialogs. Execute asks the application's platform.
#pragma once

#include "forms/Classes.h"

#include <string>
#include <vector>

class TCommonDialog : public TComponent {
public:
    using TComponent::TComponent;

    // In the library's form "description|pattern|description|pattern..." or a bare pattern.
    std::string Filter;
    int FilterIndex = 1;  // 1-based: the entry selected when the dialog opens
    std::string DefaultExt;
    std::string InitialDir;
    std::string Title;
    std::vector<std::string> Files;  // the chosen paths after a successful Execute (one, unless several may be)

    virtual bool IsSave() const = 0;
    // True when the user chose a file; without an application object nothing can be asked.
    bool Execute();
};

class TOpenDialog : public TCommonDialog {
public:
    using TCommonDialog::TCommonDialog;
    bool IsSave() const override { return false; }
    // Several files may be chosen at once (the library's ofAllowMultiSelect); Files then holds
    // them in the order the dialog gives them.
    bool MultiSelect = false;
};

class TSaveDialog : public TCommonDialog {
public:
    using TCommonDialog::TCommonDialog;
    bool IsSave() const override { return true; }
};

struct TFilterEntry {
    std::string Description;
    std::string Pattern;
};
// Splits a filter into its entries; a bare pattern gives one entry with an empty description.
std::vector<TFilterEntry> ParseFilter(const std::string& filter);
