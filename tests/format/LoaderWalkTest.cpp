// The loader walk over hand-built files, step by step: each case decides one of the walk's
// conditions at the top level, in a typed group or in the worldspace group.
#include "support/PluginBuilder.h"
#include "format/LoaderWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plugin_builder;

namespace {

// The steps as text, and the counters the walk ends with; an object's bytes must be its own.
std::vector<std::string> Walked(const Bytes& file) {
    // Each step becomes one line, so a failing case shows the whole sequence, and a missing, extra
    // or reordered step fails the comparison as surely as a wrong number.
    std::vector<std::string> texts;
    LoaderWalk walk(file);
    while (const std::optional<LoaderStep> step = walk.Next()) {
        // start is a position in the file, while offset follows the walk's own count of loaded
        // bytes. The two differ: the first group after the header record starts at 38 but has
        // offset 18, since only the header's 18 data bytes have been counted.
        const std::string at = " @" + std::to_string(step->start);
        const std::string size = " size " + std::to_string(step->size);
        const std::string offset = " offset " + std::to_string(step->offset);
        // An editor ID as its text up to the NUL and the length of its data.
        const std::string id = step->editorId ? " id " + std::string(NulTerminatedText(*step->editorId)) + "/" +
                                                    std::to_string(step->editorId->size())
                                              : " no id";
        // Each kind prints only some of the step's fields, so a field left out of its line, such
        // as the offset of a world, is not checked by these cases.
        switch (step->kind) {
            // The position lies just past the record's 20-byte header, hence "file @20" for a
            // header record at 0 and "file @107" for one at 87.
            case LoaderStepKind::FileNode: texts.push_back("file" + at); break;
            case LoaderStepKind::GroupStart:
                texts.push_back("group " + step->label.Text() + at + size + offset);
                break;
            // The offset already includes the record's own data. For the first record of a group
            // with offset 18 it is 18 + 20 for the group header + 9 for the data = 47.
            case LoaderStepKind::Record: texts.push_back("record" + at + size + offset + id); break;
            case LoaderStepKind::Worldspace: texts.push_back("world" + at + size + id); break;
            // An object covers a world record and the children group right behind it as one piece.
            // Its size leaves out the first 20-byte header: 32 + 53 - 20 = 65.
            case LoaderStepKind::WorldObject: texts.push_back("object" + at + size + offset); break;
            case LoaderStepKind::CellGroup: texts.push_back("cells" + at + " type " + std::to_string(step->groupType)); break;
            case LoaderStepKind::GroupEnd: texts.push_back("end"); break;
        }
        // These two kinds carry bytes. Comparing the data pointer, not the content, shows that
        // they are a view into the file at the step's start. The length is size + 20 because size
        // does not count the leading header.
        if (step->kind == LoaderStepKind::Record || step->kind == LoaderStepKind::WorldObject) {
            EXPECT_EQ(step->bytes.data(), file.data() + step->start) << texts.back();
            EXPECT_EQ(step->bytes.size(), std::size_t{step->size} + 20) << texts.back();
        }
    }
    // Once the walk has returned an empty step it must keep doing so.
    EXPECT_FALSE(walk.Next()) << "a step after the end";
    // Read after the last step, the counters show where the walk really stopped. They differ when
    // a scan ends early: a bad second record leaves 67 counted against a group end of 96.
    texts.push_back("counted " + std::to_string(walk.BytesLoaded()) + ", group end " + std::to_string(walk.GroupEnd()));
    return texts;
}

struct Case {
    const char* name;
    Bytes file;
    std::vector<std::string> steps;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// HeaderRecord() is 38 bytes, its data 18: the first group starts at 38, its stamp at 54, its
// first item at 58.
const Bytes B1 = Record("BOOK", Edid("B1"));             // 29 bytes, data 9
const Bytes World = Record("WRLD", Edid("World"));       // 32 bytes, data 12
// The cell takes 20 + 6 + 7 = 33 bytes, and the group header adds 20.
const Bytes Children = WorldChildren(0x3C, Cell(Edid("Inside")));  // 53 bytes

// The argument is a copy, so the shared files stay intact for the other cases. Sizes sit 4 bytes
// into a record or group header, so "87 + 4" rewrites the size of the record at 87.
Bytes With(Bytes bytes, std::size_t at, std::uint32_t value) {
    PutU32(bytes, at, value);
    return bytes;
}
// Writes the low byte first. The one use, at 58 + 24, hits the length of the record's first
// subrecord: 20 bytes of record header, then 4 of tag.
Bytes WithU16(Bytes bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return bytes;
}

std::vector<Case> Cases() {
    const Bytes header = HeaderRecord();
    // The group takes 20 + 29 + 29 = 78 bytes and its second record starts at 58 + 29 = 87. With
    // 18 already counted, the group end is 18 + 78 = 96.
    const Bytes books = header + Group("BOOK", B1 + Record("BOOK", Edid("B2")));
    // This is 38 + 49 = 87 bytes long, so in the doubled file the second header record starts at
    // 87 and its group at 125. The count runs on across both: 18 + 49 + 18 = 85 at the second
    // group.
    const Bytes glob = header + Group("GLOB", Record("GLOB", Edid("G1")));
    // The world starts at 58 and its children at 58 + 32 = 90, which is the position the damaged
    // variants below patch or cut.
    const Bytes world = header + Group("WRLD", World + Children);
    // What is passed over goes by in words of 4 bytes, so the lengths in these files matter. The
    // group after the oversized header record is found because it starts at 44, and MISC because
    // 86 - 38 = 48, both multiples of 4. The world behind the children is missed because the
    // children take 53 bytes. Changing the length of an editor ID can therefore change which steps
    // a case expects.
    return {
        {"a typed group",
         books,
         {"file @20", "group BOOK @38 size 78 offset 18", "record @58 size 9 offset 47 id B1/3",
          "record @87 size 9 offset 76 id B2/3", "end", "counted 96, group end 96"}},
        {"a record reaching past its group ends the group's scan",
         With(books, 87 + 4, 40),
         {"file @20", "group BOOK @38 size 78 offset 18", "record @58 size 9 offset 47 id B1/3", "end",
          "counted 67, group end 96"}},
        {"a record reaching past the file ends the group's scan",
         Truncated(books, books.size() - 3),
         {"file @20", "group BOOK @38 size 78 offset 18", "record @58 size 9 offset 47 id B1/3", "end",
          "counted 67, group end 96"}},
        {"an editor ID reaching past its group is none",
         WithU16(header + Group("BOOK", B1), 58 + 24, 200) + Group("JUNK", Zeros(300)),
         {"file @20", "group BOOK @38 size 49 offset 18", "record @58 size 9 offset 47 no id", "end",
          "counted 67, group end 387"}},
        {"the scan stops at its group's end, before the next group's label and records",
         header + Group("STAT", Record("STAT", Edid("Own"))) + Group("STAT", Record("STAT", Edid("NextGroup"))),
         {"file @20", "group STAT @38 size 50 offset 18", "record @58 size 10 offset 48 id Own/4", "end",
          "group STAT @88 size 56 offset 68", "record @108 size 16 offset 104 id NextGroup/10", "end",
          "counted 124, group end 124"}},
        {"two header records make two file nodes",
         glob + glob,
         {"file @20", "group GLOB @38 size 49 offset 18", "record @58 size 9 offset 47 id G1/3", "end", "file @107",
          "group GLOB @125 size 49 offset 85", "record @145 size 9 offset 114 id G1/3", "end",
          "counted 134, group end 134"}},
        {"a header record reaching past the file is passed over word by word",
         With(HeaderRecord(Subrecord("CNAM", {})), 4, 1000) + Group("BOOK", Record("BOOK", Edid("Top"))),
         {"group BOOK @44 size 50 offset 0", "record @64 size 10 offset 30 id Top/4", "end", "counted 50, group end 50"}},
        {"a file without a header record",
         Group("BOOK", Record("BOOK", Edid("NoHeader"))),
         {"group BOOK @0 size 55 offset 0", "record @20 size 15 offset 35 id NoHeader/9", "end", "counted 55, group end 55"}},
        {"a group size below a header's is passed over as a word",
         With(header + Group("GLOB", Record("GLOB", Edid("G"))), 38 + 4, 16) + Group("MISC", Record("MISC", Edid("M"))),
         {"file @20", "group MISC @86 size 48 offset 18", "record @106 size 8 offset 46 id M/2", "end",
          "counted 66, group end 66"}},
        {"a world with its children",
         world,
         {"file @20", "group WRLD @38 size 105 offset 18", "world @58 size 12 id World/6", "object @58 size 65 offset 18",
          "cells @90 type 1", "end", "counted 123, group end 123"}},
        {"a record between world and children",
         header + Group("WRLD", World + Record("STAT", Zeros(4)) + Children),
         {"file @20", "group WRLD @38 size 129 offset 18", "world @58 size 12 id World/6", "cells @114 type 1", "end",
          "counted 147, group end 147"}},
        {"children before any world, and a world off the words after them",
         header + Group("WRLD", Children + World),
         {"file @20", "group WRLD @38 size 105 offset 18", "cells @58 type 1", "end", "counted 123, group end 123"}},
        {"the second of two worlds joins the children",
         header + Group("WRLD", World + World + Children),
         {"file @20", "group WRLD @38 size 137 offset 18", "world @58 size 12 id World/6", "world @90 size 12 id World/6",
          "object @90 size 65 offset 18", "cells @122 type 1", "end", "counted 155, group end 155"}},
        {"children declaring less than a header",
         With(world, 90 + 4, 8),
         {"file @20", "group WRLD @38 size 105 offset 18", "world @58 size 12 id World/6", "cells @90 type 1", "end",
          "counted 123, group end 123"}},
        {"children reaching past the file",
         Truncated(world, world.size() - 1),
         {"file @20", "group WRLD @38 size 105 offset 18", "world @58 size 12 id World/6", "cells @90 type 1", "end",
          "counted 123, group end 123"}},
        // Headers the file's end cuts short: the walk reads the words it finds, whatever follows.
        {"a header record cut after its size still gives its size",
         Chars("TES4") + U32(4) + Chars("HEDR"),
         {"file @8", "counted 4, group end 4"}},
        {"a group cut inside its stamp is entered",
         Truncated(header + Group("BOOK", B1), 38 + 18),
         {"file @20", "group BOOK @38 size 49 offset 18", "end", "counted 38, group end 67"}},
        {"children cut inside their stamp are a cell group",
         Truncated(world, 90 + 18),
         {"file @20", "group WRLD @38 size 105 offset 18", "world @58 size 12 id World/6", "cells @90 type 1", "end",
          "counted 123, group end 123"}},
        {"a nested group between world and children",
         header + Group("WRLD", World + NestedGroup(0x3C, 4, Cell({})) + Children),
         {"file @20", "group WRLD @38 size 145 offset 18", "world @58 size 12 id World/6", "cells @90 type 4",
          "cells @130 type 1", "end", "counted 163, group end 163"}},
    };
}

class LoaderWalkOf : public testing::TestWithParam<Case> {};

TEST_P(LoaderWalkOf, StepsAsTheLoadersRead) { EXPECT_EQ(Walked(GetParam().file), GetParam().steps); }

INSTANTIATE_TEST_SUITE_P(Built, LoaderWalkOf, testing::ValuesIn(Cases()), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in a test name, so the spaces and
    // commas of the case names are replaced. Two names that differ only in such characters would
    // collide.
    std::string name = info.param.name;
    // The cast matters because isalnum is undefined for a negative char.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
