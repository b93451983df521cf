// Paths inside an archive as the game compares them: folders joined by '\' (a '/' counts as one)
// and ASCII letters without their case; other bytes as they are.
#pragma once

#include "archive/BsaArchive.h"

#include <string>
#include <string_view>

// text with its ASCII letters in lower case, every other byte as it is.
std::string AsciiLowerCase(std::string_view text);

// path with every '/' as '\' and ASCII letters in lower case.
std::string FoldedBsaPath(std::string_view path);

bool SameBsaPath(std::string_view left, std::string_view right);

// The first file of archive at path; nullptr when there is none.
const BsaFile* FindBsaFile(const BsaArchive& archive, std::string_view path);
