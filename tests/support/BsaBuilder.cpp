#include "support/BsaBuilder.h"

#include "format/Compression.h"
#include "format/LittleEndian.h"
#include "platform/SystemFile.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace bsa_builder {
namespace {

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    StoreUInt32LE(bytes.data() + at, value);
}
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    bytes.resize(bytes.size() + 4);
    PutU32(bytes, bytes.size() - 4, value);
}

}  // namespace

BuiltBsa BuildBsa(const std::vector<BsaEntry>& files, bool compressedByDefault) {
    // The folders in the order they first appear, each with its files in the given order.
    std::vector<std::string> folders;
    std::vector<std::vector<const BsaEntry*>> folderFiles;
    for (const BsaEntry& file : files) {
        std::size_t index = 0;
        while (index < folders.size() && folders[index] != file.folder) ++index;
        if (index == folders.size()) {
            folders.push_back(file.folder);
            folderFiles.emplace_back();
        }
        folderFiles[index].push_back(&file);
    }
    std::size_t folderNamesLength = 0;
    for (const std::string& folder : folders) folderNamesLength += folder.size() + 1;
    std::size_t fileNamesLength = 0;
    for (const BsaEntry& file : files) fileNamesLength += file.name.size() + 1;

    BuiltBsa built;
    std::vector<std::uint8_t>& bytes = built.bytes;
    bytes = {'B', 'S', 'A', 0};
    AppendU32(bytes, 103);
    AppendU32(bytes, 36);
    AppendU32(bytes, 0x1 | 0x2 | 0x700 | (compressedByDefault ? 0x4u : 0u));
    AppendU32(bytes, static_cast<std::uint32_t>(folders.size()));
    AppendU32(bytes, static_cast<std::uint32_t>(files.size()));
    AppendU32(bytes, static_cast<std::uint32_t>(folderNamesLength));
    AppendU32(bytes, static_cast<std::uint32_t>(fileNamesLength));
    AppendU32(bytes, 0);

    for (std::size_t folder = 0; folder < folders.size(); ++folder) {
        built.folderRecords.push_back(bytes.size());
        bytes.resize(bytes.size() + 16);  // hash 0, count and offset filled below
    }
    std::vector<const BsaEntry*> ordered;
    for (std::size_t folder = 0; folder < folders.size(); ++folder) {
        const std::size_t record = built.folderRecords[folder];
        PutU32(bytes, record + 8, static_cast<std::uint32_t>(folderFiles[folder].size()));
        PutU32(bytes, record + 12, static_cast<std::uint32_t>(bytes.size() + fileNamesLength));
        built.folderNames.push_back(bytes.size());
        if (folders[folder].size() + 1 > 255) throw std::invalid_argument("folder name too long for a BSA");
        bytes.push_back(static_cast<std::uint8_t>(folders[folder].size() + 1));
        bytes.insert(bytes.end(), folders[folder].begin(), folders[folder].end());
        bytes.push_back(0);
        for (const BsaEntry* file : folderFiles[folder]) {
            built.fileRecords.push_back(bytes.size());
            bytes.resize(bytes.size() + 16);  // hash 0, size and offset filled below
            ordered.push_back(file);
        }
    }
    built.fileNames = bytes.size();
    for (const BsaEntry* file : ordered) {
        bytes.insert(bytes.end(), file->name.begin(), file->name.end());
        bytes.push_back(0);
    }
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        const BsaEntry& file = *ordered[index];
        const bool compressed = compressedByDefault != file.toggled;
        const std::vector<std::uint8_t> stored = compressed ? DeflateRecordData(file.contents) : file.contents;
        const std::size_t record = built.fileRecords[index];
        PutU32(bytes, record + 8, static_cast<std::uint32_t>(stored.size()) | (file.toggled ? 0x40000000u : 0u));
        PutU32(bytes, record + 12, static_cast<std::uint32_t>(bytes.size()));
        built.fileData.push_back(bytes.size());
        bytes.insert(bytes.end(), stored.begin(), stored.end());
    }
    return built;
}

std::vector<std::uint8_t> Contents(std::string_view text) { return {text.begin(), text.end()}; }

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path target = PathFromUtf8(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace bsa_builder
