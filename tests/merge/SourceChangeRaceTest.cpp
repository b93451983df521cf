// Another program changes a mapped source at a moment drawn at random while "Merge" runs in the
// window: the source cut short, or a part of it rewritten in place. Whatever the moment, the
// process lives on and the merge either writes exactly the file a merge of the source as opened
// writes, or refuses with the changed-source message and writes nothing. Each case is tried a
// bounded number of times; how the tries came out is printed.
#include "BrowserTree.h"
#include "LargeSource.h"
#include "platform/FileContents.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;
using namespace plugin_builder;
using Clock = std::chrono::steady_clock;

constexpr int kTries = 15;
constexpr std::size_t kSourceSize = 4 * FileContents::MappingThreshold;

struct Race {
    const char* name;
    bool gameReady;
    std::function<void(const std::string& path, const Bytes& bytes)> change;
};
void PrintTo(const Race& race, std::ostream* out) { *out << race.name; }

void CutToAQuarter(const std::string& path, const Bytes& bytes) { fs::resize_file(path, bytes.size() / 4); }

void RewriteTheMiddle(const std::string& path, const Bytes& bytes) {
    Bytes middle(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 4),
                 bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    for (std::uint8_t& b : middle) b ^= 0xA5;
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) return;
    std::fseek(file, static_cast<long>(bytes.size() / 4), SEEK_SET);
    std::fwrite(middle.data(), 1, middle.size(), file);
    std::fclose(file);
}

const Race kRaces[] = {
    {"CutDescribed", false, CutToAQuarter},
    {"CutGameReady", true, CutToAQuarter},
    {"RewrittenDescribed", false, RewriteTheMiddle},
    {"RewrittenGameReady", true, RewriteTheMiddle},
};

class SourceChangeRace : public ::testing::TestWithParam<Race> {
protected:
    struct Window {
        FormHarness harness;
        TForm1& form = *harness.form;
    };

    // A window that has opened path and dropped its group, with the merge kind of the race.
    void OpenAndDrop(Window& window, const std::string& path) {
        window.harness.Open(path);
        DragAndDrop(window.harness, window.form.TreeView1->Items()->TopItem(0)->GetFirstChild());
        window.form.GameReadyBox->SetChecked(GetParam().gameReady);
    }
    std::string Merge(Window& window, const std::string& name) {
        window.harness.platform.Answer(folder / name);
        window.form.Button1->Click();
        return window.form.StatusBar1->SimpleText();
    }

    ScratchFolder folder;
    const Bytes bytes = PluginOfSize(kSourceSize);
};

TEST_P(SourceChangeRace, EveryTryWritesTheSourceAsOpenedOrNothing) {
    // The file a merge of the source as opened writes, and how long that merge takes.
    const std::string first = folder / "Source.esp";
    WriteFile(first, bytes);
    Bytes reference;
    Clock::duration mergeTime{};
    {
        Window window;
        OpenAndDrop(window, first);
        const Clock::time_point start = Clock::now();
        ASSERT_EQ(Merge(window, "Reference").rfind("Merge Complete", 0), 0u);
        mergeTime = Clock::now() - start;
        reference = ReadFileBytes(folder / "Reference.esp");
    }

    std::mt19937 random(20261219);
    int written = 0;
    int refused = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // A source of the same name each time, as the game-ready header names its sources.
        const std::string tryFolder = folder / ("Try" + std::to_string(attempt));
        fs::create_directory(tryFolder);
        const std::string source = tryFolder + "/Source.esp";
        const std::string output = "Out" + std::to_string(attempt);
        WriteFile(source, bytes);
        Window window;
        OpenAndDrop(window, source);
        // From the press of "Merge" to a little after the merge would have ended.
        const auto delay = std::uniform_int_distribution<Clock::rep>(0, mergeTime.count() * 3 / 2)(random);
        std::atomic<bool> go{false};
        std::thread other([&] {
            while (!go.load()) std::this_thread::yield();
            std::this_thread::sleep_for(Clock::duration(delay));
            GetParam().change(source, bytes);
        });
        go.store(true);
        const std::string status = Merge(window, output);
        other.join();

        if (status.rfind("Merge Complete", 0) == 0) {
            ++written;
            EXPECT_EQ(ReadFileBytes(folder / (output + ".esp")), reference) << "try " << attempt;
        } else {
            ++refused;
            EXPECT_EQ(status, "Merge failed: " + source + " changed on disk since it was opened; open it again")
                << "try " << attempt;
            EXPECT_FALSE(fs::exists(folder / (output + ".esp"))) << "try " << attempt;
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder / ""))
        EXPECT_EQ(entry.path().string().find("torvex-part"), std::string::npos) << entry.path();
    std::printf("%s: %d tries, %d wrote the source as opened, %d refused\n", GetParam().name, kTries, written, refused);
}

INSTANTIATE_TEST_SUITE_P(Races, SourceChangeRace, ::testing::ValuesIn(kRaces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
