// Which fault the merge map's reader names when a file has several: the text that is not JSON
// anywhere is named first, then the first fault in the fixed order of the keys it checks, whatever
// order the text gives them in; a key given twice counts as its last value; wrong types, numbers a
// whole number cannot hold, deep nesting and very long strings are read or refused as any other.
#include "formids/MergeMapJson.h"
#include "support/MadeWhenRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An object of every member the reader checks before "sources", then members.
std::string Top(const std::string& members) {
    return R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "game", )" +
           members + "}";
}
// Top() with one source of the given members.
std::string OneSource(const std::string& members) { return Top(R"("sources": [{)" + members + "}]"); }
// A source's members that it must have, then members.
std::string SourceWith(const std::string& members) {
    return R"("name": "A.esp", "masters": [], "changed": [], "unchanged": [], "dropped": [])" +
           (members.empty() ? "" : ", " + members);
}
// Lists in lists, depth deep.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// Objects in objects, depth deep.
std::string NestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"a": )";
    return text + "0" + std::string(depth, '}');
}

struct Refusal {
    std::string name;
    MadeWhenRun<std::string> text;
    MadeWhenRun<std::string> error;
};
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class MergeMapFaultOrder : public testing::TestWithParam<Refusal> {};

TEST_P(MergeMapFaultOrder, NamesTheFaultThatComesFirst) {
    std::string error;
    EXPECT_FALSE(ParseMergeMap(GetParam().text(), error));
    EXPECT_EQ(error, GetParam().error());
}

std::string Name(const testing::TestParamInfo<Refusal>& info) { return info.param.name; }

const std::string NotJson = "not a merge map: the text is not JSON";

// Faults of the members before the syntax is known to be whole are never named.
const Refusal SyntaxFirst[] = {
    {"TrailingText", R"({"format": "other map", "version": 1} x)", NotJson},
    {"SecondDocument", Top(R"("sources": [])") + " {}", NotJson},
    {"CutShortInSources", R"({"version": "1", "format": 3, "sources": [7, )", NotJson},
    {"TrailingComma", R"({"format": 7,})", NotJson},
    {"SingleQuotes", R"({"format": 'torvex merge map'})", NotJson},
    {"CommentAfterAFault", R"({"format": "other map" /* note */})", NotJson},
    {"BytesNotUtf8", "{\"format\": \"other map\", \"note\": \"\xFF\"}", NotJson},
    {"LoneSurrogate", R"({"format": "other map", "note": "\uD800"})", NotJson},
    {"ControlCharacterInAString", "{\"format\": \"other\nmap\"}", NotJson},
    {"NumberTooLargeForADouble", R"({"format": "other map", "version": 1e400})", NotJson},
    {"LeadingZero", R"({"format": "torvex merge map", "version": 01})", NotJson},
    {"Empty", "", NotJson},
    {"OnlySpace", " \n\t", NotJson},
    {"DeepAndCutShort", [] { return R"({"format": "other map", "note": )" + std::string(100000, '['); }, NotJson},
    {"NotAnObjectAndCutShort", "[1", NotJson},
};
INSTANTIATE_TEST_SUITE_P(SyntaxFirst, MergeMapFaultOrder, testing::ValuesIn(SyntaxFirst), Name);

