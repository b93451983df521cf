// The window follows its controls and forwards the user's doings to them: buttons, radio buttons,
// edit boxes, the status line, and exceptions that escape a handler.
#include "WindowHarness.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};
}  // namespace

// A long load sets the status text again and again without returning to the event loop; each
// text must reach the screen before SetSimpleText returns.
TEST(QtStatusLine, ShowsEachTextAndPaintsItAtOnce) {
    WindowHarness h;
    auto* bar = h.Find<QLabel>("StatusBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "");
    PaintCounter counter;
    bar->installEventFilter(&counter);
    struct Case {
        std::string set;
        QString shown;
    };
    for (const Case& c : {Case{"Load complete!   -   100%", "Load complete!   -   100%"},
                          Case{"Add: Caf\xE9 [OK] ", "Add: Caf\u00E9 [OK] "},  // an editor ID in Windows-1252
                          Case{"/home/p/\xC3\xA9t\xC3\xA9.esp", "/home/p/\u00E9t\u00E9.esp"},  // a UTF-8 path
                          Case{"<b>bold</b>", "<b>bold</b>"}}) {
        SCOPED_TRACE(c.set);
        counter.paints = 0;
        h.form.StatusBar1->SetSimpleText(c.set);
        EXPECT_EQ(bar->text(), c.shown);
        EXPECT_EQ(bar->textFormat(), Qt::PlainText);
        EXPECT_GT(counter.paints, 0);
    }
}

TEST(QtEvents, ButtonClicksRaiseTheButtonsClick) {
    WindowHarness h;
    for (TButton* button : {h.form.BopenFileA, h.form.Button1}) {
        SCOPED_TRACE(button->Name);
        TObject* sender = nullptr;
        button->OnClick = [&sender](TObject* s) { sender = s; };
        QTest::mouseClick(h.Find<QPushButton>(button->Name.c_str()), Qt::LeftButton);
        EXPECT_EQ(sender, button);
    }
}

TEST(QtEvents, AnExceptionFromAHandlerGoesToTheErrorBoxAndTheWindowGoesOn) {
    WindowHarness h;
    h.form.Button1->OnClick = [](TObject*) { throw Exception("Disk full"); };
    h.form.BopenFileA->OnClick = [](TObject*) { throw 42; };
    QTest::mouseClick(h.Find<QPushButton>("Button1"), Qt::LeftButton);
    QTest::mouseClick(h.Find<QPushButton>("BopenFileA"), Qt::LeftButton);
    EXPECT_EQ(h.forms.platform.Exceptions(), (std::vector<std::string>{"Disk full", ""}));
    EXPECT_TRUE(h.window->Window()->isVisible());
}

TEST(QtEvents, RadioButtonsFollowTheUserAndTheCode) {
    WindowHarness h;
    auto* master = h.Find<QRadioButton>("FT_MasterButton");
    auto* plugin = h.Find<QRadioButton>("FT_PluginButton");
    ASSERT_TRUE(plugin->isChecked());
    ASSERT_FALSE(master->isChecked());

    QTest::mouseClick(master, Qt::LeftButton, {}, QPoint(6, master->height() / 2));
    EXPECT_TRUE(h.form.FT_MasterButton->Checked());
    EXPECT_FALSE(h.form.FT_PluginButton->Checked());
    EXPECT_FALSE(plugin->isChecked());

    h.form.FT_PluginButton->SetChecked(true);
    EXPECT_TRUE(plugin->isChecked());
    EXPECT_FALSE(master->isChecked());

    h.form.FT_PluginButton->SetChecked(false);  // none checked, which a click can never do
    EXPECT_FALSE(plugin->isChecked());
    EXPECT_FALSE(master->isChecked());
}

TEST(QtEvents, TheCheckBoxFollowsTheUserAndTheCode) {
    WindowHarness h;
    auto* box = h.Find<QCheckBox>("GameReadyBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Game-ready (keep masters, fix FormIDs)");
    EXPECT_FALSE(box->isChecked());
    int clicks = 0;
    h.form.GameReadyBox->OnClick = [&](TObject*) { ++clicks; };

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_TRUE(h.form.GameReadyBox->Checked());
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(h.form.GameReadyBox->Checked());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(clicks, 2);

    h.form.GameReadyBox->SetChecked(true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(clicks, 2);
}

TEST(QtEvents, EditBoxesShowTheirTextAndTakeWhatIsTyped) {
    WindowHarness h;
    h.form.SIZE_TXT->SetText("120");
    EXPECT_EQ(h.Find<QLineEdit>("SIZE_TXT")->text(), "120");
    auto* name = h.Find<QLineEdit>("NAME_TXT");
    QTest::keyClicks(name, "Chair");
    EXPECT_EQ(h.form.NAME_TXT->Text(), "Chair");
    EXPECT_EQ(name->text(), "Chair");
}
