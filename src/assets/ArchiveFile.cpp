/*
 * Opens an archive in two reads, first the header to learn how long the directory is, then the
 * whole directory, and keeps the handle for later reads of single files. System failures and short
 * reads come back as a plain reason, while damage found by the parser carries a byte offset; both
 * end up in one error text with the path. Each read seeks first, so files can be asked for in any
 * order.
 */
#include "assets/ArchiveFile.h"

#include "archive/BsaLayout.h"
#include "messages/ErrorText.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <cerrno>

namespace {

// Reads count bytes at offset; false with error set when the system refuses or the file ends
// first (it was cut since its directory was read).
bool ReadAt(std::FILE* file, std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>& bytes,
            std::string& error) {
    bytes.resize(count);
    errno = 0;
    if (!SeekFile(file, static_cast<long long>(offset))) {
        error = ErrorText(LastSystemError());
        return false;
    }
    // A read of zero bytes succeeds without calling fread, since the data pointer of an empty
    // vector may be null.
    if (count > 0 && std::fread(bytes.data(), 1, count, file) != count) {
        error = std::ferror(file) ? ErrorText(LastSystemError())
                                  : "the file ends before byte " + std::to_string(offset + count);
        return false;
    }
    return true;
}

}  // namespace

std::string ArchiveProblemText(const std::string& utf8Path, const BsaProblem& problem) {
    return "Cannot read " + utf8Path + ": at byte " + std::to_string(problem.offset) + ": " + problem.message;
}

std::unique_ptr<ArchiveFile> ArchiveFile::Open(const std::string& utf8Path, std::string& error) {
    std::unique_ptr<ArchiveFile> archive(new ArchiveFile);
    archive->path_ = utf8Path;
    std::int64_t size = 0;
    const Expected<std::FILE*, FileError> opened = OpenRegularFile(utf8Path, size);
    if (!opened) {
        error = "Cannot open " + utf8Path + ": " + ErrorText(opened.Error());
        return nullptr;
    }
    archive->file_.reset(*opened);
    std::string reason;
    archive->size_ = static_cast<std::uint64_t>(size);
    std::vector<std::uint8_t> bytes;
    // A file shorter than the 36-byte header is read whole, so that BsaDirectorySize reports it as
    // damage instead of ReadAt reporting a short read.
    const std::size_t headerBytes = static_cast<std::size_t>(std::min<std::uint64_t>(archive->size_, BsaHeaderSize));
    if (!ReadAt(archive->file_.get(), 0, headerBytes, bytes, reason)) {
        error = "Cannot read " + utf8Path + ": " + reason;
        return nullptr;
    }
    BsaProblem problem;
    const std::optional<std::uint64_t> directorySize = BsaDirectorySize(bytes, archive->size_, problem);
    // The size is checked against the file's, so the bytes read for it are there.
    if (!directorySize) {
        error = ArchiveProblemText(utf8Path, problem);
        return nullptr;
    }
    // Starts at byte 0 again because ReadBsaDirectory expects the header too; the header bytes
    // read before are overwritten.
    if (!ReadAt(archive->file_.get(), 0, static_cast<std::size_t>(*directorySize), bytes, reason)) {
        error = "Cannot read " + utf8Path + ": " + reason;
        return nullptr;
    }
    std::optional<BsaArchive> directory = ReadBsaDirectory(bytes, archive->size_, problem);
    if (!directory) {
        error = ArchiveProblemText(utf8Path, problem);
        return nullptr;
    }
    archive->directory_ = std::move(*directory);
    return archive;
}

std::optional<std::vector<std::uint8_t>> ArchiveFile::Contents(const BsaFile& file, std::string& error) {
    std::vector<std::uint8_t> stored;
    std::string reason;
    // file must come from this archive's own directory: its offset and size were checked against
    // this file's length and no other.
    if (!ReadAt(file_.get(), file.dataOffset, file.storedSize, stored, reason)) {
        error = "Cannot read " + path_ + ": " + reason;
        return std::nullopt;
    }
    BsaProblem problem;
    std::optional<std::vector<std::uint8_t>> contents = BsaFileContents(file, stored, problem);
    if (!contents) error = ArchiveProblemText(path_, problem);
    return contents;
}
