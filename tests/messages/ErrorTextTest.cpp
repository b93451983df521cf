#include "messages/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

struct Worded {
    std::string text;
    std::string expected;
};

}  // namespace

// Each kind of error as a person reads it, pinned once here; the other tests compare the typed
// errors.
TEST(ErrorText, WordsEachKindOnce) {
    const std::vector<Worded> table = {
        {ErrorText(SystemError(ENOENT)), "No such file or directory"},
        {ErrorText(SystemError(0)), "Input/output error"},
        {ErrorText(FileError{FileFault::NotARegularFile, 0}), "not a regular file"},
        {ErrorText(FileError{FileFault::ChangedWhileRead, 0}), "changed on disk while it was read"},
        {ErrorText(PathError{"Data/A.esp", SystemError(EACCES)}), "Data/A.esp: Permission denied"},
    };
    for (const Worded& row : table) EXPECT_EQ(row.text, row.expected);
}
