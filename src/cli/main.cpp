// torvex-cli: the main window without a window. Its dialogs are answered and its events raised
// from the command line; whatever it prints is what the window would show.
#include "cli/Commands.h"
#include "cli/CommandDriver.h"
#include "messages/ErrorText.h"
#include "platform/LargePageMemory.h"
#include "platform/SystemFile.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>

// Release builds leave the forms to the system at exit; builds with checks (sanitizers, leak
// detection) free everything, so that a leak still shows.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVEX_CHECKED_BUILD
#endif
#endif
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define TORVEX_CHECKED_BUILD
#endif

namespace {
// docs/behaviour.md: Output that cannot be written is a failure.
// Whatever the command decided, output that did not reach standard output (a full disk, a closed
// device) makes the run a failure, said on standard error.
int FinishOutput(int status) {
    errno = 0;
    std::cout.flush();  // flushes stdout too, which keeps the system's reason in errno
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && std::ferror(stdout) == 0 && std::cout.good()) return status;
    std::cerr << "torvex-cli: cannot write the output: " << ErrorText(LastSystemError()) << '\n';
    return kExitFailed;
}

int Run(int argc, char** argv) {
    UseBinaryStandardStreams();
#ifndef TORVEX_CHECKED_BUILD
    UseLargePagesForSmallObjects();  // builds with checks watch each allocation instead
    LeaveDriversToTheSystem();  // "Memory at exit" in docs/behaviour.md
#endif
    CLI::App app{"Open, browse and merge Oblivion plugin (.esp) and master (.esm) files without a window.",
                 "torvex-cli"};
    app.allow_windows_style_options(false);  // "/name" is a path, as everywhere else
    app.set_version_flag("--version", std::string("torvex-cli ") + TORVEX_VERSION);
    app.require_subcommand(1);

    TreeOptions tree;
    CLI::App* treeCommand = app.add_subcommand(
        "tree", "Open each FILE as \"Open File\" would; print the file browser's nodes and the status line.");
    treeCommand->add_flag("--json", tree.json, "One JSON object per line");
    treeCommand->add_option("FILE", tree.files, "Plugin or master files, opened in this order")->required();

    MergeOptions merge;
    CLI::App* mergeCommand = app.add_subcommand(
        "merge",
        "Open the FILEs, drop their groups onto the merge list and press \"Merge\"; print the merge list "
        "and the status line.");
    mergeCommand->add_flag("--json", merge.json, "One JSON object per line");
    mergeCommand->add_flag("--master", merge.master, "Write a master file (.esm) instead of a plugin (.esp)");
    mergeCommand->add_flag("--game-ready", merge.gameReady,
                           "Check \"Game-ready (keep masters, fix FormIDs)\": carry everything the dropped groups "
                           "hold, keep the sources' masters and fix every FormID for them");
    bool noMap = false;
    mergeCommand->add_flag("--no-map", noMap,
                           "With --game-ready: write no merge map (OUTPUT.merge.json: every FormID the merge "
                           "changed, for each source) beside OUTPUT");
    mergeCommand
        ->add_option("--order", merge.order,
                     "With --game-ready, the order of the sources: \"game\" (the default) as the game loads them "
                     "(master files first, then by a plugins list or modification time), or \"opening\" as "
                     "given; a source always after its masters")
        ->check(CLI::IsMember({"game", "opening"}));
    mergeCommand->add_option("--load-order", merge.loadOrder,
                             "With --game-ready, a plugins list (loadorder.txt, Plugins.txt: one file name a "
                             "line) that orders the sources in place of their modification times");
    mergeCommand->add_option("--keep-map", merge.keepMap,
                             "With --game-ready, the merge map of an earlier merge (OLD.merge.json): every object it "
                             "held keeps the FormID it had there, new objects take none it used, and the objects "
                             "it held that are gone are reported");
    mergeCommand
        ->add_option("--data", merge.data,
                     "With --game-ready: the game's Data folder; every voice and lip file of the sources' "
                     "dialogue (loose there or in its .bsa archives) is put under Sound\\Voice\\OUTPUT there, "
                     "with the FormIDs of the merged file; nothing there is overwritten")
        ->type_name("DATA_FOLDER");
    mergeCommand
        ->add_option("-o,--output", merge.output,
                     "The merged file; the type's extension is appended when "
                     "it does not end with it")
        ->required();
    mergeCommand
        ->add_option("--drop", merge.drops,
                     "Drop the group nodes named GROUP (\"ACTI\" or \"ACTI-Group\") of the N-th FILE; repeatable, in "
                     "order. Without it every group node of every file is dropped")
        ->type_name("N:GROUP")
        ->allow_extra_args(false);
    mergeCommand->add_option("FILE", merge.files, "Plugin or master files, opened in this order")->required();

    CheckOptions check;
    CLI::App* checkCommand = app.add_subcommand(
        "check", "Report what a merge of the FILEs would lose or break: structure, header, masters, duplicates.");
    checkCommand->add_flag("--json", check.json, "One JSON object per file, then one for the files together");
    checkCommand->add_flag("--strict", check.strict, "Exit with status 1 on warnings too, not only on problems");
    checkCommand->add_option("--map", check.map,
                             "A merged file's OUTPUT.merge.json: say which FILEs still name its sources and "
                             "must be retargeted, and which of their references the merge renumbered");
    checkCommand->add_option("FILE", check.files, "Plugin or master files")->required();

    CLI::App* bsaCommand = app.add_subcommand("bsa", "Look inside the game's BSA archives (Oblivion's, version 103).");
    bsaCommand->require_subcommand(1);
    std::string bsaArchive, bsaPath, bsaOutput;
    bool bsaJson = false;
    CLI::App* bsaList = bsaCommand->add_subcommand("list", "List the files of ARCHIVE with their sizes and offsets.");
    bsaList->add_flag("--json", bsaJson, "One JSON object per line");
    bsaList->add_option("ARCHIVE", bsaArchive, "A .bsa archive")->required();
    CLI::App* bsaExtract = bsaCommand->add_subcommand(
        "extract", "Write the file at PATH inside ARCHIVE (letters in any case, '\\' or '/') to FILE.");
    bsaExtract->add_flag("--json", bsaJson, "One JSON object per line");
    bsaExtract->add_option("ARCHIVE", bsaArchive, "A .bsa archive")->required();
    bsaExtract->add_option("PATH", bsaPath, "The file's path inside the archive")->required();
    bsaExtract->add_option("-o,--output", bsaOutput, "The file to write (replaced at once when it exists)")
        ->required();

    RetargetOptions retarget;
    CLI::App* retargetCommand = app.add_subcommand(
        "retarget",
        "Rewrite PLUGIN, which names merged sources as masters, to name the merged file instead, with every "
        "FormID following the merge map; write it to NEW.");
    retargetCommand->add_flag("--json", retarget.json, "One JSON object per line");
    retargetCommand->add_option("--map", retarget.map, "The merged file's map, OUTPUT.merge.json")->required();
    retargetCommand->add_option("-o,--output", retarget.output, "The retargeted plugin, written as NEW")
        ->type_name("NEW")
        ->required();
    retargetCommand->add_flag("--keep-dangling", retarget.keepDangling,
                              "Write the plugin even when it points at objects of merged sources that the merged "
                              "file does not hold");
    retargetCommand->add_option("PLUGIN", retarget.plugin, "The plugin that depends on merged sources")->required();

    try {
        std::vector<std::string> arguments = CommandLineArguments(argc, argv);
        std::reverse(arguments.begin(), arguments.end());  // CLI11 takes the last argument first
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        // Gathered first: CLI11 ends its lines with std::endl, whose flush would lose the reason
        // of a failed write before FinishOutput can tell it.
        std::ostringstream help;
        const int status = app.exit(error, help, std::cerr) == 0 ? kExitOk : kExitUsage;
        std::cout << help.str();
        return status;
    }

    try {
        if (treeCommand->parsed()) return RunTree(tree, std::cout, std::cerr);
        merge.mergeMap = !noMap;
        if (mergeCommand->parsed()) return RunMerge(merge, std::cout, std::cerr);
        if (bsaList->parsed()) return RunBsaList(bsaArchive, bsaJson, std::cout, std::cerr);
        if (bsaExtract->parsed())
            return RunBsaExtract(bsaArchive, bsaPath, bsaOutput, bsaJson, std::cout, std::cerr);
        if (retargetCommand->parsed()) return RunRetarget(retarget, std::cout, std::cerr);
        return RunCheck(check, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "torvex-cli: " << error.what() << '\n';
        return kExitFailed;
    }
}
}  // namespace

// docs/behaviour.md: The command line.
int main(int argc, char** argv) { return FinishOutput(Run(argc, argv)); }
