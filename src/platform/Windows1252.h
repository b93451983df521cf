// Text from a plugin file is the game's bytes in Windows-1252; this turns it into UTF-8 for the
// places where a person reads it (the window and the command line). The five bytes the code page
// leaves undefined map to the code points of the same value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string Windows1252ToUtf8(std::string_view bytes);

// The bytes that Windows1252ToUtf8 turns into text; nullopt when text is not well-formed UTF-8 or
// holds a character the code page has no byte for.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Text the program made itself (captions, paths, status messages with the system's reasons) is
// UTF-8 already; a status may still carry an editor ID, so bytes that are not valid UTF-8 are taken
// as Windows-1252 rather than shown broken.
std::string ProgramTextToUtf8(std::string_view bytes);
