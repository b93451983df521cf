// The command line as a user runs it, whole process, against baselines measured in the same run:
//   1. `merge` of every group of a generated 256 MB master, beyond its load (the merge's time less
//      the `tree` of the same file), against copying the file in 1 MB blocks;
//   2. `merge` of every group of many small plugins against their `tree`, at two counts, to show
//      that the merge grows linearly;
//   3. `merge` of one plugin of 16 000 GLOB groups against its `tree`;
//   4. `tree` of the 256 MB master against a plain read of the file by `dd bs=1M`, both whole
//      processes run by turns (and one read in 1 MB blocks by this process, for scale);
//   5. `merge --game-ready` of a load order of 50, 100 and 250 generated plugins (shared masters,
//      patches of other plugins, colliding objects, overrides of the same cells) against their
//      `tree`, with the merge's peak memory against the plugins' bytes;
//   6. `merge --game-ready --master` of the 256 MB master with a 64 MB master whose own objects
//      have the same FormIDs against `cat` of both into one file, with its peak memory against the
//      two files' bytes, and the share of its merge map in both;
//   7. `merge --game-ready` of 1000 and 2000 small plugins against their `tree`, to show that it
//      grows linearly.
// Every figure is the best of several runs, with the range of the runs beside it.
//
//   bench_cli [FOLDER [TORVEX_CLI [game-ready|colliding|small-game-ready]]]   (default
//                                     /tmp/torvex-cli-bench and the torvex-cli built with it; the large
//                                     inputs are made once and kept in FOLDER; "game-ready" runs the
//                                     rows of 5 alone, "colliding" those of 6, "small-game-ready" those
//                                     of 7)
#include "LoadOrderSet.h"
#include "MasterGenerator.h"
#include "PluginSets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Runs = 5;

struct Timing {
    double best = 1e30, worst = 0;
    void Add(double seconds) {
        best = std::min(best, seconds);
        worst = std::max(worst, seconds);
    }
};

// Runs the program with its output thrown away (or written to standardOutput); returns the seconds
// it took, and its peak resident memory in KB where asked.
double RunSeconds(const std::vector<std::string>& arguments, long* peakKb = nullptr,
                  const char* standardOutput = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, standardOutput, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot run " + arguments[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    if (peakKb != nullptr) *peakKb = std::max(*peakKb, usage.ru_maxrss);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " " + arguments[1] + " failed");
    return seconds;
}

// Each run writes a new file where `writes` is given: a file that is there would hold its pages in
// the system's cache until it is replaced, which a copy over it (truncated when opened) does not.
Timing Time(const std::vector<std::string>& arguments, const std::string& writes = "", long* peakKb = nullptr) {
    Timing timing;
    for (int i = 0; i < Runs; ++i) {
        if (!writes.empty()) std::filesystem::remove(writes);
        timing.Add(RunSeconds(arguments, peakKb));
    }
    return timing;
}

