// `torvex-cli bsa list` and `bsa extract`: a look inside the game's archives.
// docs/behaviour.md: Reading the game's archives.
#include "archive/BsaPath.h"
#include "assets/ArchiveFile.h"
#include "cli/Commands.h"
#include "merge/OutputFiles.h"
#include "merge/OutputName.h"
#include "merge/ReplacingFileWriter.h"
#include "messages/ErrorText.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"

#include <nlohmann/json.hpp>

namespace {

// Names inside an archive are the game's bytes in Windows-1252, as a plugin's are.
std::string ShownName(const std::string& bytes) { return EscapeControlCharacters(Windows1252ToUtf8(bytes)); }

// Returns null when the archive cannot be opened. The reason has then been written to err, so
// callers only have to return the failing status.
std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path, std::ostream& err) {
    std::string error;
    std::unique_ptr<ArchiveFile> archive = ArchiveFile::Open(path, error);
    if (!archive) err << ShownProgramText(error) << '\n';
    return archive;
}

}  // namespace

int RunBsaList(const std::string& archivePath, bool json, std::ostream& out, std::ostream& err) {
    const std::unique_ptr<ArchiveFile> archive = OpenArchive(archivePath, err);
    if (!archive) return kExitFailed;
    const std::vector<BsaFile>& files = archive->Directory().files;
    // The text form names the archive first and ends with the count. The JSON form has one object
    // per file and puts both the archive and the count in a last object, so each line can be
    // parsed alone.
    if (!json) out << ShownProgramText(archivePath) << '\n';
    for (const BsaFile& file : files) {
        if (json) {
            // The path is decoded but not escaped, since dump() escapes control characters itself;
            // the text branch has to use ShownName for that.
            const nlohmann::ordered_json line = {{"path", Windows1252ToUtf8(file.Path())},
                                                 {"size", file.storedSize},
                                                 {"offset", file.dataOffset},
                                                 {"compressed", file.compressed}};
            out << line.dump() << '\n';
        } else {
            out << "  " << ShownName(file.Path()) << "  (size " << file.storedSize << ", offset " << file.dataOffset
                << (file.compressed ? ", compressed)" : ")") << '\n';
        }
    }
    if (json)
        out << nlohmann::ordered_json{{"archive", ProgramTextToUtf8(archivePath)}, {"files", files.size()}}.dump()
            << '\n';
    else
        out << "files: " << files.size() << '\n';
    return kExitOk;
}

int RunBsaExtract(const std::string& archivePath, const std::string& path, const std::string& output, bool json,
                  std::ostream& out, std::ostream& err) {
    // Checked before the archive is opened, so an unusable output name is a usage error whatever
    // state the archive is in.
    if (!NamesAFile(output)) {
        err << "torvex-cli bsa extract: -o \"" << ShownProgramText(output) << "\" names no file\n";
        return kExitUsage;
    }
    const std::unique_ptr<ArchiveFile> archive = OpenArchive(archivePath, err);
    if (!archive) return kExitFailed;
    // Null when the archive has no file of that path. The pointer is not owned here and is read
    // again for the closing report, so archive is kept until the function returns.
    const BsaFile* file = FindBsaFile(archive->Directory(), path);
    if (file == nullptr) {
        err << "torvex-cli bsa extract: " << ShownProgramText(archivePath) << " holds no file "
            << ShownProgramText(path) << '\n';
        return kExitFailed;
    }
    std::string error;
    // The whole content is in memory before the output is touched, so an entry that cannot be read
    // leaves an existing output file as it was.
    const std::optional<std::vector<std::uint8_t>> contents = archive->Contents(*file, error);
    if (!contents) {
        err << ShownProgramText(error) << '\n';
        return kExitFailed;
    }
    // Declared before the writer that is built on it, and therefore destroyed after it.
    OutputFiles files;
    ReplacingFileWriter writer(files, output);
    // The steps run in this order and stop at the first that fails, whose error Failure() then
    // gives. Empty contents skip Write, as data() of an empty vector may be null, but still go
    // through Open and Commit.
    if (!writer.Open() || (!contents->empty() && !writer.Write(contents->data(), contents->size())) || !writer.Commit()) {
        err << "Cannot write " << ShownProgramText(ErrorText(writer.Failure())) << '\n';
        return kExitFailed;
    }
    // The size reported is the number of bytes written to the output, which for a compressed entry
    // can differ from the stored size that the list shows.
    if (json)
        out << nlohmann::ordered_json{{"extracted", Windows1252ToUtf8(file->Path())},
                                      {"to", ProgramTextToUtf8(output)},
                                      {"size", contents->size()}}
                   .dump()
            << '\n';
    else
        out << "extracted " << ShownName(file->Path()) << " (" << contents->size() << " bytes) to "
            << ShownProgramText(output) << '\n';
    return kExitOk;
}
