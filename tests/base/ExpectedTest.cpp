#include "base/Expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

namespace {

struct Fault {
    int number = 0;
};

Expected<std::string, std::string> Named(bool ok) {
    if (ok) return std::string("value");
    return Unexpected(std::string("reason"));
}

}  // namespace

// A value and an error of one type stay apart: which one was returned decides, not the type.
TEST(Expected, ValueAndErrorOfOneTypeStayApart) {
    const Expected<std::string, std::string> value = Named(true);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "value");
    EXPECT_EQ(value->size(), 5u);
    EXPECT_THROW((void)value.Error(), std::bad_variant_access);

    const Expected<std::string, std::string> error = Named(false);
    ASSERT_FALSE(error);
    EXPECT_EQ(error.Error(), "reason");
    EXPECT_THROW((void)*error, std::bad_variant_access);
}

// What converts to the value type is taken as a value, and a move-only value moves out whole.
TEST(Expected, ConvertsAndMovesItsValue) {
    const Expected<std::shared_ptr<const int>, Fault> shared = std::make_shared<int>(7);
    ASSERT_TRUE(shared);
    EXPECT_EQ(**shared, 7);

    Expected<std::unique_ptr<int>, Fault> owned = std::make_unique<int>(9);
    const std::unique_ptr<int> taken = *std::move(owned);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 9);

    const Expected<std::unique_ptr<int>, Fault> failed = Unexpected(Fault{4});
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Error().number, 4);
}

TEST(Expected, VoidIsSuccessUntilAnErrorIsGiven) {
    const Expected<void, Fault> done;
    EXPECT_TRUE(done);
    EXPECT_THROW((void)done.Error(), std::bad_optional_access);

    const Expected<void, Fault> failed = Unexpected(Fault{2});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Error().number, 2);
}
