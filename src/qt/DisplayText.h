// Texts of the form layer as a person reads them, and back.
//
// Texts the program makes (captions, status texts, a chosen file's path) are UTF-8, though a status
// may carry an editor ID in the file's Windows-1252 bytes (ProgramTextToUtf8); tree nodes are
// decoded by NodeTextToUtf8. Either way the result is plain text for widgets that never interpret
// markup.
#pragma once

#include <QString>

#include <string>

QString DisplayText(const std::string& bytes);

// What a person typed, as the form layer keeps it (UTF-8).
std::string FormText(const QString& text);
