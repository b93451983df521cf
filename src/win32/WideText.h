// Texts at the border to Windows: the form layer keeps UTF-8, the W functions take UTF-16.
#pragma once

#include <string>
#include <string_view>

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// A text of the form layer as a person reads it: captions, status texts and paths are UTF-8, a
// status may carry an editor ID in the file's Windows-1252 bytes (ProgramTextToUtf8).
std::wstring DisplayText(const std::string& bytes);
