// The bytes of one plugin file as "Open File" reads them: the whole file held in memory (mapped or
// read once, see FileContents), and in a large file the tags that the group scans stop at found
// ahead (TagPositions), so that the loader walk jumps from one to the next instead of reading
// every word between.
#pragma once

#include "base/Expected.h"
#include "format/ByteSpan.h"
#include "format/WordScan.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "plugin/TagPositions.h"

#include <cstdint>
#include <memory>
#include <string>

class PluginBytes : public WordFinder {
public:
    // Opens path (UTF-8) and holds its bytes; the system's reason when it cannot.
    Expected<void, FileError> Open(const std::string& path);

    ByteSpan Bytes() const { return contents_ != nullptr ? ByteSpan(contents_->Data(), contents_->Size()) : ByteSpan(); }
    // The file's bytes, for whoever points into them to keep.
    const std::shared_ptr<const FileContents>& Contents() const { return contents_; }

    // docs/behaviour.md: Tags found ahead.
    std::int64_t NextWordExcept(ByteSpan bytes, std::int64_t from, std::int64_t limit, std::uint32_t first,
                                std::uint32_t second) override;

private:
    std::shared_ptr<const FileContents> contents_;
    std::unique_ptr<TagPositions> tags_;  // for a large file; it reads contents_
};
