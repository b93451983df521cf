// File names as the game compares them: without case, over the game's code page.
#include "formids/FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNames, CompareWithoutCaseInTheGamesCodePage) {
    EXPECT_TRUE(SameFileName("Oblivion.esm", "OBLIVION.ESM"));
    EXPECT_TRUE(SameFileName("B\xE4se.esp", "B\xC4SE.ESP"));      // a umlaut
    EXPECT_TRUE(SameFileName("\x8A\x8C\x8E\x9F.esp", "\x9A\x9C\x9E\xFF.esp"));
    EXPECT_FALSE(SameFileName("\xD7.esp", "\xF7.esp"));           // multiplication and division signs
    EXPECT_FALSE(SameFileName("A.esp", "A.esm"));
    EXPECT_FALSE(SameFileName("A.esp", "A.esp "));
    EXPECT_EQ(FileNameKey("B\xC4SE.Esp"), "b\xE4se.esp");
}

TEST(FileNames, AMasterFileIsNamedByItsExtension) {
    EXPECT_TRUE(NamesMasterFile("Merged.esm"));
    EXPECT_TRUE(NamesMasterFile("MERGED.ESM"));
    EXPECT_TRUE(NamesMasterFile(".esm"));
    EXPECT_FALSE(NamesMasterFile("Merged.esp"));
    EXPECT_FALSE(NamesMasterFile("Merged.esm.bak"));
    EXPECT_FALSE(NamesMasterFile("esm"));
}

}  // namespace
