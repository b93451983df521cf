// The application object: forms in creation order, the first one the main form, Run showing only
// the main form, and the error box.
#include "forms/ScriptedPlatform.h"

#include <gtest/gtest.h>

namespace {

struct NamedForm : TForm {
    explicit NamedForm(TComponent* owner) : TForm(owner) { Name = "Form" + std::to_string(owner->ComponentCount()); }
};

TEST(Application, FirstFormCreatedIsMainAndOnlyItIsShownByRun) {
    ScriptedPlatform platform;
    TApplication app(platform);
    EXPECT_EQ(Application, &app);
    app.Initialize();
    NamedForm* main = nullptr;
    NamedForm* other = nullptr;
    app.CreateForm(main);
    app.CreateForm(other);
    EXPECT_EQ(app.MainForm(), main);
    EXPECT_EQ(main->Owner(), &app);
    EXPECT_FALSE(main->Visible());  // creating a form does not show it

    bool ranWithForms = false;
    platform.WhileRunning = [&](TApplication& running) { ranWithForms = running.Forms().size() == 2; };
    app.Run();

    EXPECT_TRUE(ranWithForms);
    ASSERT_EQ(platform.Runs().size(), 1u);
    const auto& seen = platform.Runs()[0];
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Name, "Form1");
    EXPECT_TRUE(seen[0].Visible);
    EXPECT_TRUE(seen[0].Main);
    EXPECT_EQ(seen[1].Name, "Form2");
    EXPECT_FALSE(seen[1].Visible);
    EXPECT_FALSE(seen[1].Main);
}

TEST(Application, ShowExceptionShowsMessageText) {
    ScriptedPlatform platform;
    TApplication app(platform);
    app.ShowException(Exception("Bad file"));
    app.ShowException(Exception(""));
    EXPECT_EQ(platform.Exceptions(), (std::vector<std::string>{"Bad file", ""}));
}

TEST(Application, GlobalIsClearedWithItsApplication) {
    ScriptedPlatform platform;
    { TApplication app(platform); }
    EXPECT_EQ(Application, nullptr);
}

}  // namespace
