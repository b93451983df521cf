#include "plugin/PluginBytes.h"

#include "platform/Processors.h"

#include <algorithm>

Expected<void, FileError> PluginBytes::Open(const std::string& path) {
    tags_.reset();
    contents_.reset();
    Expected<std::shared_ptr<const FileContents>, FileError> opened = FileContents::Open(path);
    if (!opened) return Unexpected(opened.Error());
    contents_ = *std::move(opened);
    if (contents_->Size() >= TagPositions::SmallestFile) {
        // The walk's own thread is one of the processors; past eight, memory is the bound.
        const unsigned workers = std::min(UsableProcessors(), 8u) - 1;
        tags_ = std::make_unique<TagPositions>(contents_->Data(), contents_->Size(), workers);
    }
    return {};
}

std::int64_t PluginBytes::NextWordExcept(ByteSpan bytes, std::int64_t from, std::int64_t limit, std::uint32_t first,
                                         std::uint32_t second) {
    if (tags_ != nullptr && bytes.data() == contents_->Data() && TagPositions::Finds(first) &&
        TagPositions::Finds(second))
        return tags_->NextWord(from, limit, first, second);
    return ScanWordsExcept(bytes, from, limit, first, second);
}
