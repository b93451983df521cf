#include "archive/BsaArchive.h"

#include "archive/BsaLayout.h"
#include "format/ByteReader.h"
#include "format/Compression.h"

#include <string_view>

namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

// The counts and lengths of the header, each already read.
struct BsaHeader {
    std::uint32_t flags = 0;
    std::uint32_t folderCount = 0;
    std::uint32_t fileCount = 0;
    std::uint32_t folderNamesLength = 0;
    std::uint32_t fileNamesLength = 0;

    // Where the file names begin: after the folder records and every folder's name and records.
    std::uint64_t FileNamesStart() const {
        return BsaHeaderSize + std::uint64_t{BsaFolderRecordSize} * folderCount + folderCount + folderNamesLength +
               std::uint64_t{BsaFileRecordSize} * fileCount;
    }
    std::uint64_t DirectorySize() const { return FileNamesStart() + fileNamesLength; }
};

std::optional<BsaHeader> ReadHeader(ByteSpan bytes, std::uint64_t archiveSize, BsaProblem& problem) {
    const auto fail = [&](std::uint64_t offset, std::string message) -> std::optional<BsaHeader> {
        problem = {offset, std::move(message)};
        return std::nullopt;
    };
    if (bytes.size() < BsaHeaderSize)
        return fail(0, "the header is cut short: " + Number(bytes.size()) + " of its " + Number(BsaHeaderSize) +
                           " bytes");
    if (TextAt(bytes, BsaMagicOffset, 4) != std::string_view("BSA\0", 4))
        return fail(BsaMagicOffset, "not a BSA archive: it does not begin with \"BSA\\0\"");
    const std::uint32_t version = U32At(bytes, BsaVersionOffset);
    if (version != BsaVersionOblivion)
        return fail(BsaVersionOffset, "version " + Number(version) + ": only Oblivion's archives (version " +
                                          Number(BsaVersionOblivion) + ") are read");
    const std::uint32_t foldersAt = U32At(bytes, BsaFoldersAtOffset);
    if (foldersAt != BsaHeaderSize)
        return fail(BsaFoldersAtOffset, "the folder records are said to begin at byte " + Number(foldersAt) +
                                            ", not right after the header at byte " + Number(BsaHeaderSize));
    BsaHeader header;
    header.flags = U32At(bytes, BsaFlagsOffset);
    if (header.flags & BsaFlagBigEndian)
        return fail(BsaFlagsOffset, "an Xbox 360 archive (big-endian numbers), which is not read");
    if (!(header.flags & BsaFlagFolderNames)) return fail(BsaFlagsOffset, "the archive keeps no folder names");
    if (!(header.flags & BsaFlagFileNames)) return fail(BsaFlagsOffset, "the archive keeps no file names");
    header.folderCount = U32At(bytes, BsaFolderCountOffset);
    header.fileCount = U32At(bytes, BsaFileCountOffset);
    header.folderNamesLength = U32At(bytes, BsaFolderNamesLengthOffset);
    header.fileNamesLength = U32At(bytes, BsaFileNamesLengthOffset);
    if (header.DirectorySize() > archiveSize)
        return fail(BsaFolderCountOffset, "the directory of " + Number(header.folderCount) + " folders and " +
                                              Number(header.fileCount) + " files takes " +
                                              Number(header.DirectorySize()) + " bytes, more than the archive's " +
                                              Number(archiveSize));
    // Each folder name takes at least its NUL, each file name too.
    if (header.folderNamesLength < header.folderCount)
        return fail(BsaFolderNamesLengthOffset, "the folder names are said to take " +
                                                    Number(header.folderNamesLength) + " bytes, fewer than the " +
                                                    Number(header.folderCount) + " folders need");
    if (header.fileNamesLength < header.fileCount)
        return fail(BsaFileNamesLengthOffset, "the file names are said to take " + Number(header.fileNamesLength) +
                                                  " bytes, fewer than the " + Number(header.fileCount) +
                                                  " files need");
    return header;
}

}  // namespace

std::string BsaFile::Path() const { return folder.empty() ? name : folder + '\\' + name; }

std::optional<std::uint64_t> BsaDirectorySize(ByteSpan header, std::uint64_t archiveSize, BsaProblem& problem) {
    const std::optional<BsaHeader> read = ReadHeader(header, archiveSize, problem);
    if (!read) return std::nullopt;
    return read->DirectorySize();
}

