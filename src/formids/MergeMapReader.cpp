// The merge map's reader: the parser's events go straight into the map, so that a large map's text
// is never held as a document beside it. Faults are kept per key, and the one named is the first
// in the fixed order the keys are checked in, whatever order the text gives them; a key given
// twice counts as its last value; a text that is not JSON is named before any of them.
#include "formids/MergeMapJson.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace {

// The objects the map is made of.
enum class Kind { Map, Source, Changed, Unchanged, Dropped, VoiceFile };
constexpr std::size_t KindCount = 6;
constexpr std::size_t MostFields = 6;

// What a value must be beyond its type.
enum class Check { None, Format, Version, Order, Status };

// A key the reader checks, in the order it checks them, and where its value goes: text, a FormID
// (text of 8 hexadecimal digits), a whole number, a list of text, or a list of objects of a kind.
struct Field {
    std::string_view key;
    std::variant<std::string*, std::uint32_t*, std::uint64_t*, std::vector<std::string>*, Kind> into;
    Check check = Check::None;
    bool optional = false;
};

constexpr std::array<std::string_view, 5> TypeNames{"a string", "a string", "a whole number", "a list", "a list"};

std::string Quoted(std::string_view key) {
    std::string text = "\"";
    text += key;
    text += '"';
    return text;
}

bool ReadFormId(std::string_view text, std::uint32_t& out) {
    if (text.size() != 8) return false;
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) return false;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    out = value;
    return true;
}

// Sets value to the one whose name is text; false when none is.
template <class Value, std::size_t Count>
bool Named(const std::array<std::pair<Value, std::string_view>, Count>& names, std::string_view text, Value& value) {
    for (const auto& [named, name] : names) {
        if (name != text) continue;
        value = named;
        return true;
    }
    return false;
}

// Takes nlohmann-json's parse events (its SAX interface) for one text.
class MapReading {
public:
    MapReading() {
        fields_[Index(Kind::Map)] = {
            {"format", &format_, Check::Format}, {"version", &version_, Check::Version}, {"output", &map_.output},
            {"masters", &map_.masters},          {"order", &order_, Check::Order},       {"sources", Kind::Source}};
        fields_[Index(Kind::Source)] = {{"name", &source_.name},    {"masters", &source_.masters},
                                        {"changed", Kind::Changed}, {"unchanged", Kind::Unchanged},
                                        {"dropped", Kind::Dropped}, {"voiceFiles", Kind::VoiceFile, Check::None, true}};
        fields_[Index(Kind::Changed)] = {{"type", &changed_.type}, {"from", &changed_.from}, {"to", &changed_.to}};
        fields_[Index(Kind::Unchanged)] = {{"type", &unchanged_.type}, {"formId", &unchanged_.formId}};
        fields_[Index(Kind::Dropped)] = {
            {"type", &dropped_.type}, {"formId", &dropped_.formId}, {"kept", &dropped_.kept}};
        fields_[Index(Kind::VoiceFile)] = {
            {"from", &voiceFile_.from}, {"to", &voiceFile_.to}, {"status", &status_, Check::Status}};
    }

    std::optional<MergeMap> Result(std::string& error) {
        error = notJson_ ? "not a merge map: the text is not JSON" : fault_;
        if (!error.empty()) return std::nullopt;
        return std::move(map_);
    }

