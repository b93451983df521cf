/*
 * Builds a plugin's bytes in memory, whole records at a time until the asked size is reached, and
 * writes such bytes to disk.
 */
#include "LargeSource.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace plugin_builder;

Bytes PluginOfSize(std::size_t bytes) {
    Bytes books;
    for (int i = 0; books.size() < bytes; ++i) {
        Bytes data(60000);
        for (std::size_t b = 0; b < data.size(); ++b)
            data[b] = static_cast<std::uint8_t>(b * 7 + static_cast<std::size_t>(i));
        // Steps of 7 modulo 23 give Book0, Book7, Book14, Book21, Book5: unsorted, and repeating
        // from the 24th record on.
        books += Record("BOOK", Edid("Book" + std::to_string((i * 7) % 23)) + Subrecord("DATA", data));
    }
    return HeaderRecord() + Group("BOOK", books);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}
