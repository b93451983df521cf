/*
 * Checks a table of four-byte group labels, kept in rows by first letter with 'A' at row 0, and
 * the lookup that searches it. The first test walks the rows themselves and the second asks the
 * lookup for labels, near misses and bytes that have no row. A label filed under the wrong letter
 * fails the first test.
 */
#include "format/GroupTypeTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(GroupTypeTable, HoldsEachOfTheSixtySixLabelsUnderItsFirstLetter) {
    std::set<std::string> labels;
    std::size_t listed = 0;
    for (std::size_t row = 0; row < GroupTypeTable.size(); ++row) {
        for (const Tag tag : GroupTypeTable[row]) {
            const std::string label = tag.Text();
            EXPECT_EQ(label[0], static_cast<char>('A' + row)) << label;
            labels.insert(label);
            ++listed;
        }
    }
    // The counter includes repeats and the set does not, so equal totals rule out duplicates.
    EXPECT_EQ(listed, 66u);
    EXPECT_EQ(labels.size(), 66u);  // no label twice
    EXPECT_TRUE(GroupTypeTable['J' - 'A'].empty() && GroupTypeTable['O' - 'A'].empty() &&
                GroupTypeTable['U' - 'A'].empty() && GroupTypeTable['V' - 'A'].empty());
}

TEST(GroupTypeTable, FindsListedLabelsOnlyByAllFourBytes) {
    struct Case {
        // Four letters fill the array with no closing NUL, so the trace below has to give the
        // length.
        const char label[4];
        const char* found;  // nullptr: passed over
    };
    // '\xC1' is 'A' with the top bit set and is negative where char is signed, so it checks that
    // the row is not computed from a negative value.
    const Case cases[] = {
        {{'A', 'C', 'T', 'I'}, "ACTI"},
        {{'S', 'N', 'D', 'G'}, "SNDG"},
        {{'P', 'G', 'P', 'D'}, "PGPD"},
        {{'W', 'R', 'L', 'D'}, "WRLD"},
        {{'N', 'P', 'C', '_'}, "NPC_"},
        {{'W', 'A', 'T', 'R'}, "WATR"},
        {{'a', 'c', 't', 'i'}, nullptr},             // lower case
        {{'A', 'C', 'T', '\0'}, nullptr},            // three letters and a NUL
        {{'A', 'C', 'T', 'X'}, nullptr},             // first three letters only
        {{'P', 'G', 'R', 'D'}, nullptr},             // the game's path grid type, not listed
        {{'J', 'A', 'C', 'K'}, nullptr},             // a letter without labels
        {{'X', 'X', 'X', 'X'}, nullptr},             // after 'W'
        {{'1', '2', '3', '4'}, nullptr},             // a digit
        {{'\xC1', 'C', 'T', 'I'}, nullptr},          // a byte of 0x80 or more
        {{'\0', '\0', '\0', '\0'}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label, 4));
        const std::optional<Tag> found = FindGroupType(Tag::Of(c.label));
        if (c.found == nullptr) {
            // The message is evaluated only when the check fails, and then found holds a tag.
            EXPECT_FALSE(found) << found->Text();
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->Text(), c.found);
        }
    }
}