// Each case mends the fault the one before it named, with the keys in the reverse of the order
// they are checked in.
const Refusal KeysInAnyOrder[] = {
    {"Format",
     R"({"sources": [7], "order": "random", "masters": [1], "output": 3, "version": 2, "format": "other map"})",
     "not a merge map: its \"format\" is \"other map\", not \"torvex merge map\""},
    {"Version",
     R"({"sources": [7], "order": "random", "masters": [1], "output": 3, "version": 2, "format": "torvex merge map"})",
     "a merge map of version 2, which this program does not read (it reads version 1)"},
    {"Output",
     R"({"sources": [7], "order": "random", "masters": [1], "output": 3, "version": 1, "format": "torvex merge map"})",
     "\"output\" is not a string"},
    {"Masters",
     R"({"sources": [7], "order": "random", "masters": [1], "output": "M", "version": 1, "format": "torvex merge map"})",
     "\"masters\"[0] is not a string"},
    {"Order",
     R"({"sources": [7], "order": "random", "masters": [], "output": "M", "version": 1, "format": "torvex merge map"})",
     "\"order\" is \"random\", not \"game\", \"opening\" or \"load-order\""},
    {"Sources",
     R"({"sources": [7], "order": "game", "masters": [], "output": "M", "version": 1, "format": "torvex merge map"})",
     "sources[0]: is not an object"},
    {"SourceName", OneSource(R"("voiceFiles": 1, "dropped": [{"kept": 1}], "unchanged": [{"formId": "x"}],
                  "changed": [{"to": "y", "type": 1}], "masters": [2], "name": 3)"),
     "sources[0]: \"name\" is not a string"},
    {"SourceMasters", OneSource(R"("voiceFiles": 1, "dropped": [{"kept": 1}], "unchanged": [{"formId": "x"}],
                  "changed": [{"to": "y", "type": 1}], "masters": [2], "name": "A")"),
     "sources[0]: \"masters\"[0] is not a string"},
    {"Changed", OneSource(R"("voiceFiles": 1, "dropped": [{"kept": 1}], "unchanged": [{"formId": "x"}],
                  "changed": [{"to": "y", "type": 1}], "masters": [], "name": "A")"),
     "sources[0].changed[0]: \"type\" is not a string"},
    {"ChangedFrom", OneSource(R"("voiceFiles": 1, "dropped": [{"kept": 1}], "unchanged": [{"formId": "x"}],
                  "changed": [{"to": "y", "type": "NPC_"}], "masters": [], "name": "A")"),
     "sources[0].changed[0]: \"from\" is missing"},
    {"Unchanged", OneSource(R"("voiceFiles": 1, "dropped": [{"kept": 1}], "unchanged": [{"formId": "x"}],
                  "changed": [], "masters": [], "name": "A")"),
     "sources[0].unchanged[0]: \"type\" is missing"},
    {"Dropped",
     OneSource(
         R"("voiceFiles": 1, "dropped": [{"kept": 1}], "unchanged": [], "changed": [], "masters": [], "name": "A")"),
     "sources[0].dropped[0]: \"type\" is missing"},
    {"VoiceFiles",
     OneSource(R"("voiceFiles": 1, "dropped": [], "unchanged": [], "changed": [], "masters": [], "name": "A")"),
     "sources[0]: \"voiceFiles\" is not a list"},
    {"VoiceFileTo", OneSource(SourceWith(R"("voiceFiles": [{"status": "moved", "to": 2, "from": "a"}])")),
     "sources[0].voiceFiles[0]: \"to\" is not a string"},
    {"AnEarlierEntryFirst",
     OneSource(SourceWith(R"("changed": [{"type": "NPC_", "from": "01000001", "to": 1}, {"type": 2}])")),
     "sources[0].changed[0]: \"to\" is not a string"},
    {"AnEarlierSourceFirst", Top(R"("sources": [{"name": "A.esp"}, 7])"), "sources[0]: \"masters\" is missing"},
    {"ALaterSource",
     Top(R"("sources": [{)" + SourceWith(R"("changed": [{"type": "NPC_", "from": "01000001", "to": "01000002"}])") +
         R"(}, {"name": "B.esp", "masters": [], "changed": [], "unchanged": [{"type": "NPC_", "formId": "1"}]}])"),
     "sources[1].unchanged[0]: \"formId\" is not a FormID of 8 hexadecimal digits"},
};
INSTANTIATE_TEST_SUITE_P(KeysInAnyOrder, MergeMapFaultOrder, testing::ValuesIn(KeysInAnyOrder), Name);

