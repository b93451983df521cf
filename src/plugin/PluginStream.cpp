#include "plugin/PluginStream.h"

#include "format/WordScan.h"
#include "platform/Processors.h"

#include <algorithm>

Expected<void, FileError> PluginStream::Open(const std::string& path) {
    Close();
    Expected<std::shared_ptr<const FileContents>, FileError> opened = FileContents::Open(path);
    if (!opened) return Unexpected(opened.Error());
    contents_ = *std::move(opened);
    data_ = contents_->Data();
    size_ = static_cast<std::int64_t>(contents_->Size());
    if (contents_->Size() >= TagPositions::SmallestFile) {
        // The walk's own thread is one of the processors; past eight, memory is the bound.
        const unsigned workers = std::min(UsableProcessors(), 8u) - 1;
        tags_ = std::make_unique<TagPositions>(data_, contents_->Size(), workers);
    }
    return {};
}

void PluginStream::Close() {
    tags_.reset();
    contents_.reset();
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
}

const std::uint8_t* PluginStream::BytesAt(std::int64_t position, std::size_t count) const {
    if (position < 0 || position > size_ || count > static_cast<std::size_t>(size_ - position)) return nullptr;
    return data_ + position;
}

void PluginStream::SkipWordsExcept(std::uint32_t first, std::uint32_t second, std::int64_t limit) {
    // docs/behaviour.md: Tags found ahead.
    if (tags_ != nullptr && TagPositions::Finds(first) && TagPositions::Finds(second)) {
        position_ = tags_->NextWord(position_, limit, first, second);
        return;
    }
    position_ = ScanWordsExcept(ByteSpan(data_, static_cast<std::size_t>(size_)), position_, limit, first, second);
}
