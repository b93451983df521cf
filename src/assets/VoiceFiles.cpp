/*
 * Copies the voice files of merged sources to the output's voice folder under their new form IDs.
 * VoiceSourcesOf takes the INFO records that moved from the merge map, and PutVoiceFiles looks up
 * each one's files among the loose files and the archives, then writes those that are not there
 * yet. One FolderListing serves the whole run, so it must be told of every folder and file made,
 * or later lookups would miss them. Files already in place are compared and left as they are, and
 * a failure on one file becomes a problem line while the rest go on.
 */
#include "assets/VoiceFiles.h"

#include "archive/BsaPath.h"
#include "assets/ArchiveFile.h"
#include "assets/VoiceFileName.h"
#include "messages/ErrorText.h"
#include "platform/FileContents.h"
#include "platform/SystemFile.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// The low 24 bits of a form ID; the top byte is the index of the plugin it belongs to. 0x02001234
// becomes 0x001234, which is how voice file names carry it.
constexpr std::uint32_t ObjectIdMask = 0x00FFFFFF;

// A name that stays one entry of its folder: no separator, drive colon or NUL, not "." or "..".
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A path below the data folder as the map shows it: '/' between folders, valid UTF-8 (a name on
// disk that is not is taken as Windows-1252).
std::string ShownPath(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
    return ProgramTextToUtf8(joined);
}

// The entries of folders, each folder read once in a run however many files are looked for in
// it, and kept up to date with what the run makes there.
class FolderListing {
public:
    // Only a reference is kept, so the list of problems must outlive the listing.
    explicit FolderListing(std::vector<std::string>& problems) : problems_(problems) {}

    // The entries of folder whose name is name without ASCII case (every entry when name is
    // empty), folders or regular files, in the order of their names.
    std::vector<fs::path> Entries(const fs::path& folder, std::string_view name, bool folders) {
        // An empty name gives an empty wanted, which the test below takes as a match for every
        // entry.
        const std::string wanted = AsciiLowerCase(name);
        std::vector<fs::path> found;
        for (const Entry& entry : Listed(folder))
            if (entry.folder == folders && entry.regularOrFolder && (wanted.empty() || entry.lower == wanted))
                found.push_back(entry.path);
        return found;
    }
    // An entry the run made.
    void Made(const fs::path& path, bool folder) {
        // A folder that was not listed yet needs nothing: its first listing reads the disk and
        // finds the new entry there. Adding it here would create a listing with this one entry,
        // and the others would be missed.
        const auto listed = listed_.find(path.parent_path());
        if (listed == listed_.end()) return;  // read when first asked for
        std::vector<Entry>& entries = listed->second;
        Entry entry{path, AsciiLowerCase(PathToUtf8(path.filename())), folder, true};
        // Inserted at its sorted place, because callers rely on the order by path when they take
        // the first of several matches.
        entries.insert(std::upper_bound(entries.begin(), entries.end(), entry,
                                        [](const Entry& a, const Entry& b) { return a.path < b.path; }),
                       std::move(entry));
    }

private:
    struct Entry {
        fs::path path;
        std::string lower;  // its name, ASCII letters in lower case
        bool folder = false;
        bool regularOrFolder = false;  // a regular file or a folder, not a device or the like
    };

    const std::vector<Entry>& Listed(const fs::path& folder) {
        const auto known = listed_.find(folder);
        if (known != listed_.end()) return known->second;
        // The list is stored before the folder is read, so a folder that is missing or unreadable
        // stays known as empty, and its problem is reported once and not for each file looked for
        // in it.
        std::vector<Entry>& entries = listed_[folder];
        std::error_code error;
        fs::directory_iterator it(folder, error);
        // A folder that does not exist simply has no entries. Any other failure is a problem, and
        // the loop below is then skipped.
        if (error && error != std::errc::no_such_file_or_directory)
            problems_.push_back("Cannot read " + PathToUtf8(folder) + ": " + error.message());
        while (!error && it != fs::directory_iterator()) {
            std::error_code kind;
            const bool isFolder = it->is_directory(kind);
            // When the kind cannot be told both are false; the entry stays in the list, but
            // Entries returns it neither as a folder nor as a file.
            const bool isFile = !isFolder && it->is_regular_file(kind);
            entries.push_back({it->path(), AsciiLowerCase(PathToUtf8(it->path().filename())), isFolder, isFolder || isFile});
            // A failed step ends the loop through its condition; the entries read up to then are
            // kept.
            if (it.increment(error); error)
                problems_.push_back("Cannot read " + PathToUtf8(folder) + ": " + error.message());
        }
        // Directory iteration has no set order, so sorting makes the choice between names that
        // differ only in case the same on each run.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
        return entries;
    }

    std::map<fs::path, std::vector<Entry>> listed_;
    std::vector<std::string>& problems_;
};

// A voice file of a source as found: its race and sex folders and its name, and where its bytes are.
struct FoundFile {
    std::string race;
    std::string sex;
    std::string fileName;
    VoiceFileName name;
    std::string from;  // shown in the map: below the data folder, '/' between folders
    fs::path loose;
    // Set together with archived for a file inside an archive, and then loose stays empty; null
    // means that loose holds the path. archived points into this archive's directory, so the
    // archive must stay open as long as the FoundFile is used.
    ArchiveFile* archive = nullptr;
    const BsaFile* archived = nullptr;
};

class SourceFiles {
public:
    // Adds a file unless one of the same place (without ASCII case) came before.
    void Add(FoundFile file) {
        // IsPlainName has refused names with '/', so the joined key cannot mean two different
        // places. "Imperial/M/A.mp3" and "imperial/m/a.mp3" give the same key.
        const std::string key = AsciiLowerCase(file.race + "/" + file.sex + "/" + file.fileName);
        // The first file added for a place wins, so the order in which the sources of files are
        // searched decides which one is copied.
        if (!seen_.insert(key).second) return;
        byFormId_[file.name.formId].push_back(std::move(file));
    }
    // The pointer is null for an ID without files and otherwise points into the map, so it should
    // not be held across a later Add.
    const std::vector<FoundFile>* Of(std::uint32_t formId) const {
        const auto found = byFormId_.find(formId);
        return found == byFormId_.end() ? nullptr : &found->second;
    }

private:
    std::set<std::string> seen_;
    std::map<std::uint32_t, std::vector<FoundFile>> byFormId_;
};

std::optional<FoundFile> VoiceFileAt(const std::string& race, const std::string& sex, const std::string& fileName) {
    // These names, which may come from an archive, later name folders and a file below the data
    // folder; a ".." or a separator in one would lead the copy elsewhere.
    if (!IsPlainName(race) || !IsPlainName(sex) || !IsPlainName(fileName)) return std::nullopt;
    std::optional<VoiceFileName> name = ParseVoiceFileName(fileName);
    if (!name) return std::nullopt;
    return FoundFile{race, sex, fileName, std::move(*name), {}, {}, nullptr, nullptr};
}

void FindLoose(const fs::path& data, const std::string& source, SourceFiles& files, FolderListing& listing) {
    // Each level may match several folders that differ only in case, so all of them are walked.
    // Race and sex are taken as they come, with an empty name, and files whose names do not parse
    // are passed over.
    for (const fs::path& sound : listing.Entries(data, "sound", true))
        for (const fs::path& voice : listing.Entries(sound, "voice", true))
            for (const fs::path& own : listing.Entries(voice, source, true))
                for (const fs::path& race : listing.Entries(own, "", true))
                    for (const fs::path& sex : listing.Entries(race, "", true))
                        for (const fs::path& file : listing.Entries(sex, "", false)) {
                            std::optional<FoundFile> found = VoiceFileAt(PathToUtf8(race.filename()),
                                                                         PathToUtf8(sex.filename()),
                                                                         PathToUtf8(file.filename()));
                            if (!found) continue;
                            found->from = ShownPath({PathToUtf8(sound.filename()), PathToUtf8(voice.filename()),
                                                  PathToUtf8(own.filename()), found->race, found->sex,
                                                  found->fileName});
                            found->loose = file;
                            files.Add(std::move(*found));
                        }
}

// Splits at either separator and keeps empty parts: "a\\b" gives "a", "" and "b", and an empty
// string gives one empty part. A doubled separator therefore changes the count that FindArchived
// checks.
std::vector<std::string> FolderParts(const std::string& utf8) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : utf8) {
        if (c == '\\' || c == '/') {
            parts.push_back(std::move(part));
            // A string that was moved from has an unspecified value, so it is cleared before the
            // next part is gathered.
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::move(part));
    return parts;
}

