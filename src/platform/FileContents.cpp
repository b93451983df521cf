#include "platform/FileContents.h"

#include "platform/SystemFile.h"

#include <cerrno>
#include <cstdio>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::shared_ptr<const FileContents> FileContents::Open(const std::string& utf8Path, std::string& error,
                                                       [[maybe_unused]] bool mapLarge) {
    std::int64_t size = 0;
    File file(OpenRegularFile(utf8Path, size, error), &std::fclose);
    if (!file) return nullptr;
    std::shared_ptr<FileContents> contents(new FileContents);
    contents->path_ = utf8Path;
#ifdef __linux__
    if (mapLarge && static_cast<std::uint64_t>(size) >= MappingThreshold) {
        if (!contents->Map(std::move(file), static_cast<std::size_t>(size), error)) return nullptr;
        return contents;
    }
#endif
    if (!contents->Read(file.get(), static_cast<std::size_t>(size), error)) return nullptr;
    return contents;
}

#ifdef __linux__
bool FileContents::Map(File file, std::size_t size, std::string& error) {
    const int descriptor = ::fileno(file.get());
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        error = ErrorText(errno);
        return false;
    }
    size = static_cast<std::size_t>(status.st_size);
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapping == MAP_FAILED) {
        error = ErrorText(errno);
        return false;
    }
    data_ = static_cast<const std::uint8_t*>(mapping);
    size_ = size;  // as it is now, should it have changed since the file was opened
    mapped_ = true;
    modifiedSeconds_ = status.st_mtim.tv_sec;
    modifiedNanoseconds_ = status.st_mtim.tv_nsec;
    mappedFile_ = std::move(file);  // kept open to look at the opened file itself later
    return true;
}
#endif

bool FileContents::Read(std::FILE* file, std::size_t size, std::string& error) {
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(size != 0 ? size : 1);
    errno = 0;
    // A file that shrank since its size was taken gives what it still holds.
    size_ = std::fread(buffer_.get(), 1, size, file);
    if (std::ferror(file)) {
        error = ErrorText(errno != 0 ? errno : EIO);
        return false;
    }
    data_ = buffer_.get();
    return true;
}

FileContents::~FileContents() {
#ifdef __linux__
    if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
#endif
}

bool FileContents::UnchangedOnDisk() const {
#ifdef __linux__
    if (!mapped_) return true;
    struct stat status {};
    if (::fstat(::fileno(mappedFile_.get()), &status) != 0) return false;
    return static_cast<std::size_t>(status.st_size) == size_ && status.st_mtim.tv_sec == modifiedSeconds_ &&
           status.st_mtim.tv_nsec == modifiedNanoseconds_;
#else
    return true;
#endif
}
