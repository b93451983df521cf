#include "platform/SystemFile.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After <windows.h>, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>
// <windows.h> maps ReplaceFile to ReplaceFileA/W, which would rename ours in this file only.
#undef ReplaceFile
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

FileError SystemError(int errnoValue) { return {FileFault::System, errnoValue != 0 ? errnoValue : EIO}; }
FileError LastSystemError() { return SystemError(errno); }
bool NameTaken(const FileError& error) { return error == FileError{FileFault::System, EEXIST}; }

namespace {
constexpr Unexpected<FileError> NotRegular{{FileFault::NotARegularFile, 0}};
}  // namespace

// docs/behaviour.md: Only regular files are read.
Expected<std::FILE*, FileError> OpenRegularFile(const std::string& utf8Path, std::int64_t& size) {
#ifdef _WIN32
    const std::wstring widePath = PathFromUtf8(utf8Path).wstring();
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    // which _wfopen would refuse as a denied access
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NotRegular;
    errno = 0;
    std::FILE* file = _wfopen(widePath.c_str(), L"rb");
    if (file == nullptr) return Unexpected(LastSystemError());
    struct _stat64 status {};
    if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        return NotRegular;
    }
    size = status.st_size;
    return file;
#else
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int descriptor = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor == -1) return Unexpected(LastSystemError());
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return NotRegular;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    std::FILE* file = flags == -1 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1
                          ? nullptr
                          : ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        const FileError error = LastSystemError();
        ::close(descriptor);
        return Unexpected(error);
    }
    size = static_cast<std::int64_t>(status.st_size);
    return file;
#endif
}

Expected<std::vector<std::uint8_t>, FileError> ReadFileStart(const std::string& utf8Path, std::size_t count) {
    std::int64_t size = 0;
    const Expected<std::FILE*, FileError> opened = OpenRegularFile(utf8Path, size);
    if (!opened) return Unexpected(opened.Error());
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(*opened, &std::fclose);
    std::vector<std::uint8_t> bytes(count, 0);
    errno = 0;
    bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
    if (std::ferror(file.get())) return Unexpected(LastSystemError());
    return bytes;
}

bool VersionOfFile(std::FILE* file, FileVersion& version) {
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    FILE_BASIC_INFO times{};
    FILE_STANDARD_INFO standard{};
    if (handle == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) ||
        !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return false;
    version = {standard.EndOfFile.QuadPart, times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart,
               standard.NumberOfLinks > 0 && !standard.DeletePending};
#else
    struct stat status {};
    if (::fstat(::fileno(file), &status) != 0) return false;
    constexpr std::int64_t second = 1'000'000'000;
    version = {static_cast<std::int64_t>(status.st_size), status.st_mtim.tv_sec * second + status.st_mtim.tv_nsec,
               status.st_ctim.tv_sec * second + status.st_ctim.tv_nsec, status.st_nlink > 0};
#endif
    return true;
}

bool SameContent(const FileVersion& before, const FileVersion& now) {
    return now.size == before.size && now.written == before.written && (now.changed == before.changed || !now.named);
}

// docs/behaviour.md: Changed source.
Expected<void, FileError> ReadWholeFile(std::FILE* file, std::uint8_t* into, std::size_t size) {
    FileVersion before;
    FileVersion after;
    errno = 0;
    if (!VersionOfFile(file, before)) return Unexpected(LastSystemError());
    const std::size_t got = std::fread(into, 1, size, file);
    if (std::ferror(file)) return Unexpected(LastSystemError());
    if (got != size || before.size != static_cast<std::int64_t>(size) || !VersionOfFile(file, after) ||
        !SameContent(before, after))
        return Unexpected(FileError{FileFault::ChangedWhileRead, 0});
    return {};
}

#ifdef _WIN32
namespace {
// The errno value of the Windows errors a file's creation meets, so that a reason reads the same
// on every system; 0 for the others.
int ErrnoOf(DWORD windowsError) {
    switch (windowsError) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return 0;
    }
}

FileError WindowsError(DWORD windowsError) {
    const int errnoValue = ErrnoOf(windowsError);
    return errnoValue != 0 ? SystemError(errnoValue) : FileError{FileFault::WindowsSystem, static_cast<int>(windowsError)};
}
}  // namespace
#endif

Expected<std::FILE*, FileError> CreateNewFile(const std::string& utf8Path) {
#ifdef _WIN32
    const std::wstring widePath = PathFromUtf8(utf8Path).wstring();
    // CREATE_NEW fails on any name that is taken, a link included, rather than open it.
    const HANDLE handle =
        CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Unexpected(WindowsError(GetLastError()));
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return Unexpected(SystemError(EMFILE));
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) _close(descriptor);
#else
    // O_EXCL with O_CREAT fails on any name that is taken, a symbolic link included.
    const int descriptor = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor == -1) return Unexpected(LastSystemError());
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (file == nullptr) ::close(descriptor);
#endif
    if (file == nullptr) {
        const FileError error = LastSystemError();
        RemoveFileQuietly(utf8Path);  // made just now by this call, so nobody else's
        return Unexpected(error);
    }
    return file;
}

Expected<void, FileError> ReplaceFile(const std::string& fromUtf8, const std::string& toUtf8) {
#ifdef _WIN32
    const std::wstring from = PathFromUtf8(fromUtf8).wstring();
    const std::wstring to = PathFromUtf8(toUtf8).wstring();
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    return Unexpected(FileError{FileFault::WindowsSystem, static_cast<int>(GetLastError())});
#else
    if (std::rename(fromUtf8.c_str(), toUtf8.c_str()) == 0) return {};
    return Unexpected(LastSystemError());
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

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i) {
            const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string utf8(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, utf8.data(), size, nullptr, nullptr);
            utf8.resize(utf8.size() - 1);  // the terminating NUL
            arguments.push_back(std::move(utf8));
        }
        LocalFree(wide);
        return arguments;
    }
#endif
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void UseBinaryStandardStreams() {
#ifdef _WIN32
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

std::optional<std::int64_t> FileModifiedSeconds(const std::string& utf8Path) {
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(PathFromUtf8(utf8Path), error);
    if (error) return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::floor<std::chrono::seconds>(system.time_since_epoch()).count();
}

bool SameFileOnDisk(const std::string& utf8A, const std::string& utf8B) {
    std::error_code error;
    return std::filesystem::equivalent(PathFromUtf8(utf8A), PathFromUtf8(utf8B), error) && !error;
}