void FindArchived(const std::vector<std::unique_ptr<ArchiveFile>>& archives, const std::string& source,
                  SourceFiles& files) {
    for (const std::unique_ptr<ArchiveFile>& archive : archives) {
        for (const BsaFile& file : archive->Directory().files) {
            // Archive names are Windows-1252 while the source's name and the names from disk are
            // handled as UTF-8, so they are converted before they are compared or used as keys.
            const std::vector<std::string> folder = FolderParts(Windows1252ToUtf8(file.folder));
            // Exactly five folders are wanted: sound, voice, the source, the race and the sex. A
            // file one level higher or lower is not a voice file of this source.
            if (folder.size() != 5 || AsciiLowerCase(folder[0]) != "sound" || AsciiLowerCase(folder[1]) != "voice" ||
                AsciiLowerCase(folder[2]) != AsciiLowerCase(source))
                continue;
            std::optional<FoundFile> found = VoiceFileAt(folder[3], folder[4], Windows1252ToUtf8(file.name));
            if (!found) continue;
            found->from = ShownPath({folder[0], folder[1], folder[2], found->race, found->sex, found->fileName});
            found->archive = archive.get();
            // The address of an element in the archive's directory, which stays valid because the
            // directory is not changed after Open.
            found->archived = &file;
            files.Add(std::move(*found));
        }
    }
}

