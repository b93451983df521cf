/*
 * Fills one file through PluginWriter in three sections: flat groups, interior cells, worldspaces.
 * Byte limits steer the loops, not record counts: each section compares Written() with its limit
 * and finishes the record or sub-block it has begun, so it can run somewhat past. Record sizes and
 * filler draw on the same seeded generator, so adding or moving a call changes the bytes that
 * follow. Groups close in the reverse order of their opening, and Finish comes last.
 */
#include "MasterGenerator.h"
#include "PluginWriter.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// The label serves as group label, record type and start of the editor IDs.
struct FlatGroup {
    const char* label;
    // A weight, divided by the sum of all shares, so the table need not add up to 100; changing
    // one entry shifts the bytes of the others.
    double share;       // of the flat bytes
    std::size_t meanBytes;  // of a record's data
};

// Roughly the proportions of the game's master.
const FlatGroup FlatGroups[] = {
    {"GMST", 0.6, 30},  {"GLOB", 0.05, 30}, {"CLAS", 0.2, 120}, {"FACT", 0.5, 300}, {"HAIR", 0.05, 80},
    {"EYES", 0.02, 60}, {"RACE", 0.5, 1200}, {"SOUN", 0.4, 60}, {"SKIL", 0.1, 600}, {"MGEF", 0.6, 350},
    {"SCPT", 8.0, 900}, {"LTEX", 0.2, 60},  {"ENCH", 1.0, 180}, {"SPEL", 1.2, 160}, {"BSGN", 0.05, 150},
    {"ACTI", 1.0, 120}, {"APPA", 0.1, 110}, {"ARMO", 2.5, 220}, {"BOOK", 6.0, 1500}, {"CLOT", 2.0, 220},
    {"CONT", 1.8, 280}, {"DOOR", 0.5, 110}, {"INGR", 0.6, 180}, {"LIGH", 0.6, 110}, {"MISC", 0.8, 120},
    {"STAT", 4.0, 90},  {"GRAS", 0.1, 100}, {"TREE", 0.2, 180}, {"FLOR", 0.2, 130}, {"FURN", 0.3, 110},
    {"WEAP", 1.5, 200}, {"AMMO", 0.2, 160}, {"NPC_", 9.0, 700}, {"CREA", 3.0, 800}, {"LVLC", 0.5, 150},
    {"SLGM", 0.02, 90}, {"KEYM", 0.2, 100}, {"ALCH", 0.8, 200}, {"SBSP", 0.01, 40}, {"SGST", 0.02, 170},
    {"LVLI", 0.6, 150}, {"WTHR", 0.4, 900}, {"CLMT", 0.05, 300}, {"REGN", 3.0, 3000}, {"DIAL", 2.0, 60},
    {"INFO", 14.0, 350}, {"QUST", 5.0, 2500}, {"IDLE", 0.5, 200}, {"PACK", 2.0, 120}, {"CSTY", 0.2, 150},
    {"LSCR", 0.1, 150}, {"LVSP", 0.1, 120}, {"ANIO", 0.02, 60}, {"WATR", 0.05, 100}, {"EFSH", 0.3, 350},
    {"TLOD", 0.01, 40}, {"TOFT", 0.01, 40}, {"SNDG", 0.01, 40}, {"PGPD", 0.01, 40},
};

// Spreads sizes from half the mean to one and a half times it: a mean of 120 gives 60 to 180.
std::size_t AroundMean(std::mt19937& random, std::size_t mean) {
    return mean / 2 + random() % (mean + 1);
}

}  // namespace

