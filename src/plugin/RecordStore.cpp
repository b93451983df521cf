#include "plugin/RecordStore.h"

#include <algorithm>
#include <functional>

namespace {
bool StartsBefore(const std::shared_ptr<const FileContents>& file, const std::uint8_t* bytes) {
    return std::less<const std::uint8_t*>()(file->Data(), bytes);
}
}  // namespace

const SharedText& RecordStore::PathText(const std::string& path) {
    if (lastPath_.str() != path) lastPath_ = SharedText(path);
    return lastPath_;
}

void RecordStore::Keep(std::shared_ptr<const FileContents> contents) {
    const auto at = std::lower_bound(files_.begin(), files_.end(), contents->Data(), StartsBefore);
    kept_.push_back(contents.get());
    files_.insert(at, std::move(contents));
}

const FileContents* RecordStore::FileAt(const std::string& path) const {
    const auto found = std::find_if(kept_.rbegin(), kept_.rend(),
                                    [&](const FileContents* file) { return file->Path() == path; });
    return found != kept_.rend() ? *found : nullptr;
}

const FileContents* RecordStore::SourceOf(const std::uint8_t* bytes) const {
    // The last file that starts at or before bytes, if bytes lie within it.
    const auto after = std::upper_bound(
        files_.begin(), files_.end(), bytes,
        [](const std::uint8_t* b, const auto& file) { return std::less<const std::uint8_t*>()(b, file->Data()); });
    if (after == files_.begin()) return nullptr;
    const FileContents& file = **(after - 1);
    return file.Holds(bytes) ? &file : nullptr;
}