const Refusal LastValueCounts[] = {
    {"Format", R"({"format": "torvex merge map", "format": "other map", "version": 1})",
     "not a merge map: its \"format\" is \"other map\", not \"torvex merge map\""},
    {"Version", R"({"format": "other map", "format": "torvex merge map", "version": 1, "version": 2})",
     "a merge map of version 2, which this program does not read (it reads version 1)"},
    {"Sources", Top(R"("sources": [], "sources": [7])"), "sources[0]: is not an object"},
    {"AGoodListAfterABadOne", Top(R"("sources": [7], "sources": [{"name": 1}])"),
     "sources[0]: \"name\" is not a string"},
    {"InASource", OneSource(R"("changed": [{"type": 1}], )" + SourceWith(R"("dropped": [{"type": "CELL"}])")),
     "sources[0].dropped[0]: \"formId\" is missing"},
    {"InAnEntry",
     OneSource(SourceWith(R"("unchanged": [{"type": "NPC_", "formId": "01000001", "formId": "0100000G"}])")),
     "sources[0].unchanged[0]: \"formId\" is not a FormID of 8 hexadecimal digits"},
    {"ATypeGoneWrong", Top(R"("sources": [], "output": ["M.esp"])"), "\"output\" is not a string"},
};
INSTANTIATE_TEST_SUITE_P(LastValueCounts, MergeMapFaultOrder, testing::ValuesIn(LastValueCounts), Name);

const Refusal WrongTypes[] = {
    {"RootText", R"("torvex merge map")", "not a merge map: the JSON is not an object"},
    {"RootNull", "null", "not a merge map: the JSON is not an object"},
    {"FormatNumber", R"({"format": 1})", "\"format\" is not a string"},
    {"VersionFraction", R"({"format": "torvex merge map", "version": 1.0})", "\"version\" is not a whole number"},
    {"VersionExponent", R"({"format": "torvex merge map", "version": 1e0})", "\"version\" is not a whole number"},
    {"VersionNegative", R"({"format": "torvex merge map", "version": -1})", "\"version\" is not a whole number"},
    {"VersionNegativeZero", R"({"format": "torvex merge map", "version": -0})", "\"version\" is not a whole number"},
    {"VersionTrue", R"({"format": "torvex merge map", "version": true})", "\"version\" is not a whole number"},
    {"VersionNull", R"({"format": "torvex merge map", "version": null})", "\"version\" is not a whole number"},
    {"VersionList", R"({"format": "torvex merge map", "version": [1]})", "\"version\" is not a whole number"},
    {"VersionObject", R"({"format": "torvex merge map", "version": {"v": 1}})", "\"version\" is not a whole number"},
    {"VersionZero", R"({"format": "torvex merge map", "version": 0})",
     "a merge map of version 0, which this program does not read (it reads version 1)"},
    {"VersionLargestWhole", R"({"format": "torvex merge map", "version": 18446744073709551615})",
     "a merge map of version 18446744073709551615, which this program does not read (it reads version 1)"},
    {"VersionBeyondAWhole", R"({"format": "torvex merge map", "version": 18446744073709551616})",
     "\"version\" is not a whole number"},
    {"OutputNull", R"({"format": "torvex merge map", "version": 1, "output": null})", "\"output\" is not a string"},
    {"MastersText", R"({"format": "torvex merge map", "version": 1, "output": "M", "masters": "A.esm"})",
     "\"masters\" is not a list"},
    {"MastersObject", R"({"format": "torvex merge map", "version": 1, "output": "M", "masters": {}})",
     "\"masters\" is not a list"},
    {"MasterList", R"({"format": "torvex merge map", "version": 1, "output": "M", "masters": ["A", ["B"]]})",
     "\"masters\"[1] is not a string"},
    {"OrderFalse", R"({"format": "torvex merge map", "version": 1, "output": "M", "masters": [], "order": false})",
     "\"order\" is not a string"},
    {"SourcesObject", Top(R"("sources": {"0": {}})"), "\"sources\" is not a list"},
    {"SourceList", Top(R"("sources": [[]])"), "sources[0]: is not an object"},
    {"ChangedNull", OneSource(R"("name": "A", "masters": [], "changed": null)"),
     "sources[0]: \"changed\" is not a list"},
    {"EntryList", OneSource(SourceWith(R"("dropped": [[]])")), "sources[0].dropped[0]: is not an object"},
    {"EntryText", OneSource(R"("name": "A", "masters": [], "changed": [], "unchanged": ["NPC_"])"),
     "sources[0].unchanged[0]: is not an object"},
    {"FormIdNumber", OneSource(SourceWith(R"("changed": [{"type": "NPC_", "from": 16777216, "to": "01000000"}])")),
     "sources[0].changed[0]: \"from\" is not a string"},
    {"FormIdOfNineDigits", OneSource(SourceWith(R"("changed": [{"type": "NPC_", "from": "010000000", "to": "01"}])")),
     "sources[0].changed[0]: \"from\" is not a FormID of 8 hexadecimal digits"},
    {"FormIdWithASign", OneSource(SourceWith(R"("unchanged": [{"type": "NPC_", "formId": "+1000000"}])")),
     "sources[0].unchanged[0]: \"formId\" is not a FormID of 8 hexadecimal digits"},
    {"VoiceFilesNull", OneSource(SourceWith(R"("voiceFiles": null)")), "sources[0]: \"voiceFiles\" is not a list"},
    {"StatusNumber", OneSource(SourceWith(R"("voiceFiles": [{"from": "a", "to": "b", "status": 0}])")),
     "sources[0].voiceFiles[0]: \"status\" is not a string"},
    {"StatusInCapitals", OneSource(SourceWith(R"("voiceFiles": [{"from": "a", "to": "b", "status": "Copied"}])")),
     "sources[0].voiceFiles[0]: \"status\" is \"Copied\", not \"copied\", \"same\" or \"differs\""},
};
INSTANTIATE_TEST_SUITE_P(WrongTypes, MergeMapFaultOrder, testing::ValuesIn(WrongTypes), Name);

