// How fast a large merge map is read, against baselines measured in the same run on the same
// text: nlohmann-json's parse of it into a document (what reading it cost before the map was
// made from the document) and nlohmann-json's parse of it with events that do nothing (the least
// any reader through that parser pays). Each run in a process of its own, for its peak memory
// beyond the text, the three by turns; every figure the best of the runs.
//
//   bench_formids_mapread [RECORDS]   (default 1 314 624, the records of a game-ready merge of a
//                                      256 MB master with a 64 MB master of colliding objects)
#include "formids/MergeMapJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Runs = 5;

// A map of the shape a game-ready merge of two masters writes: every record renumbered.
MergeMap LargeMap(std::uint32_t records) {
    static constexpr const char* Types[] = {"REFR", "ACHR", "CELL", "NPC_", "STAT", "LAND", "PGRD"};
    MergeMap map;
    map.output = "ready.esm";
    map.masters = {"Oblivion.esm"};
    map.order = MergeOrder::Game;
    const std::uint32_t first = records / 5 * 4;
    for (const auto& [name, count] : {std::pair{"master.esm", first}, std::pair{"other.esm", records - first}}) {
        MergeMap::Source& source = map.sources.emplace_back();
        source.name = name;
        source.masters = {"Oblivion.esm"};
        source.changed.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            source.changed.push_back({Types[i % 7], 0x01000800 + i, 0x01000800 + first + i});
    }
    return map;
}

// nlohmann-json's parse events, each taken and dropped.
struct Ignoring : nlohmann::json_sax<nlohmann::json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

long ResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Figures {
    double best = 1e30, worst = 0;
    double cpu = 1e30;  // the least user and system time of a run: what the machine's other work leaves alone
    long peakKb = 0;    // beyond what this process held before
};

// work once in a child process, which fails when work says the text was not read.
void RunOnce(const std::function<bool()>& work, Figures& figures) {
    const long before = ResidentKb();
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a reading failed\n");
        std::exit(1);
    }
    const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    figures.best = std::min(figures.best, seconds);
    figures.worst = std::max(figures.worst, seconds);
    figures.cpu = std::min(figures.cpu, cpu(usage.ru_utime) + cpu(usage.ru_stime));
    figures.peakKb = std::max(figures.peakKb, usage.ru_maxrss - before);
}

std::string Shown(const Figures& f) {
    char text[128];
    std::snprintf(text, sizeof text, "%.3f s (runs %.3f-%.3f; CPU %.3f s), %.0f MB beyond the text", f.best, f.best,
                  f.worst, f.cpu, f.peakKb / 1024.0);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const auto records = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1314624);
    const std::string text = MergeMapToJson(LargeMap(records));

    const auto read = [&] {
        std::string error;
        return ParseMergeMap(text, error).has_value();
    };
    const auto document = [&] { return !nlohmann::ordered_json::parse(text, nullptr, false).is_discarded(); };
    const auto bare = [&] {
        Ignoring ignoring;
        return nlohmann::json::sax_parse(text, &ignoring);
    };
    Figures reading, documents, parses;
    for (int i = 0; i < Runs; ++i) {  // by turns, so that a slower spell of the machine falls on all three
        RunOnce(read, reading);
        RunOnce(document, documents);
        RunOnce(bare, parses);
    }
    std::printf(
        "merge map of %u records (%.1f MB): read %s; nlohmann-json's document of it %s; ratio %.2f; its "
        "parse alone, events dropped, %s; ratio %.2f\n",
        records, static_cast<double>(text.size()) / (1 << 20), Shown(reading).c_str(), Shown(documents).c_str(),
        reading.best / documents.best, Shown(parses).c_str(), reading.best / parses.best);
    return 0;
}
