// The form layer's open and save dialogs as the common file dialogs.
#pragma once

#include "forms/Dialogs.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <commdlg.h>

#include <string>
#include <vector>

// The filter's entries as the common dialogs take them: description and pattern, each ended by a
// null character, and one more at the end. A bare pattern is its own description.
std::wstring FilterText(const std::string& filter);

// One asking of a dialog, set up from the form's dialog: its filter, filter index, default
// extension (without its dot), initial folder, title and the library's default options (one file,
// or several where the dialog takes several; no question before a file is replaced).
class FileDialogRequest {
public:
    FileDialogRequest(const TCommonDialog& dialog, HWND owner);
    FileDialogRequest(const FileDialogRequest&) = delete;
    FileDialogRequest& operator=(const FileDialogRequest&) = delete;

    const OPENFILENAMEW& Settings() const { return settings_; }
    bool IsSave() const { return save_; }
    // Shows the dialog modally; true when a file was chosen.
    bool Run();
    // The chosen files, in the order the dialog gives them.
    std::vector<std::string> ChosenPaths() const;

private:
    bool save_;
    std::wstring filter_, defaultExt_, initialDir_, title_;
    std::vector<wchar_t> file_;
    OPENFILENAMEW settings_{};
};

// Runs the dialog; on true dialog.Files holds the chosen paths.
bool RunFileDialog(TCommonDialog& dialog, HWND owner);