std::string Huge() { return std::string(16 << 20, 'x'); }

const Refusal DeepAndLong[] = {
    {"DeepSources", [] { return Top(R"("sources": )" + Nested(100000)); }, "sources[0]: is not an object"},
    {"DeepMaster",
     [] { return R"({"format": "torvex merge map", "version": 1, "output": "M", "masters": )" + Nested(100000) + "}"; },
     "\"masters\"[0] is not a string"},
    {"DeepEntry", [] { return OneSource(SourceWith(R"("changed": [)" + Nested(100000) + "]")); },
     "sources[0].changed[0]: is not an object"},
    {"DeepBeforeAFault", [] { return R"({"note": )" + NestedObjects(100000) + R"(, "format": "other map"})"; },
     "not a merge map: its \"format\" is \"other map\", not \"torvex merge map\""},
    {"HugeFormId",
     [] { return OneSource(SourceWith(R"("unchanged": [{"type": "NPC_", "formId": ")" + Huge() + R"("}])")); },
     "sources[0].unchanged[0]: \"formId\" is not a FormID of 8 hexadecimal digits"},
    {"HugeOrder",
     [] {
         return R"({"format": "torvex merge map", "version": 1, "output": "M", "masters": [], "order": ")" + Huge() +
                "\"}";
     },
     [] { return "\"order\" is \"" + Huge() + "\", not \"game\", \"opening\" or \"load-order\""; }},
};
INSTANTIATE_TEST_SUITE_P(DeepAndLong, MergeMapFaultOrder, testing::ValuesIn(DeepAndLong), Name);

