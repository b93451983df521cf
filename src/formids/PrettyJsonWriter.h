// JSON text written as it is made, laid out as nlohmann-json's dump(2) lays out a document: two
// spaces a level, each member or element on a line of its own, "[]" and "{}" when empty, strings
// escaped as it escapes them (quote, backslash and control characters, the rest as it is). The
// text goes out in blocks, so that a large document is never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PrettyJsonWriter {
public:
    // Takes each block of text in order; after it returns false nothing more is given to it.
    using BlockWriter = std::function<bool(std::string_view)>;
    explicit PrettyJsonWriter(BlockWriter write);

    void BeginObject();
    void BeginArray();
    void End();                      // the innermost object or array
    void Key(std::string_view key);  // in an object, before each member's value
    void String(std::string_view text);  // UTF-8
    void Number(std::uint64_t value);
    void Member(std::string_view key, std::string_view text);  // Key, then String

    // A member's value in an object written whole: UTF-8 text, or a FormID's HexText; in quotes both.
    struct Value {
        static Value Text(std::string_view text) { return {text, 0, false}; }
        static Value Hex(std::uint32_t formId) { return {{}, formId, true}; }
        std::string_view text;
        std::uint32_t formId;
        bool hex;
    };
    // The text around the values of objects that all have the same keys in the same order, as the
    // elements of one array: made once, so that each of a list's many objects costs copies of it and
    // of its values.
    class Shape {
    private:
        friend class PrettyJsonWriter;
        std::string text_;                   // each value's lead-in, then the object's end, then padding
        std::size_t length_ = 0;             // of text_ without its padding
        std::vector<std::size_t> leadEnds_;  // where each lead-in ends in text_
    };
    // The shape of objects of these keys as elements of the array just begun.
    Shape ElementShape(std::span<const std::string_view> keys) const;
    // An element of the array shape was made for: the object of its keys with these values, one a key.
    void Object(const Shape& shape, std::span<const Value> values);

    // Ends the text with a line break and gives out what is held; false when a block was refused.
    bool Finish();

private:
    void BeforeValue();
    void NextLine();
    void Indent(char* out);
    void Escaped(std::string_view text);
    // A member's line, up to its value, in one room that also holds valueRoom bytes: where the
    // value goes.
    char* MemberLine(std::string_view key, std::size_t valueRoom);
    // Where the next count bytes go: after the held text, which is given out first when they would
    // not fit beside it.
    char* Room(std::size_t count);
    void GiveOut();

    BlockWriter write_;
    bool failed_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t held_ = 0;
    struct Level {
        char close;
        bool empty = true;
    };
    std::vector<Level> levels_;
    bool afterKey_ = false;
};
