// Bytes from a plugin file as a person reads them in the text report: decoded from Windows-1252,
// with control bytes (and the five bytes the code page leaves undefined) written as \xNN so that
// damaged text can neither move the terminal's cursor nor hide itself.
#pragma once

#include <string>
#include <string_view>

std::string ShownText(std::string_view fileBytes);

// ShownText in double quotes.
std::string Quoted(std::string_view fileBytes);
