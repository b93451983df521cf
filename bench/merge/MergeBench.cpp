// How fast the merge list takes a big drop and how fast a big merge list is written, each against
// a baseline measured in the same run:
//   drop:  a group of 100 000 records onto a list of 100 000 entries, against sorting the 200 000
//          names once (the least a sorted drop must do);
//   merge: a 256 MB merge list written to /tmp, against copying a file of the same size with
//          read()/write() in 1 MB blocks: once a list of a million small records (the worst case
//          for the walk), and once every group of a generated Oblivion.esm-shaped master, opened
//          as a user would (most of its bytes are in its worldspace);
//   game-ready: the same master merged game-ready, against its described merge in the same run
//          (the whole source read at every depth, every record's FormIDs looked at).
#include "app/Unit1.h"
#include "forms/ScriptedPlatform.h"
#include "merge/MergedFileWriter.h"
#include "MasterGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#define read _read
#define write _write
#define close _close
constexpr int BinaryFlag = _O_BINARY;
#else
#include <unistd.h>
constexpr int BinaryFlag = 0;
#endif

namespace {
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

template <class Work>
double BestOf(int runs, Work work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) best = std::min(best, work());
    return best;
}

// A group node of the file browser with count records of dataSize data bytes each.
// With scattered names the sorted merge list visits the records in an order unlike the one they
// were made in, as editor IDs are unlike a file's order; otherwise in the same order.
TTreeNode* AddGroup(TForm1& form, TTreeNode* file, const char* type, int count, std::uint32_t dataSize,
                    bool scattered = true) {
    TTreeNode* group = form.TreeView1->Items()->AddChild(file, std::string(type) + "-Group");
    char name[32];
    for (int i = 0; i < count; ++i) {
        IObj* record = form.Records.Make();
        record->Size = dataSize;
        std::memcpy(record->Type, type, 4);
        RawBytes bytes = MakeRawBytes(dataSize + 20);
        std::memset(bytes.get(), 0, dataSize + 20);
        std::memcpy(bytes.get(), type, 4);
        std::memcpy(bytes.get() + 4, &dataSize, 4);
        record->Raw = std::move(bytes);
        const unsigned number = scattered ? (static_cast<unsigned>(i) * 7919u) % static_cast<unsigned>(count) : static_cast<unsigned>(i);
        std::snprintf(name, sizeof name, "%s%07u", type, number);
        form.TreeView1->Items()->AddChild(group, name)->SetData(record);
    }
    return group;
}

void Drop(TForm1& form, TTreeNode* group) {
    form.TreeView1->SetSelected(group);
    bool accept = true;
    form.TreeView2DragOver(form.TreeView2, form.TreeView1, 0, 0, TDragState::dsDragMove, accept);
    form.TreeView2DragDrop(form.TreeView2, form.TreeView1, 0, 0);
}

void BenchDrop(TApplication& app) {
    constexpr int Records = 100000;
    TForm1* form = nullptr;
    app.CreateForm(form);
    TTreeNode* file = form->TreeView1->Items()->Add(nullptr, "bench.esp");
    Drop(*form, AddGroup(*form, file, "BOOK", Records, 16));
    TTreeNode* acti = AddGroup(*form, file, "ACTI", Records, 16);

    const auto dropStart = Clock::now();
    Drop(*form, acti);
    const double drop = SecondsSince(dropStart);
    if (form->TreeView2->Items()->Count() != 2 * Records + 2) std::fprintf(stderr, "drop: wrong node count\n");

    std::vector<std::string> names;
    for (TTreeNode* node = form->TreeView2->Items()->GetFirstNode(); node != nullptr; node = node->GetNext()) names.push_back(node->Text());
    std::reverse(names.begin(), names.end());
    const double sort = BestOf(3, [&] {
        std::vector<std::string> copy = names;
        const auto start = Clock::now();
        std::stable_sort(copy.begin(), copy.end(), TreeTextLess);
        return SecondsSince(start);
    });
    std::printf("drop of %d records onto %d entries: %.3f s (target: well under 1 s); sorting %zu names: %.3f s; ratio %.1f\n",
                Records, Records, drop, names.size(), sort, drop / sort);
}

// Copies from to to with read() and write() in 1 MB blocks.
void CopyFile(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | BinaryFlag);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | BinaryFlag, 0644);
    std::vector<char> block(1 << 20);
    for (;;) {
        const auto got = read(in, block.data(), static_cast<unsigned>(block.size()));
        if (got <= 0) break;
        if (write(out, block.data(), static_cast<unsigned>(got)) != got) {
            std::fprintf(stderr, "copy: write failed\n");
            break;
        }
    }
    close(in);
    close(out);
}

