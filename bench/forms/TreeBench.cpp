// How the tree node list scales: 200 000 nodes added with AddChild, one AlphaSort over them, and
// walks over all nodes by Count/Item and by GetNext. Each figure is the median of several runs and
// is given as a ratio to std::stable_sort of the same texts in a std::vector, measured in the same
// run with the same collation.
#include "forms/ComCtrls.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kNodes = 200000;
constexpr int kRuns = 5;

// Editor-ID-like texts: letters of both cases and digits, 4 to 24 bytes, some repeated.
std::vector<std::string> MakeTexts() {
    std::mt19937 random(20240501);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(4, 24);
    std::vector<std::string> texts;
    texts.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        if (i % 50 == 49) {
            texts.push_back(texts[static_cast<std::size_t>(i / 2)]);  // duplicates, as merged lists have
            continue;
        }
        std::string text;
        for (int n = length(random); n > 0; --n) text += alphabet[letter(random)];
        texts.push_back(std::move(text));
    }
    return texts;
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    std::vector<double> baseline, adds, sort, walkByIndex, walkByNext, appendAndRead;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::size_t checksum = 0;  // printed, so that no walk is optimised away

void RunOnce(const std::vector<std::string>& texts, Figures& figures) {
    std::vector<std::string> copy = texts;
    figures.baseline.push_back(Milliseconds([&] { std::stable_sort(copy.begin(), copy.end(), TreeTextLess); }));
    checksum += copy.front().size();

    TTreeNodes nodes(nullptr);
    TTreeNode* file = nodes.AddChild(nullptr, "Oblivion.esm");
    TTreeNode* group = nodes.AddChild(file, "NPC_-Group");
    figures.adds.push_back(Milliseconds([&] {
        for (const std::string& text : texts) nodes.AddChild(group, text);
    }));
    figures.sort.push_back(Milliseconds([&] { nodes.AlphaSort(); }));
    figures.walkByIndex.push_back(Milliseconds([&] {
        for (int i = 0; i < nodes.Count(); ++i) checksum += nodes.Item(i)->Text().size();
    }));
    figures.walkByNext.push_back(Milliseconds([&] {
        for (TTreeNode* node = nodes.GetFirstNode(); node != nullptr; node = node->GetNext()) {
            checksum += node->Text().size();
        }
    }));

    // A loader that reads back the node it has just appended, by index.
    TTreeNodes loaded(nullptr);
    TTreeNode* root = loaded.AddChild(nullptr, "file");
    figures.appendAndRead.push_back(Milliseconds([&] {
        for (const std::string& text : texts) {
            loaded.AddChild(root, text);
            checksum += loaded.Item(loaded.Count() - 1)->Text().size();
        }
    }));
}

}  // namespace

int main() {
    const std::vector<std::string> texts = MakeTexts();
    Figures figures;
    for (int run = 0; run < kRuns; ++run) RunOnce(texts, figures);

    const double baseline = Median(figures.baseline);
    const double adds = Median(figures.adds);
    const double sort = Median(figures.sort);
    auto line = [&](const char* what, double ms) {
        std::printf("%-44s %9.2f ms   %6.2f x baseline\n", what, ms, ms / baseline);
    };
    std::printf("%d nodes, median of %d runs\n", kNodes, kRuns);
    line("baseline: std::stable_sort of the texts", baseline);
    line("AddChild of every node", adds);
    line("AlphaSort", sort);
    line("adds + sort (target: well under 1000 ms)", adds + sort);
    line("walk by Count/Item", Median(figures.walkByIndex));
    line("walk by GetNext", Median(figures.walkByNext));
    line("AddChild, each read back by Item(Count-1)", Median(figures.appendAndRead));
    std::printf("(checksum %zu)\n", checksum);
    return 0;
}
