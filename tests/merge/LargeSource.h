// Sources of a size chosen by the test, for the merges of files that are read or mapped.
#pragma once

#include "support/PluginBuilder.h"

#include <cstddef>
#include <string>

// A plugin of about `bytes` bytes: a BOOK group of records with distinct data, out of order.
plugin_builder::Bytes PluginOfSize(std::size_t bytes);

// Writes bytes to path, replacing what it held (the same file, when it exists).
void WriteFile(const std::string& path, const plugin_builder::Bytes& bytes);
