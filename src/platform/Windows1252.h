// Text from a plugin file is the game's bytes in Windows-1252; this turns it into UTF-8 for the
// places where a person reads it (the window and the command line). The five bytes the code page
// leaves undefined map to the code points of the same value.
#pragma once

#include <string>
#include <string_view>

std::string Windows1252ToUtf8(std::string_view bytes);