// The .bsa archives directly in the data folder, in the order of their names; those that cannot
// be read are problems and left out.
std::vector<std::unique_ptr<ArchiveFile>> OpenArchives(const fs::path& data, FolderListing& listing,
                                                       std::vector<std::string>& problems) {
    std::vector<std::unique_ptr<ArchiveFile>> archives;
    for (const fs::path& path : listing.Entries(data, "", false)) {
        if (!AsciiLowerCase(PathToUtf8(path.filename())).ends_with(".bsa")) continue;
        std::string error;
        std::unique_ptr<ArchiveFile> archive = ArchiveFile::Open(PathToUtf8(path), error);
        if (archive)
            archives.push_back(std::move(archive));
        else
            problems.push_back(error);
    }
    return archives;
}

std::optional<std::vector<std::uint8_t>> BytesOf(const FoundFile& file, std::string& error) {
    if (file.archive != nullptr) return file.archive->Contents(*file.archived, error);
    const Expected<std::shared_ptr<const FileContents>, FileError> contents = FileContents::Open(PathToUtf8(file.loose), false);
    if (!contents) {
        error = "Cannot read " + PathToUtf8(file.loose) + ": " + ErrorText(contents.Error());
        return std::nullopt;
    }
    return std::vector<std::uint8_t>((*contents)->Data(), (*contents)->Data() + (*contents)->Size());
}

// The folder below data named by parts, each the first existing entry of that name without ASCII
// case, or the name as given, made. shown gets the names of the folders as they are.
std::optional<fs::path> TargetFolder(const fs::path& data, const std::vector<std::string>& parts,
                                     std::vector<std::string>& shown, FolderListing& listing,
                                     std::vector<std::string>& problems) {
    fs::path folder = data;
    shown.clear();
    for (const std::string& part : parts) {
        const std::vector<fs::path> existing = listing.Entries(folder, part, true);
        if (!existing.empty()) {
            // The first match in sorted order, so later files of the run go to the same folder.
            folder = existing.front();
        } else {
            folder /= PathFromUtf8(part);
            std::error_code error;
            fs::create_directory(folder, error);
            if (error) {
                // The folders made for earlier parts are left in place.
                problems.push_back("Cannot make the folder " + PathToUtf8(folder) + ": " + error.message());
                return std::nullopt;
            }
            // Without this the next file for the same folder would not find it in the listing and
            // would try to make it again.
            listing.Made(folder, true);
        }
        shown.push_back(PathToUtf8(folder.filename()));
    }
    return folder;
}