double Read(const std::string& path, const std::string& copyTo) {
    std::vector<char> block(1 << 20);
    const auto start = Clock::now();
    const int in = open(path.c_str(), O_RDONLY);
    const int out = copyTo.empty() ? -1 : open(copyTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (;;) {
        const auto got = read(in, block.data(), block.size());
        if (got <= 0) break;
        if (out >= 0 && write(out, block.data(), static_cast<std::size_t>(got)) != got)
            throw std::runtime_error("copy failed");
    }
    close(in);
    if (out >= 0) close(out);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Work>
Timing TimeWork(Work work) {
    Timing timing;
    for (int i = 0; i < Runs; ++i) timing.Add(work());
    return timing;
}

std::string Range(const Timing& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s (runs %.3f-%.3f)", t.best, t.best, t.worst);
    return text;
}

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& files) {
    arguments.insert(arguments.end(), files.begin(), files.end());
    return arguments;
}

// The merge (with options, such as --game-ready) against the tree of the same files, with the
// peak memory of both against the files' bytes.
void MergeAgainstTree(const std::string& cli, const std::string& what, const std::vector<std::string>& files,
                      const std::string& output, double* mergeSeconds = nullptr,
                      const std::vector<std::string>& options = {}) {
    long treeKb = 0, mergeKb = 0;
    const Timing tree = Time(With({cli, "tree"}, files), "", &treeKb);
    std::vector<std::string> merging{cli, "merge"};
    merging.insert(merging.end(), options.begin(), options.end());
    merging.insert(merging.end(), {"-o", output});
    const Timing merge = Time(With(merging, files), output, &mergeKb);
    double bytes = 0;
    for (const std::string& file : files) bytes += static_cast<double>(std::filesystem::file_size(file));
    std::printf("%s: merge %s, tree %s, ratio %.2f (target: at most 3); peak memory %.1f MB (tree %.1f MB), %.1f x "
                "the files' bytes\n",
                what.c_str(), Range(merge).c_str(), Range(tree).c_str(), merge.best / tree.best, mergeKb / 1024.0,
                treeKb / 1024.0, mergeKb * 1024.0 / bytes);
    if (mergeSeconds != nullptr) *mergeSeconds = merge.best;
    std::filesystem::remove(output + ".merge.json");
}

// The game-ready merge of a generated load order, against its tree; its time and memory per byte
// are what must stay level as the count grows.
void GameReadyLoadOrder(const std::string& cli, const std::filesystem::path& folder, int count) {
    const LoadOrderSet set = WriteLoadOrderSet((folder / ("loadorder" + std::to_string(count))).string(), count);
    const std::string output = (folder / "ready.esp").string();
    long treeKb = 0, mergeKb = 0;
    const Timing tree = Time(With({cli, "tree"}, set.plugins), "", &treeKb);
    const Timing merge = Time(With({cli, "merge", "--game-ready", "-o", output}, set.plugins), output, &mergeKb);
    const double megabytes = static_cast<double>(set.bytes) / (1 << 20);
    std::printf("game-ready merge of %d plugins (%.1f MB): merge %s, tree %s, ratio %.2f; %.3f s per MB; peak "
                "memory %.1f MB (tree %.1f MB), %.1f x the plugins' bytes\n",
                count, megabytes, Range(merge).c_str(), Range(tree).c_str(), merge.best / tree.best,
                merge.best / megabytes, mergeKb / 1024.0, treeKb / 1024.0, mergeKb / 1024.0 / megabytes);
    std::filesystem::remove(output);
    std::filesystem::remove(output + ".merge.json");
}

// The 256 MB master with a 64 MB master whose own objects have the same FormIDs, game-ready,
// against cat of both into one file, by turns; and the same merge without its map, for the map's
// share of the time and the peak memory.
void CollidingMasters(const std::string& cli, const std::filesystem::path& folder, const std::string& master) {
    const std::string other = (folder / "other.esm").string();
    if (!std::filesystem::exists(other)) WriteLargeMaster(other, 64ull << 20, 2);
    const std::string ready = (folder / "ready.esm").string();
    const std::string joined = (folder / "joined.esm").string();
    long readyKb = 0, withoutMapKb = 0;
    Timing gameReady, withoutMap, cat;
    for (int i = 0; i < Runs; ++i) {
        // Both outputs new in every run: a file put in the place of an older one costs the system
        // the older one's removal, which the map would otherwise pay alone.
        std::filesystem::remove(ready);
        std::filesystem::remove(ready + ".merge.json");
        gameReady.Add(RunSeconds({cli, "merge", "--game-ready", "--master", "-o", ready, master, other}, &readyKb));
        std::filesystem::remove(ready);
        withoutMap.Add(
            RunSeconds({cli, "merge", "--game-ready", "--master", "--no-map", "-o", ready, master, other}, &withoutMapKb));
        std::filesystem::remove(joined);
        cat.Add(RunSeconds({"/bin/cat", master, other}, nullptr, joined.c_str()));
    }
    const double bothBytes =
        static_cast<double>(std::filesystem::file_size(master) + std::filesystem::file_size(other));
    std::printf("256 MB master with a 64 MB master of colliding objects: game-ready merge %s; cat of both into one "
                "%s; ratio %.2f (target: at most 2); peak memory %.0f MB, %.2f x the two files' bytes (target: at "
                "most 1.3)\n",
                Range(gameReady).c_str(), Range(cat).c_str(), gameReady.best / cat.best, readyKb / 1024.0,
                readyKb * 1024.0 / bothBytes);
    std::printf("  the same merge without its map: %s, peak memory %.0f MB; the map's share %.3f s, %.0f MB\n",
                Range(withoutMap).c_str(), withoutMapKb / 1024.0, gameReady.best - withoutMap.best,
                (readyKb - withoutMapKb) / 1024.0);
    for (const std::string& written : {ready, ready + ".merge.json", joined}) std::filesystem::remove(written);
}

// Game-ready merges of 1000 and 2000 of the small plugins against their tree, to show that it grows
// linearly.
void SmallPluginsGameReady(const std::string& cli, const std::vector<std::string>& small, const std::string& output) {
    const std::vector<std::string> thousand(small.begin(), small.begin() + 1000);
    const std::vector<std::string> twoThousand(small.begin(), small.begin() + 2000);
    double ready1000 = 0, ready2000 = 0;
    MergeAgainstTree(cli, "1000 small plugins, game-ready", thousand, output, &ready1000, {"--game-ready"});
    MergeAgainstTree(cli, "2000 small plugins, game-ready", twoThousand, output, &ready2000, {"--game-ready"});
    std::printf("twice the plugins, game-ready: %.2f x the merge time (linear: 2)\n", ready2000 / ready1000);
    std::filesystem::remove(output);
}

int Run(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/torvex-cli-bench";
    const std::string cli = argc > 2 ? argv[2] : TORVEX_CLI_PATH;
    std::filesystem::create_directories(folder);
    if (argc > 3 && std::string(argv[3]) == "game-ready") {  // its rows alone
        for (int count : {50, 100, 250}) GameReadyLoadOrder(cli, folder, count);
        return 0;
    }
    const std::string master = (folder / "master.esm").string();
    if (!std::filesystem::exists(master)) WriteLargeMaster(master, 256ull << 20);
    if (argc > 3 && std::string(argv[3]) == "small-game-ready") {  // its rows alone
        SmallPluginsGameReady(cli, WriteSmallPlugins((folder / "small").string(), 2000),
                              (folder / "merged.esp").string());
        return 0;
    }
    if (argc > 3 && std::string(argv[3]) == "colliding") {  // its rows alone
        CollidingMasters(cli, folder, master);
        return 0;
    }
    const std::string globs = (folder / "globs.esp").string();
    if (!std::filesystem::exists(globs)) WriteManyGroupsPlugin(globs, 16000);
    const std::vector<std::string> small = WriteSmallPlugins((folder / "small").string(), 3200);
    const std::vector<std::string> half(small.begin(), small.begin() + 1600);
    const std::string output = (folder / "merged.esp").string();

    // 1. The master's merge beyond its load, against a copy.
    Read(master, "");  // into the cache
    const std::string copied = (folder / "copy.esm").string();
    const Timing copy = TimeWork([&] {
        std::filesystem::remove(copied);
        return Read(master, copied);
    });
    const Timing tree = Time({cli, "tree", master});
    const Timing merge = Time({cli, "merge", "-o", output, master}, output);
    std::printf(
        "256 MB master: merge %s, tree %s; merge beyond its load %.3f s; copy in 1 MB blocks %s; ratio %.2f "
        "(target: at most 1.5)\n",
        Range(merge).c_str(), Range(tree).c_str(), merge.best - tree.best, Range(copy).c_str(),
        (merge.best - tree.best) / copy.best);

    // 2. Many small plugins, at two counts.
    double merge1600 = 0, merge3200 = 0;
    MergeAgainstTree(cli, "1600 small plugins", half, output, &merge1600);
    MergeAgainstTree(cli, "3200 small plugins", small, output, &merge3200);
    std::printf("twice the plugins: %.2f x the merge time (linear: 2)\n", merge3200 / merge1600);

    // 3. One file of 16 000 groups.
    MergeAgainstTree(cli, "16 000 GLOB groups in one file", {globs}, output);

    // 4. The master's tree against a plain read by dd, by turns.
    Timing treeByTurns, dd;
    for (int i = 0; i < Runs; ++i) {
        treeByTurns.Add(RunSeconds({cli, "tree", master}));
        dd.Add(RunSeconds({"/bin/dd", "if=" + master, "of=/dev/null", "bs=1M", "status=none"}));
    }
    const Timing plain = TimeWork([&] { return Read(master, ""); });
    std::printf("256 MB master: tree %s; dd bs=1M %s; ratio %.2f (target: at most 2); read in 1 MB blocks by this "
                "process %s\n",
                Range(treeByTurns).c_str(), Range(dd).c_str(), treeByTurns.best / dd.best, Range(plain).c_str());
    std::filesystem::remove(copied);
    std::filesystem::remove(output);

    // 5. Game-ready merges of whole load orders.
    for (int count : {50, 100, 250}) GameReadyLoadOrder(cli, folder, count);

    // 6. The master with a master of colliding objects, game-ready, against cat, by turns.
    CollidingMasters(cli, folder, master);

    // 7. Game-ready merges of many small plugins, at two counts.
    SmallPluginsGameReady(cli, small, output);
    return 0;
}

}  // namespace

// A timed command that fails ends the bench with what failed: its figures would mean nothing.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_cli: %s\n", failure.what());
        return 1;
    }
}
