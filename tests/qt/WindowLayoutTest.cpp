// The window built from the main form: one widget per control, of the right kind, where the form
// puts it, stacked as the form stacks them; and start-up on the real platform.
#include "WindowHarness.h"
#include "app/Startup.h"
#include "qt/DisplayText.h"
#include "qt/QtPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The Qt class that stands for each control of the main form.
const std::map<std::string, std::string> kWidgetClass{
    {"Label1", "QLabel"},         {"Label8", "QLabel"},         {"Label9", "QLabel"},
    {"BopenFileA", "QPushButton"}, {"TreeView1", "QTreeView"},   {"Panel1", "QFrame"},
    {"StatusBar1", "QLabel"},     {"Label2", "QLabel"},         {"Label3", "QLabel"},
    {"Label4", "QLabel"},         {"Label5", "QLabel"},         {"Label6", "QLabel"},
    {"HEX", "QPlainTextEdit"},    {"NAME_TXT", "QLineEdit"},    {"SIZE_TXT", "QLineEdit"},
    {"OFFSET_TXT", "QLineEdit"},  {"EDITORID_TXT", "QLineEdit"}, {"MergePanel", "QFrame"},
    {"label", "QLabel"},          {"Label7", "QLabel"},         {"RadioGroup1", "QGroupBox"},
    {"FT_MasterButton", "QRadioButton"}, {"FT_PluginButton", "QRadioButton"}, {"TreeView2", "QTreeView"},
    {"GroupBox1", "QGroupBox"},   {"Button1", "QPushButton"},   {"GameReadyBox", "QCheckBox"},
    {"KeepMapButton", "QPushButton"}, {"KeptMapLabel", "QLabel"}, {"RichEdit1", "QTextEdit"},
};

// The text a widget shows for its control's caption or lines, for the kinds that show one.
std::optional<QString> ShownText(QWidget* widget) {
    if (widget->objectName() == "StatusBar1") return std::nullopt;  // shows the simple text instead
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) return rich->toPlainText();
    return std::nullopt;
}

// Labels, radio buttons and check boxes are placed where the form says and grow to show their whole
// caption in this desktop's font; every other control has exactly its bounds.
bool GrowsToFitCaption(QWidget* widget) {
    return (qobject_cast<QLabel*>(widget) && widget->objectName() != "StatusBar1") || qobject_cast<QRadioButton*>(widget) ||
           qobject_cast<QCheckBox*>(widget);
}

QString ExpectedText(TControl& control) {
    if (auto* memo = dynamic_cast<TMemo*>(&control)) {
        QStringList lines;
        for (const std::string& line : memo->Lines()) lines << DisplayText(line);
        return lines.join('\n');
    }
    return DisplayText(control.Caption());
}

}  // namespace

TEST(QtWindowLayout, EveryControlIsAWidgetOfItsKindWhereTheFormPutsIt) {
    WindowHarness h;
    std::vector<TControl*> controls;
    CollectControls(h.form, controls);
    std::set<std::string> names;
    for (TControl* control : controls) {
        SCOPED_TRACE(control->Name);
        names.insert(control->Name);
        QWidget* widget = h.Find(control->Name.c_str());
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(kWidgetClass.count(control->Name));
        EXPECT_EQ(widget->metaObject()->className(), kWidgetClass.at(control->Name));
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), control->Parent()->Name);
        const TRect bounds = control->Bounds();
        const QRect placed(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
        if (GrowsToFitCaption(widget)) {
            EXPECT_EQ(widget->pos(), placed.topLeft());
            EXPECT_GE(widget->width(), std::max(placed.width(), widget->sizeHint().width()));
            EXPECT_GE(widget->height(), std::max(placed.height(), qobject_cast<QLabel*>(widget) ? widget->sizeHint().height() : 0));
        } else {
            EXPECT_EQ(widget->geometry(), placed);
        }
        EXPECT_EQ(widget->isEnabled(), control->Enabled());
        EXPECT_TRUE(widget->isVisible());
        if (auto text = ShownText(widget)) {
            EXPECT_EQ(*text, ExpectedText(*control));
        }
    }
    std::set<std::string> expected;
    for (const auto& [name, kind] : kWidgetClass) expected.insert(name);
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(h.Find("SIZE_TXT")->isEnabled());
    EXPECT_FALSE(h.Find("RichEdit1")->isEnabled());
}

