// The report window's text for what a merge could not keep: the order a plugins list decided,
// the earlier merge's objects that are gone, each kind of reference with its count and first one,
// children groups without their parent, and names decoded from the files' code page.
#include "merge/GameReadyReportText.h"

#include <gtest/gtest.h>

namespace {

TEST(GameReadyReportText, ListsEveryReferenceTheMergeCouldNotKeep) {
    GameReadyReport report;
    report.order = MergeOrder::LoadOrder;
    report.loadOrderList = "/data/loadorder.txt";
    report.reordered = true;
    report.sources = {{"B.esp", {}}, {"A.esp", {"B\xE4se.esm"}}};
    report.masters = {"B\xE4se.esm"};
    report.recordsUnchanged = 4;
    report.recordsRemapped = 1;
    report.recordsAndGroups = 9;
    report.childrenWithoutParent = 2;
    report.brokenByPartialMerge = {{Tag("NPC_"), 3, "A.esp", 0x01000ABC, 0x01000900}};
    report.unresolved = {{Tag("REFR"), 1, "B.esp", 0x0100F000, 0x00000C00},
                         {Tag("INFO"), 2, "A.esp", 0x01000D00, 0x01000777}};
    report.gone = {{"Alt\xE4.esp", "NPC_", 0x01000950}};
    const std::vector<std::string> lines = GameReadyReportLines(report, "/out/Merged.esp", "");
    const std::vector<std::string> expected = {
        "Merged into: /out/Merged.esp",
        "Merge map: none written",
        "Order of the sources: the load order of the plugins list /data/loadorder.txt, not the order they were opened",
        "",
        "Sources, in that order (2):",
        "  1. B.esp (masters: none)",
        "  2. A.esp (masters: B\xC3\xA4se.esm)",
        "",
        "Masters of the merged file (1):",
        "  00 B\xC3\xA4se.esm",
        "",
        "Objects renumbered (0): none",
        "",
        "Overridden records dropped (0): none",
        "",
        "Objects of the earlier merge that this one no longer holds (1):",
        "  NPC_ 01000950 of Alt\xC3\xA4.esp",
        "",
        "References into groups left out, by the type of the record holding them (1):",
        "  NPC_: 3, the first 01000900 of A.esp in NPC_ 01000ABC",
        "",
        "References to no record, by the type of the record holding them (2):",
        "  REFR: 1, the first 00000C00 of B.esp in REFR 0100F000",
        "  INFO: 2, the first 01000777 of A.esp in INFO 01000D00",
        "",
        "Counts:",
        "  records written as read: 4",
        "  records written with remapped FormIDs: 1",
        "  objects renumbered: 0",
        "  overridden records dropped: 0",
        "  records and groups in the merged file: 9",
        "  children groups without their parent record: 2",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
