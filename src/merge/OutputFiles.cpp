#include "merge/OutputFiles.h"

#include "platform/SystemFile.h"

#include <cerrno>

Expected<std::FILE*, FileError> OutputFiles::CreateNew(const std::string& path) { return CreateNewFile(path); }

Expected<void, FileError> OutputFiles::Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count) {
    errno = 0;
    if (std::fwrite(bytes, 1, count, file) == count) return {};
    return Unexpected(LastSystemError());
}

Expected<void, FileError> OutputFiles::Close(std::FILE* file) {
    errno = 0;
    if (std::fclose(file) == 0) return {};
    return Unexpected(LastSystemError());
}

Expected<void, FileError> OutputFiles::Replace(const std::string& from, const std::string& to) {
    return ReplaceFile(from, to);
}

void OutputFiles::Remove(const std::string& path) { RemoveFileQuietly(path); }
