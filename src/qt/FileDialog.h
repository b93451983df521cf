// The form layer's open and save dialogs as Qt file dialogs.
#pragma once

#include "forms/Dialogs.h"

#include <QString>

#include <string>

class QFileDialog;
class QWidget;

// A folder as the form gives it, on this machine: a Windows drive ("C:\", "D:\Games") stands for
// the root of the file system elsewhere; an empty folder stays empty (the current one).
QString LocalFolder(const std::string& folder);

// The filter's entries as Qt name filters ("Oblivion Plugins (*.esp)", a bare "*.esm").
QStringList NameFilters(const std::string& filter);

// Sets up qt from the dialog's filter, filter index, default extension, initial folder, title and
// kind (open one existing file or, where the dialog takes several, existing files; or save under
// any name without asking before a file is replaced).
void ConfigureFileDialog(QFileDialog& qt, const TCommonDialog& dialog);

// Runs the dialog modally; on true dialog.Files holds the chosen paths in the order Qt gives them.
bool RunFileDialog(TCommonDialog& dialog, QWidget* parent);
