/*
 * Reads a regular file through C stdio, whole or only its start, with the handle closed on every
 * return by its unique_ptr.
 */
#include "cli/FileBytes.h"

#include "platform/SystemFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

bool ReadFileBytes(const std::string& utf8Path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::int64_t size = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenRegularFile(utf8Path, size, error), &std::fclose);
    if (!file) return false;
    bytes.clear();
    // The size only reserves memory; the loop reads until the end, so a file that has grown since
    // is still read whole.
    bytes.reserve(static_cast<std::size_t>(size));
    std::uint8_t chunk[1 << 16];
    while (true) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read means the end or an error, which ferror tells apart after the loop.
        if (got < sizeof chunk) break;
    }
    if (std::ferror(file.get())) {
        error = ErrorText(errno);
        return false;
    }
    return true;
}

bool ReadFileStart(const std::string& utf8Path, std::size_t count, std::vector<std::uint8_t>& bytes,
                   std::string& error) {
    std::int64_t size = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenRegularFile(utf8Path, size, error), &std::fclose);
    if (!file) return false;
    bytes.assign(count, 0);
    // Cuts the buffer to what was read: asking for 16 bytes of a 10-byte file leaves 10.
    bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
    if (std::ferror(file.get())) {
        error = ErrorText(errno);
        return false;
    }
    return true;
}
