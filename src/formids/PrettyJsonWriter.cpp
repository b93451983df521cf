#include "formids/PrettyJsonWriter.h"

#include <charconv>
#include <utility>

namespace {
constexpr std::size_t BlockSize = std::size_t{1} << 16;

bool NeedsEscape(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\'; }
}  // namespace

PrettyJsonWriter::PrettyJsonWriter(BlockWriter write) : write_(std::move(write)) { buffer_.reserve(BlockSize * 2); }

void PrettyJsonWriter::NextLine() {
    Level& level = levels_.back();
    buffer_ += level.empty ? "\n" : ",\n";
    level.empty = false;
    buffer_.append(2 * levels_.size(), ' ');
}

void PrettyJsonWriter::BeforeValue() {
    if (afterKey_)
        afterKey_ = false;
    else if (!levels_.empty())
        NextLine();
}

void PrettyJsonWriter::BeginObject() {
    BeforeValue();
    buffer_ += '{';
    levels_.push_back({'}'});
}

void PrettyJsonWriter::BeginArray() {
    BeforeValue();
    buffer_ += '[';
    levels_.push_back({']'});
}

void PrettyJsonWriter::End() {
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.empty) {
        buffer_ += '\n';
        buffer_.append(2 * levels_.size(), ' ');
    }
    buffer_ += level.close;
    GiveOutWhenFull();
}

void PrettyJsonWriter::Key(std::string_view key) {
    NextLine();
    Escaped(key);
    buffer_ += ": ";
    afterKey_ = true;
}

void PrettyJsonWriter::String(std::string_view text) {
    BeforeValue();
    Escaped(text);
    GiveOutWhenFull();
}

void PrettyJsonWriter::Member(std::string_view key, std::string_view text) {
    Key(key);
    String(text);
}

void PrettyJsonWriter::Number(std::uint64_t value) {
    BeforeValue();
    char digits[20];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    buffer_.append(digits, end.ptr);
}

void PrettyJsonWriter::Escaped(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    buffer_ += '"';
    std::size_t plain = 0;  // start of the run of characters written as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!NeedsEscape(c)) continue;
        buffer_.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': buffer_ += "\\\""; break;
            case '\\': buffer_ += "\\\\"; break;
            case '\b': buffer_ += "\\b"; break;
            case '\f': buffer_ += "\\f"; break;
            case '\n': buffer_ += "\\n"; break;
            case '\r': buffer_ += "\\r"; break;
            case '\t': buffer_ += "\\t"; break;
            default:
                buffer_ += "\\u00";
                buffer_ += Hex[static_cast<unsigned char>(c) >> 4];
                buffer_ += Hex[static_cast<unsigned char>(c) & 0xF];
        }
    }
    buffer_.append(text, plain);
    buffer_ += '"';
}

void PrettyJsonWriter::GiveOutWhenFull() {
    if (buffer_.size() < BlockSize) return;
    failed_ = failed_ || !write_(buffer_);
    buffer_.clear();
}

bool PrettyJsonWriter::Finish() {
    buffer_ += '\n';
    failed_ = failed_ || !write_(buffer_);
    buffer_.clear();
    return !failed_;
}
