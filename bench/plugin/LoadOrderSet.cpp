/*
 * Builds each plugin as one byte buffer in memory, then writes it to disk with a modification time
 * that fixes its place in the load order. Small helpers append little-endian fields; subrecords
 * are joined into a record's data, and records are appended between the Open and Close calls of
 * Groups, which works on the same buffer as a stack. The two masters are written first, and the
 * form IDs in the plugins rely on the IDs given there.
 */
#include "LoadOrderSet.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first on any host: 0x00000900 is appended as 00 09 00 00.
void U32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Tag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
// The length field has 16 bits, so data may hold at most 65535 bytes.
void Subrecord(Bytes& out, const char* tag, const Bytes& data) {
    Tag(out, tag);
    out.push_back(static_cast<std::uint8_t>(data.size() & 0xFF));
    out.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    out.insert(out.end(), data.begin(), data.end());
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Sub(const char* tag, const Bytes& data) {
    Bytes out;
    Subrecord(out, tag, data);
    return out;
}
Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}
Bytes Word(std::uint32_t value) {
    Bytes bytes;
    U32(bytes, value);
    return bytes;
}
// The size field counts the data alone, not the 20 header bytes before it, whereas a group's size
// includes its header.
void Record(Bytes& out, const char* type, std::uint32_t formId, const Bytes& data, std::uint32_t flags = 0) {
    Tag(out, type);
    U32(out, static_cast<std::uint32_t>(data.size()));
    U32(out, flags);
    U32(out, formId);
    U32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
}

// Groups written into one buffer, their sizes set as each closes.
class Groups {
public:
    explicit Groups(Bytes& out) : out_(out) {}
    void Open(std::uint32_t label, std::int32_t type) {
        // An offset is kept, not a pointer, because the buffer may reallocate as records are
        // appended.
        open_.push_back(out_.size());
        Tag(out_, "GRUP");
        U32(out_, 0);
        U32(out_, label);
        U32(out_, static_cast<std::uint32_t>(type));
        U32(out_, 0);
    }
    // Closes the innermost open group, so there must be one. The size runs from the group's own
    // tag: an empty group gets 20.
    void Close() {
        const std::size_t start = open_.back();
        open_.pop_back();
        const auto size = static_cast<std::uint32_t>(out_.size() - start);
        for (int i = 0; i < 4; ++i) out_[start + 4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }

private:
    Bytes& out_;
    std::vector<std::size_t> open_;
};

// Packs the tag so that U32 writes its characters in reading order: "STAT" becomes 0x54415453,
// stored as 53 54 41 54.
std::uint32_t Label(const char* type) {
    return std::uint32_t(std::uint8_t(type[0])) | std::uint32_t(std::uint8_t(type[1])) << 8 |
           std::uint32_t(std::uint8_t(type[2])) << 16 | std::uint32_t(std::uint8_t(type[3])) << 24;
}

Bytes Header(bool master, const std::vector<std::string>& masters) {
    Bytes data;
    // 0x3F800000 is the bit pattern of the float 1.0.
    Subrecord(data, "HEDR", Word(0x3F800000) + Word(0) + Word(0x800));
    Subrecord(data, "CNAM", Text("generator"));
    // The order of the names matters: a form ID's top byte is an index into this list, 00 for the
    // first master.
    for (const std::string& name : masters) {
        Subrecord(data, "MAST", Text(name));
        Subrecord(data, "DATA", Bytes(8, 0));
    }
    Bytes out;
    Record(out, "TES4", 0, data, master ? 1 : 0);
    return out;
}

constexpr int Cells = 8;       // of Base.esm, 00000900 to 00000907, in every plugin
constexpr int Statics = 120;   // own STATs a plugin defines, the same IDs in every plugin
// The ID ranges must stay apart when these counts change: own statics take 0x800 to 0x877, and
// references 0x1000 to 0x10BF (7 * 24 + 23 = 191 for the last).
constexpr int Placed = 24;     // own references a plugin places in each cell

// Base.esm: its cells and statics; Extra.esm: statics of its own.
Bytes BaseMaster() {
    Bytes out = Header(true, {});
    Groups groups(out);
    groups.Open(Label("STAT"), 0);
    for (int s = 0; s < Statics; ++s) Record(out, "STAT", 0x00000A00 + s, Sub("EDID", Text("BaseStatic" + std::to_string(s))));
    groups.Close();
    groups.Open(Label("CELL"), 0);
    groups.Open(0, 2);
    groups.Open(0, 3);
    for (int c = 0; c < Cells; ++c) Record(out, "CELL", 0x00000900 + c, Sub("EDID", Text("BaseCell" + std::to_string(c))));
    groups.Close();
    groups.Close();
    groups.Close();
    return out;
}

}  // namespace