GeneratedMaster WriteLargeMaster(const std::string& path, std::uint64_t targetBytes, std::uint32_t seed) {
    PluginWriter writer(path);
    // Must come before the first record, whose filler already draws from the generator.
    writer.Random().seed(seed);
    writer.HeaderRecord();
    {
        // The flat groups take an eighth of the file, interior cells a twentieth, the worldspaces the rest.
        double totalShare = 0;
        for (const FlatGroup& group : FlatGroups) totalShare += group.share;
        const double flatBytes = static_cast<double>(targetBytes) / 8;
        // Runs on through the flat groups and the interior cells, so no number is used twice in
        // their editor IDs.
        std::uint64_t index = 0;
        for (const FlatGroup& group : FlatGroups) {
            writer.OpenGroup(group.label, 0, 0);
            const std::uint64_t until = writer.Written() + static_cast<std::uint64_t>(flatBytes * group.share / totalShare);
            // The test comes last so that a group gets at least one record even when its share of
            // a small target is already used up.
            do {
                writer.Record(group.label, std::string(group.label) + std::to_string(++index),
                              AroundMean(writer.Random(), group.meanBytes));
            } while (writer.Written() < until);
            writer.CloseGroup();
        }

        writer.OpenGroup("CELL", 0, 0);
        const std::uint64_t interiorEnd = writer.Written() + targetBytes / 20;
        // The limit is tested before a block or sub-block, not before a cell, so a sub-block once
        // begun gets all its eight cells. Labels repeat after ten blocks: block 12 is labelled 2.
        for (std::uint32_t block = 0; writer.Written() < interiorEnd; ++block) {
            writer.OpenGroup(nullptr, block % 10, 2);
            for (std::uint32_t sub = 0; sub < 10 && writer.Written() < interiorEnd; ++sub) {
                writer.OpenGroup(nullptr, sub, 3);
                for (int cell = 0; cell < 8; ++cell) {
                    writer.Record("CELL", "Interior" + std::to_string(++index), AroundMean(writer.Random(), 120));
                    writer.OpenGroup(nullptr, 0, 6);
                    writer.OpenGroup(nullptr, 0, 9);
                    for (int r = 0; r < 30; ++r) writer.Record("REFR", "", AroundMean(writer.Random(), 70));
                    writer.CloseGroup();
                    writer.CloseGroup();
                }
                writer.CloseGroup();
            }
            writer.CloseGroup();
        }
        writer.CloseGroup();

        writer.OpenGroup("WRLD", 0, 0);
        const char* worlds[] = {"Tamriel", "SEWorld", "TestQAWorld", "ArenaWorld"};
        const double worldShares[] = {0.9, 0.06, 0.02, 0.02};
        const std::uint64_t worldsStart = writer.Written();
        // With a small target the earlier sections may already have passed it, and the unsigned
        // difference would wrap to a huge number. At 0 each world still gets its first records,
        // but no blocks.
        const std::uint64_t worldBytes = targetBytes > worldsStart ? targetBytes - worldsStart : 0;
        for (int w = 0; w < 4; ++w) {
            writer.Record("WRLD", worlds[w], 160);
            writer.OpenGroup(nullptr, 0x3C + static_cast<std::uint32_t>(w), 1);
            writer.Record("ROAD", "", 20000);
            writer.Record("CELL", "", 60);
            // Measured after the world's first records, so the 20000 bytes of ROAD come on top of
            // its share.
            const std::uint64_t worldEnd = writer.Written() + static_cast<std::uint64_t>(static_cast<double>(worldBytes) * worldShares[w]);
            for (std::int32_t block = 0; writer.Written() < worldEnd; ++block) {
                writer.OpenGroup(nullptr, static_cast<std::uint32_t>(block), 4);
                for (int sub = 0; sub < 16 && writer.Written() < worldEnd; ++sub) {
                    writer.OpenGroup(nullptr, static_cast<std::uint32_t>(sub), 5);
                    // A cell averages about 4200 bytes with its headers, so a whole sub-block, the
                    // step by which a world can pass its limit, is near 67 KB.
                    for (int cell = 0; cell < 16; ++cell) {
                        writer.Record("CELL", "", AroundMean(writer.Random(), 40));
                        writer.OpenGroup(nullptr, 0, 6);
                        writer.OpenGroup(nullptr, 0, 9);
                        writer.Record("LAND", "", AroundMean(writer.Random(), 2500));
                        writer.Record("PGRD", "", AroundMean(writer.Random(), 600));
                        for (int r = 0; r < 12; ++r) writer.Record("REFR", "", AroundMean(writer.Random(), 60));
                        writer.CloseGroup();
                        writer.CloseGroup();
                    }
                    writer.CloseGroup();
                }
                writer.CloseGroup();
            }
            writer.CloseGroup();
        }
        writer.CloseGroup();
    }
    return writer.Finish();
}
