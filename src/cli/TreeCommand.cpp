#include "cli/Commands.h"
#include "cli/CommandDriver.h"
#include "cli/GameText.h"
#include "cli/NodeListing.h"
#include "platform/SystemFile.h"
#include "platform/TerminalText.h"

namespace {
// docs/behaviour.md: tree says what a file that is not Oblivion's is.
// The window shows such a file's completion like any other's; a person at the command line is
// told what the file is instead.
void SayWhatForeignFilesAre(const std::vector<std::string>& opened, std::ostream& err) {
    for (const std::string& path : opened) {
        const Expected<std::vector<std::uint8_t>, FileError> start = ReadFileStart(path, GameDetectionBytes);
        if (!start) continue;
        const FileGame game = DetectGame(*start);
        if (game != FileGame::Oblivion)
            err << "torvex-cli: " << ShownProgramText(path) << ": " << GameDescription(game) << '\n';
    }
}
}  // namespace

int RunTree(const TreeOptions& options, std::ostream& out, std::ostream& err) {
    const CommandProgram program = MakeCommandProgram();
    FormDriver& driver = program->Driver();
    std::vector<std::string> opened;
    bool allOpened = true;
    for (const std::string& path : options.files) {
        allOpened = driver.Open(path).kind == FormOutcomeKind::Loaded;
        if (!allOpened) break;  // the status line says why
        opened.push_back(path);
    }
    for (const std::string& piece : ListNodePieces(*driver.Form().TreeView1->Items(), options.json))
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    PrintReport({}, driver.Status(), driver.Errors(), options.json, out, err);
    SayWhatForeignFilesAre(opened, err);
    return allOpened ? kExitOk : kExitFailed;
}
