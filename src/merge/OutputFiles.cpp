#include "merge/OutputFiles.h"

#include "platform/SystemFile.h"

#include <cerrno>

namespace {
std::string LastErrorText() { return ErrorText(errno != 0 ? errno : EIO); }
}  // namespace

std::FILE* OutputFiles::CreateNew(const std::string& path, std::string& error, bool& exists) {
    return CreateNewFile(path, error, exists);
}

bool OutputFiles::Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count, std::string& error) {
    errno = 0;
    if (std::fwrite(bytes, 1, count, file) == count) return true;
    error = LastErrorText();
    return false;
}

bool OutputFiles::Close(std::FILE* file, std::string& error) {
    errno = 0;
    if (std::fclose(file) == 0) return true;
    error = LastErrorText();
    return false;
}

bool OutputFiles::Replace(const std::string& from, const std::string& to, std::string& error) {
    return ReplaceFile(from, to, error);
}

void OutputFiles::Remove(const std::string& path) { RemoveFileQuietly(path); }
