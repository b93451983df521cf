// A text that many objects hold alike, kept once and shared: the path of the file a load's record
// objects came from, which each of hundreds of thousands of objects would otherwise copy. It reads
// as the std::string it holds.
#pragma once

#include <memory>
#include <string>

class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}

    const std::string& str() const { return text_ != nullptr ? *text_ : Empty(); }
    operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor): reads as its text

    friend bool operator==(const SharedText& text, const std::string& other) { return text.str() == other; }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};
