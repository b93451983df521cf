#include "formids/MergeMapJson.h"

#include "formids/PrettyJsonWriter.h"

#include <array>

namespace {

void Names(PrettyJsonWriter& json, std::string_view key, const std::vector<std::string>& names) {
    json.Key(key);
    json.BeginArray();
    for (const std::string& name : names) json.String(name);
    json.End();
}

using Value = PrettyJsonWriter::Value;

// Each entry an object of keys, whose values values(entry) gives in their order; forEach(take) gives
// take the entries.
template <class Entry, std::size_t Keys, class ForEach, class Values>
void Entries(PrettyJsonWriter& json, std::string_view key, const std::array<std::string_view, Keys>& keys,
             ForEach forEach, Values values) {
    json.Key(key);
    json.BeginArray();
    const PrettyJsonWriter::Shape shape = json.ElementShape(keys);
    forEach([&](const Entry& entry) {
        const std::array<Value, Keys> of = values(entry);
        json.Object(shape, of);
    });
    json.End();
}

template <class Entry, class Take>
void Each(const std::vector<Entry>& entries, const Take& take) {
    for (const Entry& entry : entries) take(entry);
}

// The entries of a map that holds its lists.
class HeldEntries : public MergeMapEntries {
public:
    explicit HeldEntries(const MergeMap& map) : map_(map) {}
    void Changed(std::size_t source, const std::function<void(const MergeMap::Changed&)>& take) const override {
        Each(map_.sources[source].changed, take);
    }
    void Unchanged(std::size_t source, const std::function<void(const MergeMap::Unchanged&)>& take) const override {
        Each(map_.sources[source].unchanged, take);
    }
    void Dropped(std::size_t source, const std::function<void(const MergeMap::Dropped&)>& take) const override {
        Each(map_.sources[source].dropped, take);
    }

private:
    const MergeMap& map_;
};

std::string_view StatusName(MergeMap::VoiceFileStatus status) {
    for (const auto& [value, name] : VoiceFileStatusNames)
        if (value == status) return name;
    return {};
}

// The keys of each list's entries, in the order they are written.
constexpr std::array<std::string_view, 3> ChangedKeys{"type", "from", "to"};
constexpr std::array<std::string_view, 2> UnchangedKeys{"type", "formId"};
constexpr std::array<std::string_view, 3> DroppedKeys{"type", "formId", "kept"};
constexpr std::array<std::string_view, 3> VoiceFileKeys{"from", "to", "status"};

void WriteSource(PrettyJsonWriter& json, const MergeMap::Source& source, std::size_t s,
                 const MergeMapEntries& entries) {
    json.BeginObject();
    json.Member("name", source.name);
    Names(json, "masters", source.masters);
    Entries<MergeMap::Changed>(
        json, "changed", ChangedKeys, [&](const auto& take) { entries.Changed(s, take); },
        [](const MergeMap::Changed& c) { return std::array{Value::Text(c.type), Value::Hex(c.from), Value::Hex(c.to)}; });
    Entries<MergeMap::Unchanged>(
        json, "unchanged", UnchangedKeys, [&](const auto& take) { entries.Unchanged(s, take); },
        [](const MergeMap::Unchanged& u) { return std::array{Value::Text(u.type), Value::Hex(u.formId)}; });
    Entries<MergeMap::Dropped>(
        json, "dropped", DroppedKeys, [&](const auto& take) { entries.Dropped(s, take); },
        [](const MergeMap::Dropped& d) {
            return std::array{Value::Text(d.type), Value::Hex(d.formId), Value::Text(d.kept)};
        });
    // Only a merge that put voice files in place lists them.
    if (!source.voiceFiles.empty())
        Entries<MergeMap::VoiceFile>(
            json, "voiceFiles", VoiceFileKeys, [&](const auto& take) { Each(source.voiceFiles, take); },
            [](const MergeMap::VoiceFile& v) {
                return std::array{Value::Text(v.from), Value::Text(v.to), Value::Text(StatusName(v.status))};
            });
    json.End();
}

}  // namespace

std::string MergeMapPathFor(const std::string& output) { return output + ".merge.json"; }

bool WriteMergeMap(const MergeMap& map, const std::function<bool(std::string_view)>& write) {
    return WriteMergeMap(map, HeldEntries(map), write);
}

bool WriteMergeMap(const MergeMap& map, const MergeMapEntries& entries,
                   const std::function<bool(std::string_view)>& write) {
    PrettyJsonWriter json(write);
    json.BeginObject();
    json.Member("format", MergeMapFormat);
    json.Key("version");
    json.Number(MergeMapVersion);
    json.Member("output", map.output);
    Names(json, "masters", map.masters);
    json.Member("order", MergeOrderName(map.order));
    json.Key("sources");
    json.BeginArray();
    for (std::size_t s = 0; s < map.sources.size(); ++s) WriteSource(json, map.sources[s], s, entries);
    json.End();
    json.End();
    return json.Finish();
}

std::string MergeMapToJson(const MergeMap& map) {
    std::string text;
    WriteMergeMap(map, [&](std::string_view block) {
        text += block;
        return true;
    });
    return text;
}