// Texts that are read, and the map each gives.
struct Reading {
    std::string name;
    MadeWhenRun<std::string> text;
    MadeWhenRun<MergeMap> map;
};
void PrintTo(const Reading& reading, std::ostream* out) { *out << reading.name; }

MergeMap Minimal(const std::string& output = "M.esp") {
    MergeMap map;
    map.output = output;
    map.order = MergeOrder::Game;
    return map;
}
MergeMap WithSource(MergeMap map, MergeMap::Source source) {
    map.sources.push_back(std::move(source));
    return map;
}
MergeMap::Source SourceA() { return {"A.esp", {}, {}, {}, {}}; }

const Reading Readings[] = {
    {"KeysInReverse",
     R"({"sources": [], "order": "game", "masters": [], "output": "M.esp", "version": 1, "format": "torvex merge map"})",
     Minimal()},
    {"ByteOrderMark", "\xEF\xBB\xBF" + Top(R"("sources": [])"), Minimal()},
    {"LastOutput", Top(R"("sources": [], "output": "N.esp")"), Minimal("N.esp")},
    {"LastMasters", Top(R"("masters": [1], "sources": [], "masters": ["A.esm"])"),
     [] {
         MergeMap map = Minimal();
         map.masters = {"A.esm"};
         return map;
     }()},
    {"LastOrder", Top(R"("order": "random", "sources": [], "order": "load-order")"),
     [] {
         MergeMap map = Minimal();
         map.order = MergeOrder::LoadOrder;
         return map;
     }()},
    {"AGoodListAfterABadOne", Top(R"("sources": [7, {"name": 1}], "sources": [{)" + SourceWith("") + "}]"),
     WithSource(Minimal(), SourceA())},
    {"ABadListReplaced", Top(R"("sources": [{)" + SourceWith(R"("changed": [{"type": 1}], "changed": [])") + "}]"),
     WithSource(Minimal(), SourceA())},
    {"LastEntryValues",
     OneSource(SourceWith(
         R"("dropped": [{"kept": 7, "type": "CELL", "formId": "zz", "formId": "0000ABCD", "kept": "B.esp", "type": "WRLD"}])")),
     [] {
         MergeMap::Source source = SourceA();
         source.dropped = {{"WRLD", 0x0000ABCD, "B.esp"}};
         return WithSource(Minimal(), source);
     }()},
    {"LastVoiceFiles", OneSource(SourceWith(R"("voiceFiles": 1, "voiceFiles": [])")), WithSource(Minimal(), SourceA())},
    {"DeepUnknownKeys",
     [] {
         return OneSource(SourceWith(R"("note": )" + Nested(100000) + R"(, "changed": [{"note": )" +
                                     NestedObjects(100000) +
                                     R"(, "type": "NPC_", "from": "01000001", "to": "0200000f"}])"));
     },
     [] {
         MergeMap::Source source = SourceA();
         source.changed = {{"NPC_", 0x01000001, 0x0200000F}};
         return WithSource(Minimal(), source);
     }()},
    {"HugeNames", [] { return Top(R"("note": ")" + Huge() + R"(", "output": ")" + Huge() + R"(", "sources": [])"); },
     [] { return Minimal(Huge()); }},
    {"EscapedNames", Top(R"("output": "\u00e4\ud83d\ude00\"\\\/\b\f\n\r\t\u0000", "sources": [])"),
     Minimal(std::string("\xC3\xA4\xF0\x9F\x98\x80\"\\/\b\f\n\r\t") + '\0')},
};

class MergeMapReading : public testing::TestWithParam<Reading> {};

TEST_P(MergeMapReading, ReadsTheLastValueOfEachKey) {
    std::string error;
    const std::optional<MergeMap> map = ParseMergeMap(GetParam().text(), error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(*map, GetParam().map());
    EXPECT_EQ(error, "");
}

INSTANTIATE_TEST_SUITE_P(Texts, MergeMapReading, testing::ValuesIn(Readings),
                         [](const auto& info) { return info.param.name; });

}  // namespace
