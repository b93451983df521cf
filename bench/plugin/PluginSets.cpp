/*
 * Takes one PluginWriter per file through header, groups and Finish. The varying choices come from
 * the seeded generator, and the editor IDs are put out of order by multiplying the index and
 * taking the remainder.
 */
#include "PluginSets.h"

#include "PluginWriter.h"

#include <cstdio>
#include <filesystem>

std::vector<std::string> WriteSmallPlugins(const std::string& folder, int count) {
    static const char* const Types[] = {"ARMO", "BOOK", "CONT", "DIAL", "GLOB", "MISC",
                                        "NPC_", "QUST", "SCPT", "SPEL", "STAT", "WEAP"};
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    char name[64];
    for (int plugin = 1; plugin <= count; ++plugin) {
        std::snprintf(name, sizeof name, "Mod%04d.esp", plugin);
        paths.push_back((std::filesystem::path(folder) / name).string());
        PluginWriter writer(paths.back());
        // Seeding by plugin number makes a file independent of count: Mod0003.esp is the same in a
        // set of 3 or 300.
        writer.Random().seed(static_cast<unsigned>(plugin));
        writer.HeaderRecord();
        // Eight of the twelve types, in the file's usual order.
        const unsigned skip = writer.Random()() % 12;
        for (unsigned t = 0, groups = 0; t < 12 && groups < 8; ++t) {
            // Leaves out four neighbouring types, wrapping at the end: skip = 10 drops types 10,
            // 11, 0 and 1.
            if ((t + 12 - skip) % 12 < 4) continue;
            ++groups;
            writer.OpenGroup(Types[t], 0, 0);
            const unsigned records = 3 + writer.Random()() % 10;
            for (unsigned r = 0; r < records; ++r) {
                std::snprintf(name, sizeof name, "Mod%04d%s%02u", plugin, Types[t], (r * 7u) % records);
                writer.Record(Types[t], name, 60 + writer.Random()() % 240);
            }
            writer.CloseGroup();
        }
        writer.Finish();
    }
    return paths;
}

void WriteManyGroupsPlugin(const std::string& path, int groups) {
    PluginWriter writer(path);
    writer.HeaderRecord();
    char name[32];
    for (int g = 0; g < groups; ++g) {
        writer.OpenGroup("GLOB", 0, 0);
        // 7919 is prime, so each number below groups appears once unless groups is a multiple of
        // it.
        std::snprintf(name, sizeof name, "Global%05u",
                      (static_cast<unsigned>(g) * 7919u) % static_cast<unsigned>(groups));
        writer.Record("GLOB", name, 30);
        writer.CloseGroup();
    }
    writer.Finish();
}