// Every file below data at parts and then name, each matched without ASCII case, as the game finds
// them: a file system that tells case apart may hold several. shown gets the first one's path.
std::vector<fs::path> FilesThere(const fs::path& data, const std::vector<std::string>& parts, const std::string& name,
                                 std::vector<std::string>& shown, FolderListing& listing) {
    // All matching folders are carried from level to level: if both "Sound" and "sound" exist, the
    // files below either are found. Once a level has no match the set is empty, and so is the
    // result.
    std::vector<fs::path> folders{data};
    for (const std::string& part : parts) {
        std::vector<fs::path> next;
        for (const fs::path& folder : folders)
            for (fs::path& entry : listing.Entries(folder, part, true)) next.push_back(std::move(entry));
        folders = std::move(next);
    }
    std::vector<fs::path> files;
    for (const fs::path& folder : folders)
        for (fs::path& file : listing.Entries(folder, name, false)) files.push_back(std::move(file));
    if (!files.empty()) {
        // shown is replaced only when a file was found; otherwise TargetFolder fills it.
        shown.clear();
        for (const auto& part : files.front().lexically_relative(data)) shown.push_back(PathToUtf8(part));
    }
    return files;
}

// Same when every file there holds bytes, Differs when one holds others (or cannot be read).
MergeMap::VoiceFileStatus StatusThere(const std::vector<fs::path>& there, const std::vector<std::uint8_t>& bytes,
                                      std::vector<std::string>& problems) {
    // An empty list would come out as Same, so the caller asks only when at least one file is
    // there.
    for (const fs::path& path : there) {
        const Expected<std::shared_ptr<const FileContents>, FileError> contents = FileContents::Open(PathToUtf8(path), false);
        if (!contents) {
            problems.push_back("Cannot read " + PathToUtf8(path) + ": " + ErrorText(contents.Error()));
            return MergeMap::VoiceFileStatus::Differs;
        }
        // The sizes must be compared first, since std::equal reads as many bytes from the file's
        // data as bytes holds.
        if ((*contents)->Size() != bytes.size() || !std::equal(bytes.begin(), bytes.end(), (*contents)->Data()))
            return MergeMap::VoiceFileStatus::Differs;
    }
    return MergeMap::VoiceFileStatus::Same;
}

// existed is set only when the file cannot be created, so the caller starts it at false. It tells
// a name that is taken from other failures.
bool WriteNew(const fs::path& path, const std::vector<std::uint8_t>& bytes, bool& existed, std::string& error) {
    const std::string utf8 = PathToUtf8(path);
    const Expected<std::FILE*, FileError> created = CreateNewFile(utf8);
    if (!created) {
        existed = NameTaken(created.Error());
        error = ErrorText(created.Error());
        return false;
    }
    std::FILE* file = *created;
    const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write. The file is closed even when the write itself fell short.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = "the file could not be written in full";
    // Takes away the partial file, which a later run would otherwise find there and report as
    // holding other bytes.
    RemoveFileQuietly(utf8);
    return false;
}

}  // namespace

std::size_t VoiceResult::Count(MergeMap::VoiceFileStatus status) const {
    std::size_t count = 0;
    for (const std::vector<MergeMap::VoiceFile>& source : files)
        count += static_cast<std::size_t>(
            std::count_if(source.begin(), source.end(), [&](const MergeMap::VoiceFile& f) { return f.status == status; }));
    return count;
}

std::vector<std::string> VoiceResultLines(const VoiceResult& result) {
    using Status = MergeMap::VoiceFileStatus;
    std::vector<std::string> lines{"voice files: " + std::to_string(result.Count(Status::Copied)) + " copied, " +
                                   std::to_string(result.Count(Status::Same)) + " already there, " +
                                   std::to_string(result.Count(Status::Differs)) + " left (other bytes are there)"};
    for (const std::vector<MergeMap::VoiceFile>& source : result.files)
        for (const MergeMap::VoiceFile& file : source)
            if (file.status == Status::Differs)
                lines.push_back("voice file left: " + file.to + " holds other bytes than " + file.from);
    return lines;
}