std::filesystem::path BenchFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "torvex-merge-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

struct MergeTimes {
    double merge, walk, copy, megabytes;
};

// Merges the form's list to the bench folder (best of 3), the same with the writes thrown away, and
// a copy of the written file; the files are removed afterwards.
MergeTimes TimeMerge(TForm1& form, ScriptedPlatform& platform) {
    const std::filesystem::path folder = BenchFolder();
    const std::string merged = (folder / "merged").string();
    const std::string copied = (folder / "copied.esp").string();

    MergeTimes times{};
    times.merge = BestOf(3, [&] {
        std::filesystem::remove(merged + ".esp");
        platform.Answer(merged);
        const auto start = Clock::now();
        form.Button1->Click();
        return SecondsSince(start);
    });
    if (form.LastOutcome.kind != FormOutcomeKind::Merged) std::fprintf(stderr, "merge: %s\n", form.LastOutcome.message.c_str());
    // The same merge with the writes thrown away: what the walk over the list and the gathering of
    // the records cost by themselves.
    struct DiscardingFiles : OutputFiles {
        Expected<void, FileError> Write(std::FILE*, const std::uint8_t*, std::size_t) override { return {}; }
    } discarding;
    times.walk = BestOf(3, [&] {
        const auto start = Clock::now();
        MergeToFile(form, merged + "-discarded.esp", false, discarding);
        return SecondsSince(start);
    });
    const auto size = std::filesystem::file_size(merged + ".esp");
    times.megabytes = static_cast<double>(size) / (1 << 20);
    times.copy = BestOf(3, [&] {
        std::filesystem::remove(copied);
        const auto start = Clock::now();
        CopyFile(merged + ".esp", copied);
        return SecondsSince(start);
    });
    std::filesystem::remove_all(folder);
    return times;
}

void BenchMerge(TApplication& app, ScriptedPlatform& platform, bool scattered) {
    constexpr std::uint32_t DataSize = 236;  // 256 bytes a record, as small records are common
    constexpr int Records = (256 << 20) / (DataSize + 20);
    TForm1* form = nullptr;
    app.CreateForm(form);
    TTreeNode* file = form->TreeView1->Items()->Add(nullptr, "bench.esp");
    Drop(*form, AddGroup(*form, file, "NPC_", Records / 2, DataSize, scattered));
    Drop(*form, AddGroup(*form, file, "STAT", Records - Records / 2, DataSize, scattered));

    const MergeTimes times = TimeMerge(*form, platform);
    std::printf("merge of %d records in %s order, %.0f MB: %.3f s (of which walking and gathering %.3f s); copy of the same size: %.3f s; "
                "ratio %.2f (target: at most 1.5)\n",
                Records, scattered ? "scattered" : "creation", times.megabytes, times.merge, times.walk, times.copy,
                times.merge / times.copy);
}

void BenchMasterMerge(TApplication& app, ScriptedPlatform& platform) {
    const std::string master = (BenchFolder() / "master.esm").string();
    const GeneratedMaster generated = WriteLargeMaster(master, 256ull << 20);
    TForm1* form = nullptr;
    app.CreateForm(form);
    platform.Answer(master);
    form->BopenFileA->Click();
    TTreeNode* file = form->TreeView1->Items()->GetFirstNode();
    for (TTreeNode* group = file->GetFirstChild(); group != nullptr; group = group->GetNextSibling()) Drop(*form, group);
    const MergeTimes times = TimeMerge(*form, platform);
    std::printf("merge of every group of a generated master (%llu records), %.0f MB: %.3f s (of which walking and gathering %.3f s); "
                "copy of the same size: %.3f s; ratio %.2f (target: at most 1.5)\n",
                static_cast<unsigned long long>(generated.Records), times.megabytes, times.merge, times.walk, times.copy,
                times.merge / times.copy);

    const std::string ready = (BenchFolder() / "ready").string();
    form->GameReadyBox->SetChecked(true);
    const double gameReady = BestOf(3, [&] {
        platform.Answer(ready);
        const auto start = Clock::now();
        form->Button1->Click();
        return SecondsSince(start);
    });
    if (!form->GameReadyResult) std::fprintf(stderr, "game-ready merge: %s\n", form->StatusBar1->SimpleText().c_str());
    std::filesystem::remove(ready + ".esp");
    std::printf("game-ready merge of the same master: %.3f s; its described merge: %.3f s; ratio %.2f\n", gameReady,
                times.merge, gameReady / times.merge);
}
}  // namespace

int main() {
    ScriptedPlatform platform;
    TApplication app(platform);
    BenchDrop(app);
    BenchMerge(app, platform, true);
    BenchMerge(app, platform, false);
    BenchMasterMerge(app, platform);
    return 0;
}
