// The merge map's reader as it once was: the whole text parsed into nlohmann-json's document
// first, then each key looked up in it in the order they are checked in. The streaming reader
// must read every text as this one does.
#include "MergeMapDocumentReader.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Reads the members of one object, naming the place of whatever is wrong in error; after the first
// fault every read fails.
class Reader {
public:
    explicit Reader(std::string& error) : error_(error) {}

    bool Fail(const std::string& place, const std::string& what) {
        if (error_.empty()) error_ = (place.empty() ? "" : place + ": ") + what;
        return false;
    }
    const Json* Member(const Json& object, const std::string& place, const char* key, Json::value_t type,
                       const char* kind) {
        const auto found = object.find(key);
        if (found == object.end()) {
            Fail(place, std::string("\"") + key + "\" is missing");
            return nullptr;
        }
        if (found->type() != type) {
            Fail(place, std::string("\"") + key + "\" is not " + kind);
            return nullptr;
        }
        return &*found;
    }
    bool Text(const Json& object, const std::string& place, const char* key, std::string& out) {
        const Json* value = Member(object, place, key, Json::value_t::string, "a string");
        if (value != nullptr) out = value->get<std::string>();
        return value != nullptr;
    }
    bool FormId(const Json& object, const std::string& place, const char* key, std::uint32_t& out) {
        std::string text;
        if (!Text(object, place, key, text)) return false;
        std::uint32_t value = 0;
        bool hex = text.size() == 8;
        for (std::size_t i = 0; hex && i < text.size(); ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            hex = digit >= 0;
            value = (value << 4) | static_cast<std::uint32_t>(digit & 0xF);
        }
        if (!hex) return Fail(place, std::string("\"") + key + "\" is not a FormID of 8 hexadecimal digits");
        out = value;
        return true;
    }
    bool Names(const Json& object, const std::string& place, const char* key, std::vector<std::string>& out) {
        const Json* list = Member(object, place, key, Json::value_t::array, "a list");
        if (list == nullptr) return false;
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (!(*list)[i].is_string())
                return Fail(place, std::string("\"") + key + "\"[" + std::to_string(i) + "] is not a string");
            out.push_back((*list)[i].get<std::string>());
        }
        return true;
    }
    // Calls read(entry, entryPlace) for every object of the list under key.
    template <class Read>
    bool Objects(const Json& object, const std::string& place, const char* key, Read read) {
        const Json* list = Member(object, place, key, Json::value_t::array, "a list");
        if (list == nullptr) return false;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string entryPlace = (place.empty() ? "" : place + ".") + key + "[" + std::to_string(i) + "]";
            if (!(*list)[i].is_object()) return Fail(entryPlace, "is not an object");
            if (!read((*list)[i], entryPlace)) return false;
        }
        return true;
    }

private:
    std::string& error_;
};

bool ReadSource(Reader& in, const Json& entry, const std::string& place, MergeMap::Source& source) {
    return in.Text(entry, place, "name", source.name) && in.Names(entry, place, "masters", source.masters) &&
           in.Objects(entry, place, "changed",
                      [&](const Json& e, const std::string& p) {
                          MergeMap::Changed& c = source.changed.emplace_back();
                          return in.Text(e, p, "type", c.type) && in.FormId(e, p, "from", c.from) &&
                                 in.FormId(e, p, "to", c.to);
                      }) &&
           in.Objects(entry, place, "unchanged",
                      [&](const Json& e, const std::string& p) {
                          MergeMap::Unchanged& u = source.unchanged.emplace_back();
                          return in.Text(e, p, "type", u.type) && in.FormId(e, p, "formId", u.formId);
                      }) &&
           in.Objects(entry, place, "dropped",
                      [&](const Json& e, const std::string& p) {
                          MergeMap::Dropped& d = source.dropped.emplace_back();
                          return in.Text(e, p, "type", d.type) && in.FormId(e, p, "formId", d.formId) &&
                                 in.Text(e, p, "kept", d.kept);
                      }) &&
           // Optional: only a merge that put voice files in place lists them.
           (!entry.contains("voiceFiles") ||
            in.Objects(entry, place, "voiceFiles", [&](const Json& e, const std::string& p) {
                MergeMap::VoiceFile& v = source.voiceFiles.emplace_back();
                std::string status;
                if (!in.Text(e, p, "from", v.from) || !in.Text(e, p, "to", v.to) || !in.Text(e, p, "status", status))
                    return false;
                for (const auto& [value, name] : VoiceFileStatusNames)
                    if (status == name) {
                        v.status = value;
                        return true;
                    }
                return in.Fail(p, "\"status\" is \"" + status + "\", not \"copied\", \"same\" or \"differs\"");
            }));
}

}  // namespace

std::optional<MergeMap> ReadMergeMapDocument(std::string_view text, std::string& error) {
    error.clear();
    const Json file = Json::parse(text.begin(), text.end(), nullptr, false);
    if (file.is_discarded()) {
        error = "not a merge map: the text is not JSON";
        return std::nullopt;
    }
    if (!file.is_object()) {
        error = "not a merge map: the JSON is not an object";
        return std::nullopt;
    }
    Reader in(error);
    std::string format;
    if (!in.Text(file, "", "format", format)) return std::nullopt;
    if (format != MergeMapFormat) {
        error = "not a merge map: its \"format\" is \"" + format + "\", not \"" + std::string(MergeMapFormat) + "\"";
        return std::nullopt;
    }
    const Json* version = in.Member(file, "", "version", Json::value_t::number_unsigned, "a whole number");
    if (version == nullptr) return std::nullopt;
    if (version->get<std::uint64_t>() != MergeMapVersion) {
        error = "a merge map of version " + std::to_string(version->get<std::uint64_t>()) +
                ", which this program does not read (it reads version " + std::to_string(MergeMapVersion) + ")";
        return std::nullopt;
    }

    MergeMap map;
    std::string order;
    if (!in.Text(file, "", "output", map.output) || !in.Names(file, "", "masters", map.masters) ||
        !in.Text(file, "", "order", order))
        return std::nullopt;
    bool known = false;
    for (const auto& [value, name] : MergeOrderNames) {
        if (order != name) continue;
        map.order = value;
        known = true;
    }
    if (!known) {
        in.Fail("", "\"order\" is \"" + order + "\", not \"game\", \"opening\" or \"load-order\"");
        return std::nullopt;
    }
    const bool read = in.Objects(file, "", "sources", [&](const Json& entry, const std::string& place) {
        return ReadSource(in, entry, place, map.sources.emplace_back());
    });
    if (!read) return std::nullopt;
    return map;
}
