// The linker keeps one copy of an inline function, which need not be the copy the caller's file
// compiled: the caller must keep no value in a register that the kept copy may change, whatever
// its own copy does. The layers are compiled with other flags than the tests' own code, so every
// inline function they share has copies that differ.
#include "InlineCopy.h"

#include <gtest/gtest.h>

TEST(InlineCopy, CallerKeepsItsValuesWhenTheKeptCopyChangesEveryRegisterACallMay) {
    const int before = overwritingCopyCalls;
    CallOverwritingCopy();
    ASSERT_EQ(overwritingCopyCalls, before + 1) << "the linker kept another copy: this test shows nothing";

    EXPECT_EQ(MixCallingInlineCopy(7), MixAlone(7));
    EXPECT_EQ(overwritingCopyCalls, before + 5);
}
