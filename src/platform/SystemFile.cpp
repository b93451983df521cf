#include "platform/SystemFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileA/W, which would rename ours in this file only.
#undef ReplaceFile
#endif

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string ErrorText(int errorNumber) { return std::generic_category().message(errorNumber); }

std::FILE* OpenFile(const std::string& utf8Path, const char* mode, std::string& error) {
    errno = 0;
#ifdef _WIN32
    const std::wstring widePath = PathFromUtf8(utf8Path).wstring();
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    std::FILE* file = _wfopen(widePath.c_str(), wideMode.c_str());
#else
    std::FILE* file = std::fopen(utf8Path.c_str(), mode);
#endif
    if (file == nullptr) error = ErrorText(errno != 0 ? errno : EIO);
    return file;
}

bool ReplaceFile(const std::string& fromUtf8, const std::string& toUtf8, std::string& error) {
#ifdef _WIN32
    const std::wstring from = PathFromUtf8(fromUtf8).wstring();
    const std::wstring to = PathFromUtf8(toUtf8).wstring();
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    error = std::system_category().message(static_cast<int>(GetLastError()));
    return false;
#else
    if (std::rename(fromUtf8.c_str(), toUtf8.c_str()) == 0) return true;
    error = ErrorText(errno);
    return false;
#endif
}

void RemoveFileQuietly(const std::string& utf8Path) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(utf8Path), ignored);
}

bool SeekFile(std::FILE* file, long long offset) {
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}
