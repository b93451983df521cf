#include "platform/FileContents.h"

#include "platform/MappingGuard.h"
#include "platform/PageAdvice.h"

#include <cstdio>

#ifdef __linux__
#include <sys/mman.h>
#endif

Expected<std::shared_ptr<const FileContents>, FileError> FileContents::Open(const std::string& utf8Path,
                                                                            [[maybe_unused]] bool mapLarge) {
    std::int64_t size = 0;
    const Expected<std::FILE*, FileError> opened = OpenRegularFile(utf8Path, size);
    if (!opened) return Unexpected(opened.Error());
    File file(*opened, &std::fclose);
    std::shared_ptr<FileContents> contents(new FileContents);
    contents->path_ = utf8Path;
#ifdef __linux__
    if (mapLarge && static_cast<std::uint64_t>(size) >= MappingThreshold && contents->Map(file.get())) {
        contents->mappedFile_ = std::move(file);  // kept open to look at the opened file itself later
        return contents;
    }
#endif
    if (const Expected<void, FileError> read = contents->Read(file.get(), static_cast<std::size_t>(size)); !read)
        return Unexpected(read.Error());
    return contents;
}

#ifdef __linux__
// docs/behaviour.md: Changed source. A mapping that cannot be made or guarded is not used: the
// file is read instead.
bool FileContents::Map(std::FILE* file) {
    if (!VersionOfFile(file, version_)) return false;
    const auto size = static_cast<std::size_t>(version_.size);
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, ::fileno(file), 0);
    if (mapping == MAP_FAILED) return false;
    guard_ = GuardMapping(mapping, size);
    if (guard_ < 0) {
        ::munmap(mapping, size);
        return false;
    }
    data_ = static_cast<const std::uint8_t*>(mapping);
    size_ = size;
    mapped_ = true;
    return true;
}
#endif

Expected<void, FileError> FileContents::Read(std::FILE* file, std::size_t size) {
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(size != 0 ? size : 1);
    Expected<void, FileError> read = ReadWholeFile(file, buffer_.get(), size);
    if (read) {
        data_ = buffer_.get();
        size_ = size;
    }
    return read;
}

FileContents::~FileContents() {
#ifdef __linux__
    if (!mapped_) return;
    ReleaseMapping(guard_);
    ::munmap(const_cast<std::uint8_t*>(data_), size_);
#endif
}

bool FileContents::UnchangedOnDisk() const {
    if (!mapped_) return true;
#ifdef __linux__
    if (MappingDamaged(guard_)) return false;
#endif
    FileVersion now;
    return VersionOfFile(mappedFile_.get(), now) && SameContent(version_, now);
}

void FileContents::GiveBackPages(const std::uint8_t* from, std::size_t count) const {
    if (mapped_ && count != 0 && Holds(from) && Holds(from + count - 1)) GivePagesBack(from, count);
}
