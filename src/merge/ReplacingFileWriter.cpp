#include "merge/ReplacingFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

namespace {
constexpr std::size_t BlockSize = std::size_t{1} << 20;
constexpr const char* TemporarySuffix = ".torvex-part";
constexpr int NamesTried = 100;

// docs/behaviour.md: Exclusive temporary file.
// TARGET.XXXXXXXX.torvex-part, with eight random hexadecimal digits: unknown in advance, so that
// nothing can be waiting under that name, and unlike the name of any other writer's file.
std::string TemporaryNameFor(const std::string& target) {
    thread_local std::mt19937 random{std::random_device{}()};
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
    return target + "." + digits + TemporarySuffix;
}
}  // namespace

ReplacingFileWriter::ReplacingFileWriter(OutputFiles& files, std::string target)
    : files_(files), target_(std::move(target)) {}

ReplacingFileWriter::~ReplacingFileWriter() { Abandon(); }

bool ReplacingFileWriter::Open() {
    for (int attempt = 0; attempt < NamesTried; ++attempt) {
        const std::string name = TemporaryNameFor(target_);
        const Expected<std::FILE*, FileError> created = files_.CreateNew(name);
        if (!created && !NameTaken(created.Error())) return Fail(name, created.Error());
        if (!created) continue;
        file_ = *created;
        temporary_ = name;
        holdsTemporary_ = true;
        if (!buffer_) buffer_ = std::make_unique<std::uint8_t[]>(BlockSize);
        return true;
    }
    return Fail(target_ + ".*" + TemporarySuffix, SystemError(EEXIST));  // every name tried was taken
}

bool ReplacingFileWriter::Fail(const std::string& path, const FileError& error) {
    failed_ = true;
    failure_ = {path, error};
    return false;
}

bool ReplacingFileWriter::Write(std::string_view text) {
    return Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool ReplacingFileWriter::Done(const Expected<void, FileError>& step, const std::string& path) {
    return step || Fail(path, step.Error());
}

bool ReplacingFileWriter::Write(const std::uint8_t* bytes, std::size_t count) {
    if (failed_ || file_ == nullptr) return false;
    if (buffered_ + count > BlockSize && !Flush()) return false;
    if (count >= BlockSize) return Done(files_.Write(file_, bytes, count), temporary_);
    std::memcpy(buffer_.get() + buffered_, bytes, count);
    buffered_ += count;
    return true;
}

bool ReplacingFileWriter::Flush() {
    if (buffered_ == 0) return true;
    const std::size_t count = std::exchange(buffered_, 0);
    return Done(files_.Write(file_, buffer_.get(), count), temporary_);
}

bool ReplacingFileWriter::Complete() {
    if (completed_) return !failed_;
    if (failed_ || file_ == nullptr || !Flush()) return false;
    completed_ = true;
    return Done(files_.Close(std::exchange(file_, nullptr)), temporary_);
}

bool ReplacingFileWriter::Commit() {
    if (committed_) return true;
    committed_ = Complete() && Done(files_.Replace(temporary_, target_), target_);
    if (committed_) holdsTemporary_ = false;
    else Abandon();
    return committed_;
}

void ReplacingFileWriter::Abandon() {
    if (file_ != nullptr) (void)files_.Close(std::exchange(file_, nullptr));
    if (std::exchange(holdsTemporary_, false)) files_.Remove(temporary_);
}
