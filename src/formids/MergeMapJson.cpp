#include "formids/MergeMapJson.h"

#include "formids/MessageText.h"
#include "formids/PrettyJsonWriter.h"

namespace {

void Names(PrettyJsonWriter& json, std::string_view key, const std::vector<std::string>& names) {
    json.Key(key);
    json.BeginArray();
    for (const std::string& name : names) json.String(name);
    json.End();
}

// Each entry an object whose members write(entry) writes.
template <class Entry, class Write>
void Entries(PrettyJsonWriter& json, std::string_view key, const std::vector<Entry>& entries, Write write) {
    json.Key(key);
    json.BeginArray();
    for (const Entry& entry : entries) {
        json.BeginObject();
        write(entry);
        json.End();
    }
    json.End();
}

std::string_view StatusName(MergeMap::VoiceFileStatus status) {
    for (const auto& [value, name] : VoiceFileStatusNames)
        if (value == status) return name;
    return {};
}

void WriteSource(PrettyJsonWriter& json, const MergeMap::Source& source) {
    json.BeginObject();
    json.Member("name", source.name);
    Names(json, "masters", source.masters);
    Entries(json, "changed", source.changed, [&](const MergeMap::Changed& c) {
        json.Member("type", c.type);
        json.Member("from", HexText(c.from));
        json.Member("to", HexText(c.to));
    });
    Entries(json, "unchanged", source.unchanged, [&](const MergeMap::Unchanged& u) {
        json.Member("type", u.type);
        json.Member("formId", HexText(u.formId));
    });
    Entries(json, "dropped", source.dropped, [&](const MergeMap::Dropped& d) {
        json.Member("type", d.type);
        json.Member("formId", HexText(d.formId));
        json.Member("kept", d.kept);
    });
    // Only a merge that put voice files in place lists them.
    if (!source.voiceFiles.empty())
        Entries(json, "voiceFiles", source.voiceFiles, [&](const MergeMap::VoiceFile& v) {
            json.Member("from", v.from);
            json.Member("to", v.to);
            json.Member("status", StatusName(v.status));
        });
    json.End();
}

}  // namespace

std::string MergeMapPathFor(const std::string& output) { return output + ".merge.json"; }

bool WriteMergeMap(const MergeMap& map, const std::function<bool(std::string_view)>& write) {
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
    for (const MergeMap::Source& source : map.sources) WriteSource(json, source);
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