    // The parse events.
    bool null() { return Other(Next()); }
    bool boolean(bool) { return Other(Next()); }
    bool number_integer(std::int64_t) { return Other(Next()); }
    bool number_float(double, const std::string&) { return Other(Next()); }
    bool binary(nlohmann::json::binary_t&) { return Other(Next()); }
    bool number_unsigned(std::uint64_t value) {
        const Goes goes = Next();
        if (goes != Goes::Member) return Other(goes);
        if (auto* into = std::get_if<std::uint64_t*>(&member_.field->into)) {
            **into = value;
            return Checked();
        }
        return Fault(NotA(*member_.field));
    }
    bool string(std::string& text) {
        const Goes goes = Next();
        if (goes == Goes::Name) {
            names_->push_back(std::move(text));
            return true;
        }
        if (goes != Goes::Member) return Other(goes);
        if (auto* into = std::get_if<std::string*>(&member_.field->into)) {
            **into = std::move(text);
            return Checked();
        }
        if (auto* into = std::get_if<std::uint32_t*>(&member_.field->into)) {
            if (ReadFormId(text, **into)) return true;
            return Fault(Quoted(member_.field->key) + " is not a FormID of 8 hexadecimal digits");
        }
        return Fault(NotA(*member_.field));
    }
    bool start_object(std::size_t) {
        const Goes goes = Next();
        if (goes == Goes::Root) return Open(Kind::Map);
        if (goes == Goes::Entry) return Open(std::get<Kind>(ListField().into));
        Other(goes);
        return Skip();
    }
    bool start_array(std::size_t) {
        const Goes goes = Next();
        if (goes != Goes::Member) {
            Other(goes);
            return Skip();
        }
        if (auto* names = std::get_if<std::vector<std::string>*>(&member_.field->into)) {
            (*names)->clear();
            names_ = *names;
        } else if (auto* kind = std::get_if<Kind>(&member_.field->into)) {
            Clear(*kind);
        } else {
            Fault(NotA(*member_.field));
            return Skip();
        }
        const Frame& object = frames_.back();
        frames_.push(Frame::Is::List, object.kind, object.field);
        return true;
    }
    bool key(std::string& name) {
        if (skip_ > 0) return true;
        Frame& object = frames_.back();
        const std::vector<Field>& fields = fields_[Index(object.kind)];
        object.field = -1;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].key != name) continue;
            object.field = static_cast<int>(i);
            object.present[i] = true;
            object.faults[i].clear();
        }
        return true;
    }
    bool end_object() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        Frame& object = frames_.back();
        const std::vector<Field>& fields = fields_[Index(object.kind)];
        std::string fault;
        for (std::size_t i = 0; i < fields.size() && fault.empty(); ++i) {
            if (!object.present[i]) {
                if (!fields[i].optional) fault = Placed(frames_.size() - 1, Quoted(fields[i].key) + " is missing");
            } else {
                fault = std::move(object.faults[i]);
            }
        }
        const Kind kind = object.kind;
        frames_.pop_back();
        if (frames_.empty())
            fault_ = std::move(fault);
        else if (fault.empty())
            Keep(kind);
        else
            ListFault(std::move(fault));
        return true;
    }
    bool end_array() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        notJson_ = true;
        return false;
    }

