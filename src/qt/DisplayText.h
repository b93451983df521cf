// Texts of the form layer as a person reads them, and back.
//
// Texts the program makes (captions, status texts, a chosen file's path) are UTF-8; texts from a
// plugin file (editor IDs, labels) are the game's Windows-1252 bytes. Both meet in the trees and
// the status line ("Add: " and an editor ID, a file node named by its path), so a text that is
// valid UTF-8 is shown as UTF-8 and any other is decoded as Windows-1252. Either way the result is
// plain text for widgets that never interpret markup.
#pragma once

#include <QString>

#include <string>

QString DisplayText(const std::string& bytes);

// What a person typed, as the form layer keeps it (UTF-8).
std::string FormText(const QString& text);
