// The whole content of a file, read into memory for the structural reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False with the system's reason in error when the file cannot be opened or read.
bool ReadFileBytes(const std::string& utf8Path, std::vector<std::uint8_t>& bytes, std::string& error);

// The first count bytes of a file, fewer when the file is shorter; false as above.
bool ReadFileStart(const std::string& utf8Path, std::size_t count, std::vector<std::uint8_t>& bytes,
                   std::string& error);
