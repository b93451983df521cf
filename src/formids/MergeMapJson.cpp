#include "formids/MergeMapJson.h"

#include "formids/PrettyJsonWriter.h"

namespace {

void Names(PrettyJsonWriter& json, std::string_view key, const std::vector<std::string>& names) {
    json.Key(key);
    json.BeginArray();
    for (const std::string& name : names) json.String(name);
    json.End();
}

// Each entry an object whose members write(entry) writes; forEach(take) gives take the entries.
template <class Entry, class ForEach, class Write>
void Entries(PrettyJsonWriter& json, std::string_view key, ForEach forEach, Write write) {
    json.Key(key);
    json.BeginArray();
    forEach([&](const Entry& entry) {
        json.BeginObject();
        write(entry);
        json.End();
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

void WriteSource(PrettyJsonWriter& json, const MergeMap::Source& source, std::size_t s,
                 const MergeMapEntries& entries) {
    json.BeginObject();
    json.Member("name", source.name);
    Names(json, "masters", source.masters);
    Entries<MergeMap::Changed>(
        json, "changed", [&](const auto& take) { entries.Changed(s, take); },
        [&](const MergeMap::Changed& c) {
            json.Member("type", c.type);
            json.HexMember("from", c.from);
            json.HexMember("to", c.to);
        });
    Entries<MergeMap::Unchanged>(
        json, "unchanged", [&](const auto& take) { entries.Unchanged(s, take); },
        [&](const MergeMap::Unchanged& u) {
            json.Member("type", u.type);
            json.HexMember("formId", u.formId);
        });
    Entries<MergeMap::Dropped>(
        json, "dropped", [&](const auto& take) { entries.Dropped(s, take); },
        [&](const MergeMap::Dropped& d) {
            json.Member("type", d.type);
            json.HexMember("formId", d.formId);
            json.Member("kept", d.kept);
        });
    // Only a merge that put voice files in place lists them.
    if (!source.voiceFiles.empty())
        Entries<MergeMap::VoiceFile>(
            json, "voiceFiles", [&](const auto& take) { Each(source.voiceFiles, take); },
            [&](const MergeMap::VoiceFile& v) {
                json.Member("from", v.from);
                json.Member("to", v.to);
                json.Member("status", StatusName(v.status));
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