LoadOrderSet WriteLoadOrderSet(const std::string& folder, int count) {
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const Bytes& bytes, int minutes) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // Were it still open below, its late write could replace the time set there.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        // Mod managers set the times that give the load order; 2006 onwards, a minute apart.
        const auto time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 15) +
                          std::chrono::minutes(minutes);
        std::filesystem::last_write_time(path, time);
        return path.string();
    };
    write("Base.esm", BaseMaster(), 0);
    write("Extra.esm", Header(true, {"Base.esm"}), 1);

    LoadOrderSet set;
    char name[64];
    for (int p = 1; p <= count; ++p) {
        // With p = 5 the plugin is a patch of Mod004.esp. The plugin before a patch is never a
        // patch itself, as p - 1 is then no multiple of 5.
        const bool patch = p % 5 == 0;
        std::snprintf(name, sizeof name, "Mod%03d.esp", p - 1);
        const std::string patched = name;
        const std::vector<std::string> masters =
            patch ? std::vector<std::string>{"Base.esm", patched} : std::vector<std::string>{"Base.esm", "Extra.esm"};
        // A plugin's own objects carry the index after its last master. Both lists have two
        // masters, so own is 0x02000000.
        const std::uint32_t own = static_cast<std::uint32_t>(masters.size()) << 24;
        Bytes out = Header(false, masters);
        Groups groups(out);
        groups.Open(Label("STAT"), 0);
        for (int s = 0; s < Statics; ++s) {
            // A patch overrides the statics of the plugin it patches; every other plugin defines
            // its own, of the same object IDs as every other plugin's.
            const std::uint32_t formId = patch ? 0x01000800 + s : own | (0x800 + s);
            // Static 5 is 0x02000805 in an ordinary plugin, but 0x01000805 in a patch, where 01
            // selects the second master, the patched plugin.
            Record(out, "STAT", formId, Sub("EDID", Text("Static" + std::to_string(p) + "_" + std::to_string(s))));
        }
        groups.Close();
        groups.Open(Label("CELL"), 0);
        groups.Open(0, 2);
        groups.Open(0, 3);
        for (int c = 0; c < Cells; ++c) {
            const std::uint32_t cell = 0x00000900 + c;
            Record(out, "CELL", cell, Sub("EDID", Text("BaseCell" + std::to_string(c))));
            // The cell's children follow its record directly, in groups labelled with the cell's
            // form ID.
            groups.Open(cell, 6);
            groups.Open(cell, 9);
            for (int r = 0; r < Placed; ++r) {
                // Each placed object refers to an own static (renumbered with it) or to Base's.
                const std::uint32_t base = r % 2 == 0 ? (patch ? 0x01000800 : own | 0x800) + (r % Statics)
                                                      : 0x00000A00 + (r % Statics);
                // In an ordinary plugin, reference 2 points to 0x02000802 and reference 3 to
                // Base.esm's 0x00000A03. In a patch, reference 2 points to the patched plugin's
                // 0x01000802.
                Record(out, "REFR", own | (0x1000 + c * Placed + r), Sub("NAME", Word(base)));
            }
            groups.Close();
            groups.Close();
        }
        groups.Close();
        groups.Close();
        groups.Close();
        // The buffer held the previous plugin's name until here; patched has its own copy.
        std::snprintf(name, sizeof name, "Mod%03d.esp", p);
        set.bytes += out.size();
        set.plugins.push_back(write(name, out, 10 + p));
    }
    // Opened in reverse: the game's order, by the times and the masters, is the merge's to find.
    std::reverse(set.plugins.begin(), set.plugins.end());
    return set;
}
