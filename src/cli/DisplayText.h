// How the command line turns the texts of the form into UTF-8 for a person or a JSON reader.
#pragma once

#include <string>
#include <string_view>

// Text that came from a plugin file (group labels, editor IDs): the game's Windows-1252 bytes.
std::string FileText(std::string_view bytes);

// Text the program made itself (paths, status messages with the system's reasons) is UTF-8
// already; a status may still carry an editor ID, so bytes that are not valid UTF-8 are taken as
// Windows-1252 rather than passed on broken.
std::string OwnText(std::string_view bytes);
