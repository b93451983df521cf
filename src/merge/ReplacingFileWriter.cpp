#include "merge/ReplacingFileWriter.h"

#include <cstring>
#include <utility>

namespace {
constexpr std::size_t BlockSize = std::size_t{1} << 20;
constexpr const char* TemporarySuffix = ".torvex-part";
}  // namespace

ReplacingFileWriter::ReplacingFileWriter(OutputFiles& files, std::string target)
    : files_(files), target_(std::move(target)), temporary_(target_ + TemporarySuffix) {}

ReplacingFileWriter::~ReplacingFileWriter() { Abandon(); }

bool ReplacingFileWriter::Open() {
    file_ = files_.Create(temporary_, error_);
    failed_ = file_ == nullptr;
    if (!failed_ && !buffer_) buffer_ = std::make_unique<std::uint8_t[]>(BlockSize);
    return !failed_;
}

bool ReplacingFileWriter::Write(const std::uint8_t* bytes, std::size_t count) {
    if (failed_ || file_ == nullptr) return false;
    if (buffered_ + count > BlockSize && !Flush()) return false;
    if (count >= BlockSize) {
        failed_ = !files_.Write(file_, bytes, count, error_);
        return !failed_;
    }
    std::memcpy(buffer_.get() + buffered_, bytes, count);
    buffered_ += count;
    return true;
}

bool ReplacingFileWriter::Flush() {
    if (buffered_ == 0) return true;
    failed_ = !files_.Write(file_, buffer_.get(), buffered_, error_);
    buffered_ = 0;
    return !failed_;
}

bool ReplacingFileWriter::Commit() {
    if (failed_ || file_ == nullptr || !Flush()) return false;
    std::FILE* file = std::exchange(file_, nullptr);
    failed_ = !files_.Close(file, error_) || !files_.Replace(temporary_, target_, error_);
    if (failed_) files_.Remove(temporary_);
    return !failed_;
}

void ReplacingFileWriter::Abandon() {
    if (file_ == nullptr) return;
    std::string ignored;
    files_.Close(std::exchange(file_, nullptr), ignored);
    files_.Remove(temporary_);
}