private:
    // An object being read, or a list of one of its keys.
    struct Frame {
        enum class Is { Object, List } is;
        Kind kind;             // the object's; a list's: that of the object whose key it is
        int field = -1;        // an object's key read last (-1: one it does not check); a list's key
        std::size_t next = 0;  // a list's: the position of its next item
        std::array<bool, MostFields> present{};
        std::array<std::string, MostFields> faults{};  // an object's, by key
    };
    // The frames of the values being read, each kept for the next value at its depth once that is
    // read, so that reading an entry allocates nothing.
    class Frames {
    public:
        void push(Frame::Is is, Kind kind, int field) {
            if (size_ == slots_.size()) slots_.emplace_back();
            Frame& frame = slots_[size_++];
            frame.is = is;
            frame.kind = kind;
            frame.field = field;
            frame.next = 0;
            frame.present = {};
            for (std::string& fault : frame.faults) fault.clear();
        }
        void pop_back() { --size_; }
        Frame& back() { return slots_[size_ - 1]; }
        Frame& operator[](std::size_t i) { return slots_[i]; }
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }

    private:
        std::vector<Frame> slots_;
        std::size_t size_ = 0;
    };
    // Where the value that starts now goes.
    enum class Goes { Nowhere, Root, Member, Name, Entry };
    // The key of the object on top whose value starts now.
    struct Member {
        const Field* field;
        std::size_t index;
    };

    static std::size_t Index(Kind kind) { return static_cast<std::size_t>(kind); }

    Goes Next() {
        if (skip_ > 0) return Goes::Nowhere;
        if (frames_.empty()) return Goes::Root;
        Frame& top = frames_.back();
        if (top.is == Frame::Is::Object) {
            if (top.field < 0) return Goes::Nowhere;
            const auto index = static_cast<std::size_t>(top.field);
            member_ = {&fields_[Index(top.kind)][index], index};
            return Goes::Member;
        }
        // A list that has a fault is not read further: only its first fault is named.
        if (!ListOwner().faults[static_cast<std::size_t>(top.field)].empty()) return Goes::Nowhere;
        ++top.next;
        return std::holds_alternative<Kind>(ListField().into) ? Goes::Entry : Goes::Name;
    }
    // A value of a type its place does not take (or one read past, or a value skipped into).
    bool Other(Goes goes) {
        switch (goes) {
            case Goes::Root:
                fault_ = "not a merge map: the JSON is not an object";
                break;
            case Goes::Member:
                Fault(NotA(*member_.field));
                break;
            case Goes::Name:
                ListFault(Placed(
                    frames_.size() - 1,
                    Quoted(ListField().key) + "[" + std::to_string(frames_.back().next - 1) + "] is not a string"));
                break;
            case Goes::Entry:
                ListFault(Placed(frames_.size(), "is not an object"));
                break;
            case Goes::Nowhere:
                break;
        }
        return true;
    }
    bool Skip() {
        ++skip_;
        return true;
    }
    bool Open(Kind kind) {
        Begin(kind);
        frames_.push(Frame::Is::Object, kind, -1);
        return true;
    }

    // The list on top: the object whose key it is, and that key.
    Frame& ListOwner() { return frames_[frames_.size() - 2]; }
    const Field& ListField() {
        return fields_[Index(frames_.back().kind)][static_cast<std::size_t>(frames_.back().field)];
    }
    void ListFault(std::string fault) {
        std::string& kept = ListOwner().faults[static_cast<std::size_t>(frames_.back().field)];
        if (kept.empty()) kept = std::move(fault);
    }
    // A fault of the value of the key on top.
    bool Fault(std::string what) {
        frames_.back().faults[member_.index] = Placed(frames_.size() - 1, std::move(what));
        return true;
    }
    static std::string NotA(const Field& field) {
        return Quoted(field.key) + " is not " + std::string(TypeNames[field.into.index()]);
    }

    // what, after the place the first depth frames lead to (each list on the way, with the
    // position in it), as "sources[0].changed[3]: what".
    std::string Placed(std::size_t depth, std::string what) {
        std::string place;
        for (std::size_t i = 1; i < depth; ++i) {
            if (frames_[i].is != Frame::Is::List) continue;
            if (!place.empty()) place += '.';
            place += fields_[Index(frames_[i].kind)][static_cast<std::size_t>(frames_[i].field)].key;
            place += '[';
            place += std::to_string(frames_[i].next - 1);
            place += ']';
        }
        return place.empty() ? what : place + ": " + what;
    }

    bool Checked() {
        switch (member_.field->check) {
            case Check::None:
                return true;
            case Check::Format:
                if (format_ == MergeMapFormat) return true;
                return Fault("not a merge map: its \"format\" is \"" + format_ + "\", not \"" +
                             std::string(MergeMapFormat) + "\"");
            case Check::Version:
                if (version_ == MergeMapVersion) return true;
                return Fault("a merge map of version " + std::to_string(version_) +
                             ", which this program does not read (it reads version " + std::to_string(MergeMapVersion) +
                             ")");
            case Check::Order:
                if (Named(MergeOrderNames, order_, map_.order)) return true;
                return Fault("\"order\" is \"" + order_ + "\", not \"game\", \"opening\" or \"load-order\"");
            case Check::Status:
                if (Named(VoiceFileStatusNames, status_, voiceFile_.status)) return true;
                return Fault("\"status\" is \"" + status_ + "\", not \"copied\", \"same\" or \"differs\"");
        }
        return true;
    }

    // Calls use(list, entry) with the list that objects of the kind go into and the one being read.
    template <class Use>
    void WithList(Kind kind, Use use) {
        switch (kind) {
            case Kind::Map:
                break;
            case Kind::Source:
                use(map_.sources, source_);
                break;
            case Kind::Changed:
                use(source_.changed, changed_);
                break;
            case Kind::Unchanged:
                use(source_.unchanged, unchanged_);
                break;
            case Kind::Dropped:
                use(source_.dropped, dropped_);
                break;
            case Kind::VoiceFile:
                use(source_.voiceFiles, voiceFile_);
                break;
        }
    }
    // An object of the kind starts, is read whole without a fault, or its list starts again.
    void Begin(Kind kind) {
        WithList(kind, [](auto&, auto& entry) { entry = {}; });
    }
    void Keep(Kind kind) {
        WithList(kind, [](auto& list, auto& entry) { list.push_back(std::move(entry)); });
    }
    void Clear(Kind kind) {
        WithList(kind, [](auto& list, auto&) { list.clear(); });
    }

    MergeMap map_;
    std::string format_, order_, status_;
    std::uint64_t version_ = 0;
    MergeMap::Source source_;
    MergeMap::Changed changed_;
    MergeMap::Unchanged unchanged_;
    MergeMap::Dropped dropped_;
    MergeMap::VoiceFile voiceFile_;
    std::array<std::vector<Field>, KindCount> fields_;

    Frames frames_;
    Member member_{};
    std::vector<std::string>* names_ = nullptr;
    std::size_t skip_ = 0;  // how deep in a value that is read past
    bool notJson_ = false;
    std::string fault_;
};

}  // namespace

std::optional<MergeMap> ParseMergeMap(std::string_view text, std::string& error) {
    MapReading reading;
    nlohmann::json::sax_parse(text.begin(), text.end(), &reading);
    return reading.Result(error);
}
