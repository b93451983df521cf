#include "formids/PrettyJsonWriter.h"

#include "formids/MessageText.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

namespace {
constexpr std::size_t BlockSize = std::size_t{1} << 16;
constexpr std::size_t EscapedLength = 6;  // the longest a character becomes: \u001f

// The bytes a string holds as they are: all but the quote, the backslash and the control characters.
constexpr auto PlainBytes = [] {
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < plain.size(); ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

char* LineStart(char* out, std::size_t spaces) {
    *out++ = '\n';
    std::memset(out, ' ', spaces);
    return out + spaces;
}

// text in quotes from out on, which has room for it at its longest; the end of what was written.
// Its plain beginning (most often all of it, and short) is copied as it is looked at.
char* WriteEscaped(char* out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    *out++ = '"';
    std::size_t plain = 0;
    for (; plain < text.size() && PlainBytes[static_cast<unsigned char>(text[plain])]; ++plain) *out++ = text[plain];
    for (const char c : text.substr(plain)) {
        const auto byte = static_cast<unsigned char>(c);
        if (PlainBytes[byte]) {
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
    return out;
}

std::size_t EscapedRoom(std::string_view text) { return 2 + EscapedLength * text.size(); }

// The pieces of an object's shape are short: copied in whole chunks of a size known to the
// compiler, not by a call that asks for their size. out has room for count bytes and a chunk more,
// and from can be read as far.
constexpr std::size_t CopyChunk = 16;
char* CopyInChunks(char* out, const char* from, std::size_t count) {
    for (std::size_t at = 0; at < count; at += CopyChunk) std::memcpy(out + at, from + at, CopyChunk);
    return out + count;
}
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
    held_ = static_cast<std::size_t>(LineStart(out, 2 * levels_.size()) - buffer_.get());
}

void PrettyJsonWriter::NextLine() {
    char* out = Room(2 + 2 * levels_.size());
    Level& level = levels_.back();
    if (!level.empty) *out++ = ',';
    level.empty = false;
    Indent(out);
}

char* PrettyJsonWriter::MemberLine(std::string_view key, std::size_t valueRoom) {
    char* out = Room(2 + 2 * levels_.size() + EscapedRoom(key) + 2 + valueRoom);
    Level& level = levels_.back();
    if (!level.empty) *out++ = ',';
    level.empty = false;
    out = WriteEscaped(LineStart(out, 2 * levels_.size()), key);
    std::memcpy(out, ": ", 2);
    return out + 2;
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
    held_ = static_cast<std::size_t>(MemberLine(key, 0) - buffer_.get());
    afterKey_ = true;
}

void PrettyJsonWriter::String(std::string_view text) {
    BeforeValue();
    Escaped(text);
}

void PrettyJsonWriter::Member(std::string_view key, std::string_view text) {
    char* out = WriteEscaped(MemberLine(key, EscapedRoom(text)), text);
    held_ = static_cast<std::size_t>(out - buffer_.get());
}

PrettyJsonWriter::Shape PrettyJsonWriter::ElementShape(std::span<const std::string_view> keys) const {
    const std::size_t depth = levels_.size();
    Shape shape;
    shape.text_ = '\n' + std::string(2 * depth, ' ') + '{';
    for (const std::string_view key : keys) {
        if (!shape.leadEnds_.empty()) shape.text_ += ',';
        shape.text_ += '\n' + std::string(2 * depth + 2, ' ');
        std::string escaped(EscapedRoom(key), '\0');
        escaped.resize(static_cast<std::size_t>(WriteEscaped(escaped.data(), key) - escaped.data()));
        shape.text_ += escaped + ": ";
        shape.leadEnds_.push_back(shape.text_.size());
    }
    if (!keys.empty()) shape.text_ += '\n' + std::string(2 * depth, ' ');
    shape.text_ += '}';
    shape.length_ = shape.text_.size();
    shape.text_.append(CopyChunk, ' ');  // what the last piece's copy reads past its end
    return shape;
}

void PrettyJsonWriter::Object(const Shape& shape, std::span<const Value> values) {
    std::size_t room = 1 + shape.length_ + CopyChunk;
    for (const Value& value : values) room += value.hex ? 2 + HexTextLength : EscapedRoom(value.text);
    char* out = Room(room);
    Level& level = levels_.back();
    if (!level.empty) *out++ = ',';
    level.empty = false;
    const char* text = shape.text_.data();
    std::size_t from = 0;
    for (std::size_t v = 0; v < values.size(); ++v) {
        const std::size_t to = shape.leadEnds_[v];
        out = CopyInChunks(out, text + from, to - from);
        from = to;
        if (values[v].hex) {
            *out++ = '"';
            out = WriteHexText(out, values[v].formId);
            *out++ = '"';
        } else {
            out = WriteEscaped(out, values[v].text);
        }
    }
    held_ = static_cast<std::size_t>(CopyInChunks(out, text + from, shape.length_ - from) - buffer_.get());
}

void PrettyJsonWriter::Number(std::uint64_t value) {
    BeforeValue();
    char* out = Room(20);
    held_ = static_cast<std::size_t>(std::to_chars(out, out + 20, value).ptr - buffer_.get());
}

void PrettyJsonWriter::Escaped(std::string_view text) {
    held_ = static_cast<std::size_t>(WriteEscaped(Room(EscapedRoom(text)), text) - buffer_.get());
}

bool PrettyJsonWriter::Finish() {
    *Room(1) = '\n';
    ++held_;
    GiveOut();
    return !failed_;
}
