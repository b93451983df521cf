// Streams a plugin file: the header record, records with an editor ID and filler data, and groups
// whose sizes are written when each closes. Memory stays small whatever the file's size.
#pragma once

#include "MasterGenerator.h"

#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

class PluginWriter {
public:
    explicit PluginWriter(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {
        if (!out_) throw std::runtime_error("cannot write " + path);
    }
    void Record(const char* type, const std::string& editorId, std::size_t dataBytes);
    // "TES4" with "HEDR" (version 1.0, counts not kept), an author, and the master flag.
    void HeaderRecord();
    void OpenGroup(const char* label, std::uint32_t labelValue, std::int32_t groupType);
    void CloseGroup();
    std::uint64_t Written() const { return written_; }
    GeneratedMaster Finish() {
        out_.close();
        if (!out_) throw std::runtime_error("writing the master failed");
        stats_.Bytes = written_;
        return stats_;
    }
    std::mt19937& Random() { return random_; }

private:
    template <typename Fill>
    void Subrecord(const char* tag, std::size_t length, Fill fill) {
        Append(tag, 4);
        data_.push_back(static_cast<std::uint8_t>(length & 0xFF));
        data_.push_back(static_cast<std::uint8_t>(length >> 8));
        fill();
    }
    void Append(const char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) data_.push_back(static_cast<std::uint8_t>(bytes[i]));
    }
    std::uint8_t Filler() { return static_cast<std::uint8_t>(random_() & 0x7F); }
    void Tag(const char* tag) { Raw(tag, 4); }
    void U32(std::uint32_t value) {
        const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF), char(value >> 24)};
        Raw(bytes, 4);
    }
    void Raw(const char* bytes, std::size_t count) {
        out_.write(bytes, static_cast<std::streamsize>(count));
        written_ += count;
    }

    std::ofstream out_;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint64_t> open_;
    std::uint64_t written_ = 0;
    std::uint32_t formId_ = 0x100;
    std::mt19937 random_{1};
    GeneratedMaster stats_;
};
