#include "formids/PrettyJsonWriter.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace {
constexpr std::size_t BlockSize = std::size_t{1} << 16;
constexpr std::size_t EscapedLength = 6;  // the longest a character becomes: \u001f
}  // namespace

PrettyJsonWriter::PrettyJsonWriter(BlockWriter write)
    : write_(std::move(write)), buffer_(std::make_unique<char[]>(BlockSize)), capacity_(BlockSize) {}

void PrettyJsonWriter::GiveOut() {
    failed_ = failed_ || !write_(std::string_view(buffer_.get(), held_));
    held_ = 0;
}

char* PrettyJsonWriter::Room(std::size_t count) {
    if (held_ + count > capacity_) {
        GiveOut();
        if (count > capacity_) {  // a string longer than a block
            buffer_ = std::make_unique<char[]>(count);
            capacity_ = count;
        }
    }
    return buffer_.get() + held_;
}

void PrettyJsonWriter::Indent(char* out) {
    const std::size_t spaces = 2 * levels_.size();
    *out++ = '\n';
    std::memset(out, ' ', spaces);
    held_ = static_cast<std::size_t>(out + spaces - buffer_.get());
}

void PrettyJsonWriter::NextLine() {
    char* out = Room(2 + 2 * levels_.size());
    Level& level = levels_.back();
    if (!level.empty) *out++ = ',';
    level.empty = false;
    Indent(out);
}

void PrettyJsonWriter::BeforeValue() {
    if (afterKey_)
        afterKey_ = false;
    else if (!levels_.empty())
        NextLine();
}

void PrettyJsonWriter::BeginObject() {
    BeforeValue();
    *Room(1) = '{';
    ++held_;
    levels_.push_back({'}'});
}

void PrettyJsonWriter::BeginArray() {
    BeforeValue();
    *Room(1) = '[';
    ++held_;
    levels_.push_back({']'});
}

void PrettyJsonWriter::End() {
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.empty) Indent(Room(2 + 2 * levels_.size()));
    *Room(1) = level.close;
    ++held_;
}

void PrettyJsonWriter::Key(std::string_view key) {
    NextLine();
    Escaped(key);
    std::memcpy(Room(2), ": ", 2);
    held_ += 2;
    afterKey_ = true;
}

void PrettyJsonWriter::String(std::string_view text) {
    BeforeValue();
    Escaped(text);
}

void PrettyJsonWriter::Member(std::string_view key, std::string_view text) {
    Key(key);
    String(text);
}

void PrettyJsonWriter::Number(std::uint64_t value) {
    BeforeValue();
    char* out = Room(20);
    held_ = static_cast<std::size_t>(std::to_chars(out, out + 20, value).ptr - buffer_.get());
}

void PrettyJsonWriter::Escaped(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    char* out = Room(2 + EscapedLength * text.size());
    *out++ = '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && c != '"' && c != '\\') {
            *out++ = c;
            continue;
        }
        *out++ = '\\';
        switch (c) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '\b': *out++ = 'b'; break;
            case '\f': *out++ = 'f'; break;
            case '\n': *out++ = 'n'; break;
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            default:
                std::memcpy(out, "u00", 3);
                out[3] = Hex[byte >> 4];
                out[4] = Hex[byte & 0xF];
                out += 5;
        }
    }
    *out++ = '"';
    held_ = static_cast<std::size_t>(out - buffer_.get());
}

bool PrettyJsonWriter::Finish() {
    *Room(1) = '\n';
    ++held_;
    GiveOut();
    return !failed_;
}
