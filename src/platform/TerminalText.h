// Text on its way to a terminal: a control character there can clear the screen, retitle the
// window or start a line that a script takes for the program's own. Every text form of the
// command line shows text through this one rule; JSON escapes control characters of its own.
#pragma once

#include <string>
#include <string_view>

// UTF-8 text with every control character (below U+0020, U+007F, and U+0080 to U+009F, which
// Windows-1252 text holds for the five bytes it leaves undefined) written as \xNN, NN its code in
// upper-case hexadecimal. Everything else is kept as it stands.
std::string EscapeControlCharacters(std::string_view utf8);

// Text the program made (paths, arguments, status messages), decoded as ProgramTextToUtf8 does
// and escaped as above.
std::string ShownProgramText(std::string_view programText);