TEST(QtWindowLayout, WindowHasTheFormsCaptionFixedClientSizePositionAndFonts) {
    WindowHarness h;
    QWidget* window = h.window->Window();
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "Zendrakos's - Oblivion File Torvex v 0.1");
    EXPECT_EQ(window->size(), QSize(705, 595));
    EXPECT_EQ(window->minimumSize(), QSize(705, 595));
    EXPECT_EQ(window->maximumSize(), QSize(705, 595));
    EXPECT_EQ(window->pos(), QPoint(240, 244));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

    struct FontCase {
        const char* control;
        int pixels;
        bool bold;
    };
    for (const FontCase& c : {FontCase{"Label1", 11, false}, FontCase{"TreeView2", 11, false},
                              FontCase{"Label9", 19, false}, FontCase{"Label7", 24, true}}) {
        SCOPED_TRACE(c.control);
        const QFont font = h.Find(c.control)->font();
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.bold(), c.bold);
    }
}

// Windowed controls stack in creation order and labels lie beneath them: MergePanel, made last on
// Panel1, covers every detail control.
TEST(QtWindowLayout, MergePanelCoversTheDetailControlsAndLabelsLieBeneathWindowedSiblings) {
    WindowHarness h;
    QWidget* window = h.window->Window();
    QWidget* mergePanel = h.Find("MergePanel");
    for (int i = 0; i < h.form.Panel1->ControlCount(); ++i) {
        TControl* control = h.form.Panel1->Controls(i);
        if (control == h.form.MergePanel) continue;
        SCOPED_TRACE(control->Name);
        QWidget* widget = h.Find(control->Name.c_str());
        QWidget* top = window->childAt(widget->mapTo(window, widget->rect().center()));
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(top == mergePanel || mergePanel->isAncestorOf(top)) << top->objectName().toStdString();
    }

    std::vector<TControl*> containers{&h.form};
    CollectControls(h.form, containers);
    for (TControl* control : containers) {
        auto* container = dynamic_cast<TWinControl*>(control);
        if (container == nullptr || container->ControlCount() == 0) continue;
        SCOPED_TRACE(container->Name);
        QWidget* widget = container == &h.form ? window : h.Find(container->Name.c_str());
        bool windowedSeen = false;  // children are in stacking order, the bottom one first
        for (QObject* child : widget->children()) {
            if (!kWidgetClass.count(child->objectName().toStdString())) continue;  // Qt's own parts
            const bool isLabel = qobject_cast<QLabel*>(child) != nullptr && child->objectName() != "StatusBar1";
            EXPECT_FALSE(isLabel && windowedSeen) << child->objectName().toStdString();
            windowedSeen = windowedSeen || !isLabel;
        }
    }
}

// The main form happens to create its labels first; the rule holds for a label made later too.
TEST(QtWindowLayout, ALabelMadeAfterAPanelStillLiesBeneathIt) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* panel = new TPanel(&form);
    panel->Name = "Panel";
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 100, 100);
    auto* label = new TLabel(&form);
    label->Name = "Caption";
    label->SetParent(&form);
    label->SetBounds(10, 10, 50, 13);
    label->SetCaption("Hidden");
    FormWindow window(form);
    form.Show();
    QWidget* labelWidget = window.Window()->findChild<QWidget*>("Caption");
    ASSERT_NE(labelWidget, nullptr);
    EXPECT_EQ(window.Window()->childAt(labelWidget->geometry().center()), window.Window()->findChild<QWidget*>("Panel"));
}

TEST(QtStartUp, ShowsOnlyTheMainWindowAndEndsWhenItIsClosed) {
    QtPlatform platform;
    std::map<QString, bool> shown;
    QTimer::singleShot(0, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName().startsWith("Form")) shown[widget->objectName()] = widget->isVisible();
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "Form1") widget->close();
        }
    });
    QTimer stuck;  // ends a loop that closing the window failed to end
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QApplication::exit(1); });
    stuck.start(10000);

    EXPECT_EQ(TorvexMain(platform), 0);
    EXPECT_TRUE(stuck.isActive());
    EXPECT_EQ(shown, (std::map<QString, bool>{{"Form1", true}, {"Form3", false}, {"Form4", false}}));
    for (QWidget* widget : QApplication::topLevelWidgets()) EXPECT_FALSE(widget->objectName().startsWith("Form"));
}
