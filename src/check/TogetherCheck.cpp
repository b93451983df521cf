#include "check/TogetherCheck.h"

#include "check/FormIdText.h"
#include "check/ShownText.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

using nlohmann::json;

namespace {

std::string Str(std::uint64_t value) { return std::to_string(value); }
std::string_view TypeText(const FourCC& type) { return {type.data(), type.size()}; }

// Windows file names ignore case, and so does the game when it looks a master up.
std::string FoldedName(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

class TogetherReporter {
public:
    TogetherReporter(const std::vector<FileCheck>& files, TogetherCheck& out) : files_(files), out_(out) {}

    void Run() {
        json paths = json::array();
        for (const FileCheck& f : files_) paths.push_back(ProgramTextToUtf8(f.path));
        out_.json["together"] = paths;
        ReportCollisions();
        ReportLostMasters();
        PutProblemsFirst(out_.findings);
        out_.json["problems"] = out_.problems;
    }

private:
    void Problems(const std::vector<std::string>& lines, const std::string& what) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i < kListedInText) out_.findings.push_back({true, lines[i]});
            ++out_.problems;
        }
        if (lines.size() > kListedInText) {
            out_.findings.push_back({true, "... and " + Str(lines.size() - kListedInText) + " more " + what});
        }
    }

    std::string FileList(const std::vector<std::size_t>& indexes, json& list) const {
        std::string text;
        for (std::size_t i : indexes) {
            list.push_back(ProgramTextToUtf8(files_[i].path));
            text += (text.empty() ? "" : ", ") + files_[i].path;
        }
        return text;
    }

    // Calls report(key, files) for every key that more than one file holds.
    template <typename Key, typename KeyOf, typename Report>
    void ForEachShared(KeyOf keyOf, Report report) const {
        std::vector<std::pair<Key, std::size_t>> keys;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            for (const RecordEntry& r : files_[i].structure.records) {
                if (auto key = keyOf(r)) keys.emplace_back(*key, i);
            }
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (auto run = keys.begin(); run != keys.end();) {
            auto end = std::find_if(run, keys.end(), [&](const auto& k) { return k.first != run->first; });
            if (end - run > 1) {
                std::vector<std::size_t> holders;
                for (auto k = run; k != end; ++k) holders.push_back(k->second);
                report(run->first, holders);
            }
            run = end;
        }
    }

    void ReportCollisions() {
        json formIds = json::array();
        std::vector<std::string> formIdLines;
        ForEachShared<std::uint32_t>(
            [](const RecordEntry& r) { return std::optional<std::uint32_t>(r.formId); },
            [&](std::uint32_t formId, const std::vector<std::size_t>& holders) {
                json list = json::array();
                const std::string names = FileList(holders, list);
                formIds.push_back({{"formId", FormIdText(formId)}, {"files", list}});
                formIdLines.push_back("FormID " + FormIdText(formId) + " is defined in " + names);
            });
        out_.json["formIdCollisions"] = formIds;
        Problems(formIdLines, "FormIDs defined in more than one file");

        using EditorKey = std::pair<FourCC, std::string_view>;
        json editorIds = json::array();
        std::vector<std::string> editorIdLines;
        ForEachShared<EditorKey>(
            [](const RecordEntry& r) {
                return r.editorId.empty() ? std::nullopt : std::optional<EditorKey>(EditorKey{r.type, r.editorId});
            },
            [&](const EditorKey& key, const std::vector<std::size_t>& holders) {
                json list = json::array();
                const std::string names = FileList(holders, list);
                editorIds.push_back({{"type", Windows1252ToUtf8(TypeText(key.first))},
                                     {"editorId", Windows1252ToUtf8(key.second)},
                                     {"files", list}});
                editorIdLines.push_back("editor ID " + Quoted(key.second) + " (" + ShownText(TypeText(key.first)) +
                                        ") is defined in " + names);
            });
        out_.json["editorIdCollisions"] = editorIds;
        Problems(editorIdLines, "editor IDs defined in more than one file");
        if (formIdLines.empty() && editorIdLines.empty()) {
            out_.findings.push_back({false, "no FormID or editor ID is defined in more than one file"});
        }
    }

    // A merged file names no masters: a FormID of mod index i then no longer points into the i-th
    // master, and a file's own records, whose index is the number of its masters, point nowhere.
    void ReportLostMasters() {
        struct Lost {
            std::string name;
            std::vector<std::size_t> namedBy;
            std::uint64_t records = 0;
        };
        std::map<std::string, Lost> masters;  // by folded name, in name order
        json moved = json::array();
        std::vector<std::string> movedLines;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            const auto& names = files_[i].structure.header.masters;
            std::vector<Lost*> byIndex;
            for (std::string_view name : names) {
                Lost& lost = masters[FoldedName(name)];
                if (lost.name.empty()) lost.name = std::string(name);
                lost.namedBy.push_back(i);
                byIndex.push_back(&lost);
            }
            std::uint64_t own = 0;
            for (const RecordEntry& r : files_[i].structure.records) {
                const std::uint32_t index = ModIndex(r.formId);
                if (index < byIndex.size())
                    ++byIndex[index]->records;
                else if (index == byIndex.size() && index != 0)
                    ++own;
            }
            if (own == 0) continue;
            const auto ownIndex = static_cast<std::uint32_t>(names.size());
            moved.push_back({{"file", ProgramTextToUtf8(files_[i].path)}, {"modIndex", ownIndex}, {"records", own}});
            movedLines.push_back(files_[i].path + ": " + Str(own) + " of its own records carry mod index " +
                                 ModIndexText(ownIndex) + ", which a merged file names no master for");
        }
        json lostList = json::array();
        std::vector<std::string> lostLines;
        for (const auto& [folded, lost] : masters) {
            json namedBy = json::array();
            const std::string names = FileList(lost.namedBy, namedBy);
            lostList.push_back(
                {{"master", Windows1252ToUtf8(lost.name)}, {"namedBy", namedBy}, {"records", lost.records}});
            const std::string line = "master " + Quoted(lost.name) + " (named by " + names +
                                     ") is not named by a merged file: " + Str(lost.records) +
                                     (lost.records == 1 ? " record that refers" : " records that refer") +
                                     " to it will point elsewhere";
            if (lost.records > 0)
                lostLines.push_back(line);
            else
                out_.findings.push_back({false, "master " + Quoted(lost.name) + " (named by " + names +
                                                    ") is not named by a merged file; no record refers to it"});
        }
        out_.json["lostMasters"] = lostList;
        out_.json["ownRecordsWithoutMaster"] = moved;
        Problems(lostLines, "masters");
        Problems(movedLines, "files");
    }

    const std::vector<FileCheck>& files_;
    TogetherCheck& out_;
};

}  // namespace

TogetherCheck CheckTogether(const std::vector<FileCheck>& files) {
    TogetherCheck check;
    TogetherReporter(files, check).Run();
    return check;
}
