// Start-up on a platform without a screen: the forms it makes and shows, and what becomes of an
// exception that escapes it.
#include "app/About.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "forms/ScriptedPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

TEST(Startup, CreatesThreeFormsAndShowsOnlyTheMainWindow) {
    ScriptedPlatform platform;
    bool globalsSet = false;
    platform.WhileRunning = [&](TApplication& app) {
        const auto& forms = app.Forms();
        globalsSet = forms.size() == 3 && Form1 == forms[0] && Form3 == forms[1] && Form4 == forms[2] &&
                     Form1->Owner() == &app && Form3->Owner() == &app && Form4->Owner() == &app &&
                     Application == &app && Frame2 == nullptr;
    };

    EXPECT_EQ(TorvexMain(platform), 0);

    ASSERT_EQ(platform.Runs().size(), 1u);
    const auto& seen = platform.Runs()[0];
    ASSERT_EQ(seen.size(), 3u);
    const char* names[] = {"Form1", "Form3", "Form4"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(seen[i].Name, names[i]);
        EXPECT_EQ(seen[i].Visible, i == 0);
        EXPECT_EQ(seen[i].Main, i == 0);
    }
    EXPECT_TRUE(globalsSet);
    EXPECT_TRUE(platform.Exceptions().empty());
    EXPECT_TRUE(platform.Asked().empty());
    // The forms are gone with the application; no pointer to them is left behind.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form3, nullptr);
    EXPECT_EQ(Form4, nullptr);
    EXPECT_EQ(Frame2, nullptr);
    EXPECT_EQ(Application, nullptr);
}

struct EscapeCase {
    const char* name;
    std::function<void()> raise;
    const char* shown;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

class EscapingException : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapingException, IsShownOnceAndStartupStillReturnsZero) {
    ScriptedPlatform platform;
    platform.WhileRunning = [&](TApplication&) { GetParam().raise(); };
    EXPECT_EQ(TorvexMain(platform), 0);
    EXPECT_EQ(platform.Exceptions(), (std::vector<std::string>{GetParam().shown}));
    EXPECT_EQ(Form1, nullptr);
}

struct DerivedError : Exception {
    DerivedError() : Exception("Stream read error") {}
};

const EscapeCase kEscapeCases[] = {
    {"LibraryExceptionShowsItsMessage", [] { throw Exception("Access violation"); }, "Access violation"},
    {"LibraryExceptionWithEmptyMessage", [] { throw Exception(""); }, ""},
    {"DerivedLibraryExceptionShowsItsMessage", [] { throw DerivedError(); }, "Stream read error"},
    {"StandardExceptionShowsEmptyMessage", [] { throw std::runtime_error("not shown"); }, ""},
    {"BadAllocShowsEmptyMessage", [] { throw std::bad_alloc(); }, ""},
    {"NonClassExceptionShowsEmptyMessage", [] { throw 42; }, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, EscapingException, testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A handler's exception reaches start-up the same way: here the main window's own click handler
// is driven from inside the message loop, and what it throws ends the run.
TEST(Startup, HandlerExceptionInsideMessageLoopIsShown) {
    ScriptedPlatform platform;
    platform.WhileRunning = [](TApplication&) {
        Form1->TreeView2->Items()->Item(5);  // an index into the empty merge list
    };
    EXPECT_EQ(TorvexMain(platform), 0);
    ASSERT_EQ(platform.Exceptions().size(), 1u);
    EXPECT_NE(platform.Exceptions()[0], "");
}

}  // namespace