// docs/behaviour.md: Reading the game's archives.
std::optional<BsaArchive> ReadBsaDirectory(ByteSpan bytes, std::uint64_t archiveSize, BsaProblem& problem) {
    const std::optional<BsaHeader> header = ReadHeader(bytes, archiveSize, problem);
    if (!header) return std::nullopt;
    const auto fail = [&](std::uint64_t offset, std::string message) -> std::optional<BsaArchive> {
        problem = {offset, std::move(message)};
        return std::nullopt;
    };
    if (bytes.size() < header->DirectorySize())
        return fail(bytes.size(), "the directory is cut short: " + Number(bytes.size()) + " of its " +
                                      Number(header->DirectorySize()) + " bytes");

    const bool compressedByDefault = (header->flags & BsaFlagCompressed) != 0;
    BsaArchive archive;
    archive.flags = header->flags;
    // DirectorySize is within bytes, so every file record and name read below is too; what the
    // counts promise is checked against what the folders hold.
    archive.files.reserve(header->fileCount);
    const std::uint64_t fileNamesStart = header->FileNamesStart();
    ByteReader blocks(bytes.first(static_cast<std::size_t>(fileNamesStart)));
    blocks.Skip(BsaHeaderSize + std::size_t{BsaFolderRecordSize} * header->folderCount);
    for (std::uint32_t folder = 0; folder < header->folderCount; ++folder) {
        const std::uint64_t record = BsaHeaderSize + std::uint64_t{BsaFolderRecordSize} * folder;
        const std::uint32_t fileCount = U32At(bytes, record + BsaFolderFileCountOffset);
        const std::uint32_t blockAt = U32At(bytes, record + BsaFolderBlockOffset);
        // The record points at the folder's name, counted as if the file names came before it.
        const std::uint64_t expected = blocks.Offset() + std::uint64_t{header->fileNamesLength};
        if (blockAt != expected)
            return fail(record + BsaFolderBlockOffset,
                        "folder " + Number(folder + 1) + " of " + Number(header->folderCount) +
                            " is said to begin at " + Number(blockAt) + " (less the file names' " +
                            Number(header->fileNamesLength) + " bytes), but its name is at byte " +
                            Number(blocks.Offset()));
        const std::uint64_t nameAt = blocks.Offset();
        ByteSpan lengthByte;
        std::string_view name;
        if (!blocks.ReadBytes(1, lengthByte) || !blocks.ReadText(lengthByte[0], name))
            return fail(nameAt, "the name of folder " + Number(folder + 1) + " runs past the directory");
        if (name.empty() || name.back() != '\0')
            return fail(nameAt, "the name of folder " + Number(folder + 1) + " does not end with a NUL");
        name.remove_suffix(1);
        if (name.find('\0') != std::string_view::npos)
            return fail(nameAt, "the name of folder " + Number(folder + 1) + " holds a NUL");
        for (std::uint32_t file = 0; file < fileCount; ++file) {
            const std::uint64_t fileRecord = blocks.Offset();
            ByteSpan recordBytes;
            if (!blocks.ReadBytes(BsaFileRecordSize, recordBytes))
                return fail(fileRecord, "folder " + Number(folder + 1) + " holds " + Number(fileCount) +
                                            " files, more than the archive's " + Number(header->fileCount));
            BsaFile entry;
            entry.folder = std::string(name);
            entry.recordOffset = fileRecord;
            const std::uint32_t sizeField = U32At(recordBytes, BsaFileSizeOffset);
            entry.storedSize = sizeField & BsaFileSizeMask;
            entry.compressed = compressedByDefault != ((sizeField & BsaFileCompressionToggle) != 0);
            entry.dataOffset = U32At(recordBytes, BsaFileDataOffset);
            if (entry.dataOffset > archiveSize || entry.storedSize > archiveSize - entry.dataOffset)
                return fail(fileRecord + BsaFileSizeOffset,
                            "the data of file " + Number(archive.files.size() + 1) + " (" + Number(entry.storedSize) +
                                " bytes at byte " + Number(entry.dataOffset) + ") runs past the archive's end at byte " +
                                Number(archiveSize));
            archive.files.push_back(std::move(entry));
        }
    }
    if (archive.files.size() != header->fileCount || blocks.Offset() != fileNamesStart)
        return fail(blocks.Offset(), "the folders hold " + Number(archive.files.size()) +
                                         " files and their names, where the header declares " +
                                         Number(header->fileCount) + " files and " +
                                         Number(header->folderNamesLength) + " bytes of folder names");

    // The file names, one after another with their NULs, in the order of the file records.
    std::string_view names = TextAt(bytes, fileNamesStart, header->fileNamesLength);
    std::uint64_t at = fileNamesStart;
    for (BsaFile& file : archive.files) {
        const std::size_t end = names.find('\0');
        if (end == std::string_view::npos)
            return fail(at, "the file names end before the name of file " +
                                Number(static_cast<std::uint64_t>(&file - archive.files.data()) + 1));
        file.name = std::string(names.substr(0, end));
        names.remove_prefix(end + 1);
        at += end + 1;
    }
    if (!names.empty())
        return fail(at, Number(names.size()) + " bytes are left after the last file name");
    return archive;
}

std::optional<BsaArchive> ReadBsa(ByteSpan bytes, BsaProblem& problem) {
    return ReadBsaDirectory(bytes, bytes.size(), problem);
}

std::optional<std::vector<std::uint8_t>> BsaFileContents(const BsaFile& file, ByteSpan stored, BsaProblem& problem) {
    if (!file.compressed) return std::vector<std::uint8_t>(stored.begin(), stored.end());
    if (stored.size() < 4) {
        problem = {file.dataOffset, "the compressed data of " + Number(stored.size()) +
                                        " bytes is too short to hold its size"};
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> contents = InflateRecordData(stored);
    if (!contents)
        problem = {file.dataOffset, "the compressed data does not inflate to the " +
                                        Number(U32At(stored, 0)) + " bytes it declares"};
    return contents;
}

ByteSpan BsaStoredBytes(ByteSpan archive, const BsaFile& file) {
    return archive.subspan(file.dataOffset, file.storedSize);
}