std::vector<VoiceSource> VoiceSourcesOf(const MergeMap& map) {
    std::vector<VoiceSource> sources;
    // A plugin's own records carry the index that follows its masters: with two masters, indices
    // 00 and 01 are theirs and its own records begin with 02.
    const std::uint32_t mergedOwn = static_cast<std::uint32_t>(map.masters.size());
    for (const MergeMap::Source& source : map.sources) {
        // Added even when no INFO follows, so the sources keep the order and count of map.sources.
        VoiceSource& voices = sources.emplace_back();
        voices.name = source.name;
        const std::uint32_t own = static_cast<std::uint32_t>(source.masters.size());
        const auto add = [&](std::uint32_t from, std::uint32_t to) {
            // Leaves out records that belong to a master, on either side. With one master in the
            // source and three in the merge, 0x01000800 to 0x03000900 passes and gives the pair
            // 0x000800 and 0x000900.
            if (from >> 24 == own && to >> 24 == mergedOwn)
                voices.infos.push_back({from & ObjectIdMask, to & ObjectIdMask});
        };
        for (const MergeMap::Changed& record : source.changed)
            if (record.type == "INFO") add(record.from, record.to);
        for (const MergeMap::Unchanged& record : source.unchanged)
            if (record.type == "INFO") add(record.formId, record.formId);
    }
    return sources;
}

// docs/behaviour.md: Voice files follow their dialogue.
VoiceResult PutVoiceFiles(const VoiceRequest& request) {
    VoiceResult result;
    const fs::path data = PathFromUtf8(request.dataFolder);
    if (!IsPlainName(request.output)) {
        result.problems.push_back("\"" + request.output + "\" cannot name a folder of voice files");
        // One empty list per source, so that files can still be matched to request.sources by
        // index.
        result.files.resize(request.sources.size());
        return result;
    }
    FolderListing listing(result.problems);
    // Opened once for all sources and kept to the end of the run, because each FoundFile points
    // into these archives.
    const std::vector<std::unique_ptr<ArchiveFile>> archives = OpenArchives(data, listing, result.problems);
    for (const VoiceSource& source : request.sources) {
        // Comes before the name check, so a source that is skipped still has its empty list in
        // files.
        std::vector<MergeMap::VoiceFile>& put = result.files.emplace_back();
        if (!IsPlainName(source.name)) continue;
        SourceFiles found;
        FindLoose(data, source.name, found, listing);  // loose files come first
        FindArchived(archives, source.name, found);
        for (const VoiceInfo& info : source.infos) {
            // One INFO may have many files, such as one per race, sex, response number and
            // extension; null means it has none, and the loop does not run.
            const std::vector<FoundFile>* files = found.Of(info.from);
            for (std::size_t i = 0; files != nullptr && i < files->size(); ++i) {
                const FoundFile& file = (*files)[i];
                std::string error;
                const std::optional<std::vector<std::uint8_t>> bytes = BytesOf(file, error);
                if (!bytes) {
                    result.problems.push_back(error);
                    continue;
                }
                const std::string name = RenamedVoiceFile(file.name, info.to);
                const std::vector<std::string> parts = {"Sound", "Voice", request.output, file.race, file.sex};
                std::vector<std::string> shown;
                // Stays empty when nothing was put or found in place; such a file is a problem and
                // gets no entry in the map.
                std::optional<MergeMap::VoiceFileStatus> status;
                // Looks for the target before any folder is made, so a file that is already there
                // is compared and not overwritten.
                const std::vector<fs::path> there = FilesThere(data, parts, name, shown, listing);
                if (!there.empty()) {
                    status = StatusThere(there, *bytes, result.problems);
                } else if (const std::optional<fs::path> folder = TargetFolder(data, parts, shown, listing, result.problems)) {
                    bool existed = false;
                    shown.push_back(name);
                    if (WriteNew(*folder / PathFromUtf8(name), *bytes, existed, error)) {
                        status = MergeMap::VoiceFileStatus::Copied;
                        // Lets a later INFO or source with the same target name find this file and
                        // be compared with it.
                        listing.Made(*folder / PathFromUtf8(name), false);
                    }
                    else if (existed)  // something of that name came meanwhile, or is no file
                        status = MergeMap::VoiceFileStatus::Differs;
                    else
                        result.problems.push_back("Cannot write " + PathToUtf8(*folder / PathFromUtf8(name)) + ": " +
                                                  error);
                }
                if (!status) continue;
                put.push_back({file.from, ShownPath(shown), *status});
            }
        }
        // Ordered by target path, so the map does not depend on the order of the INFO records.
        std::sort(put.begin(), put.end(),
                  [](const MergeMap::VoiceFile& a, const MergeMap::VoiceFile& b) { return a.to < b.to; });
    }
    return result;
}
