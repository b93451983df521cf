// One small view per kind of control: which widget stands for it and what of the control it shows.
#include "qt/ControlView.h"
#include "qt/DisplayText.h"
#include "qt/HandlerCall.h"
#include "qt/TreeWidget.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <type_traits>

namespace {

QString JoinLines(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) joined << DisplayText(line);
    return joined.join(QLatin1Char('\n'));
}

std::vector<std::string> SplitLines(const QString& text) {
    std::vector<std::string> lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(FormText(line));
    return lines;
}

// A view whose widget is a W and whose control is a Kind.
template <class W, class Kind>
class KindView : public ControlView {
public:
    KindView(Kind& control, QWidget* parent) : ControlView(control, new W(parent)), control_(control) {}

protected:
    W* widget() const { return static_cast<W*>(Widget()); }
    Kind& control() const { return control_; }

private:
    Kind& control_;
};

class LabelView : public KindView<QLabel, TLabel> {
public:
    LabelView(TLabel& label, QWidget* parent) : KindView(label, parent) {
        widget()->setTextFormat(Qt::PlainText);
        widget()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

protected:
    void Refresh() override { widget()->setText(DisplayText(control().Caption())); }
    // As the library's auto-sized labels do: the text's size, at least the layout's.
    QSize FittedSize(QSize bounds) const override { return bounds.expandedTo(widget()->sizeHint()); }
};

class ButtonView : public KindView<QPushButton, TButton> {
public:
    ButtonView(TButton& button, QWidget* parent) : KindView(button, parent) {
        QObject::connect(widget(), &QPushButton::clicked, [&button] { CallHandler([&button] { button.Click(); }); });
    }

protected:
    void Refresh() override { widget()->setText(DisplayText(control().Caption())); }
};

class EditView : public KindView<QLineEdit, TEdit> {
public:
    EditView(TEdit& edit, QWidget* parent) : KindView(edit, parent) {
        QObject::connect(widget(), &QLineEdit::textEdited, [&edit](const QString& text) { edit.SetText(FormText(text)); });
    }

protected:
    void Refresh() override {
        const QString text = DisplayText(control().Text());
        if (widget()->text() != text) widget()->setText(text);
    }
};

// A disabled rich-text box takes no input but shows its text as it is, not greyed.
class RichTextBox : public QTextEdit {
public:
    explicit RichTextBox(QWidget* parent) : QTextEdit(parent) {
        setAcceptRichText(false);
        QPalette shown = palette();
        shown.setColor(QPalette::Disabled, QPalette::Text, shown.color(QPalette::Active, QPalette::Text));
        setPalette(shown);
    }
    // Lines as far apart as the dialog font's: the form fits three lines into a box 41 pixels
    // high, where a sans font of this desktop would space them wider.
    void TightenLines() {
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat lines;
        lines.setLineHeight(QFontInfo(font()).pixelSize() + 2, QTextBlockFormat::FixedHeight);
        all.mergeBlockFormat(lines);
    }
};

// The memo (QPlainTextEdit, the user's edits go back to its lines) and the rich-text box
// (QTextEdit showing plain text only, read-only).
template <class Box>
class TextBoxView : public KindView<Box, TMemo> {
public:
    TextBoxView(TMemo& memo, QWidget* parent, bool readOnly) : KindView<Box, TMemo>(memo, parent) {
        Box* box = this->widget();
        readOnly = readOnly || memo.ReadOnly;
        box->setReadOnly(readOnly);
        box->document()->setDocumentMargin(1);  // the library's boxes hold their text close to the edge
        // The described form's boxes have no scroll bars; a box with them does not wrap its lines.
        const Qt::ScrollBarPolicy bars =
            memo.ScrollBars == TScrollStyle::ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        box->setVerticalScrollBarPolicy(bars);
        box->setHorizontalScrollBarPolicy(bars);
        if (memo.ScrollBars == TScrollStyle::ssBoth) box->setLineWrapMode(Box::NoWrap);
        if (!memo.BorderVisible) box->setFrameStyle(QFrame::NoFrame);
        if (!readOnly) {
            QObject::connect(box, &Box::textChanged, [this, box, &memo] {
                if (!refreshing_) memo.SetLines(SplitLines(box->toPlainText()));
            });
        }
    }

protected:
    void Refresh() override {
        const QString text = JoinLines(this->control().Lines());
        if (this->widget()->toPlainText() == text) return;
        refreshing_ = true;
        this->widget()->setPlainText(text);
        if constexpr (std::is_same_v<Box, RichTextBox>) this->widget()->TightenLines();
        refreshing_ = false;
    }

private:
    bool refreshing_ = false;
};

// Exclusivity is the form layer's: a check made by the user goes to SetChecked, which unchecks the
// siblings, and every button then shows its control's state.
class RadioButtonView : public KindView<QRadioButton, TRadioButton> {
public:
    RadioButtonView(TRadioButton& radio, QWidget* parent) : KindView(radio, parent) {
        QObject::connect(widget(), &QRadioButton::toggled, [this, &radio](bool checked) {
            if (!refreshing_ && checked) radio.SetChecked(true);
        });
    }

protected:
    void Refresh() override {
        QRadioButton* button = widget();
        button->setText(DisplayText(control().Caption()));
        refreshing_ = true;
        button->setAutoExclusive(false);  // lets the form layer uncheck the checked button
        button->setChecked(control().Checked());
        button->setAutoExclusive(true);
        refreshing_ = false;
    }
    QSize FittedSize(QSize bounds) const override { return bounds.expandedTo(QSize(widget()->sizeHint().width(), 0)); }

private:
    bool refreshing_ = false;
};

// A click goes to the control, which flips its state and raises its click; the box then shows the
// control's state, whatever the handler made of it.
class CheckBoxView : public KindView<QCheckBox, TCheckBox> {
public:
    CheckBoxView(TCheckBox& box, QWidget* parent) : KindView(box, parent) {
        QObject::connect(widget(), &QCheckBox::clicked, [this, &box] {
            CallHandler([&box] { box.Click(); });
            Refresh();
        });
    }

protected:
    void Refresh() override {
        widget()->setText(DisplayText(control().Caption()));
        widget()->setChecked(control().Checked());
    }
    QSize FittedSize(QSize bounds) const override { return bounds.expandedTo(QSize(widget()->sizeHint().width(), 0)); }
};

// The caption sits in the frame's top line, as the library draws it, so that what the form puts
// 16 pixels below the top lies inside the frame.
class GroupBoxView : public KindView<QGroupBox, TGroupBox> {
public:
    GroupBoxView(TGroupBox& box, QWidget* parent) : KindView(box, parent) {
        widget()->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0 2px; }"));
    }

protected:
    void Refresh() override { widget()->setTitle(DisplayText(control().Caption())); }
};

// A raised panel with its caption in the middle, beneath whatever lies on it.
class PanelFrame : public QFrame {
public:
    explicit PanelFrame(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setAutoFillBackground(true);
    }
    QString caption;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (caption.isEmpty()) return;
        QPainter painter(this);
        painter.drawText(contentsRect(), Qt::AlignCenter, caption);
    }
};

class PanelView : public KindView<PanelFrame, TPanel> {
public:
    using KindView::KindView;

protected:
    void Refresh() override {
        widget()->caption = DisplayText(control().Caption());
        widget()->update();
    }
};

// The status line. Handlers set it while they run without giving control back to the event loop
// (a long load reports its progress), so each text is painted at once.
class StatusBarView : public KindView<QLabel, TStatusBar> {
public:
    StatusBarView(TStatusBar& bar, QWidget* parent) : KindView(bar, parent) {
        widget()->setTextFormat(Qt::PlainText);
        widget()->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget()->setIndent(3);
        widget()->setAutoFillBackground(true);
    }

protected:
    void Refresh() override {
        widget()->setText(DisplayText(control().SimpleText()));
        widget()->repaint();
    }
};

template <class View, class Kind, class... Extra>
std::unique_ptr<ControlView> TryMake(TControl& control, QWidget* parent, Extra... extra) {
    auto* kind = dynamic_cast<Kind*>(&control);
    return kind != nullptr ? std::make_unique<View>(*kind, parent, extra...) : nullptr;
}

}  // namespace

std::unique_ptr<ControlView> MakeControlView(TControl& control, QWidget* parent) {
    std::unique_ptr<ControlView> view;
    // Derived kinds before their bases: a rich-text box is a memo, a radio group a group box.
    if (!view) view = TryMake<LabelView, TLabel>(control, parent);
    if (!view) view = TryMake<ButtonView, TButton>(control, parent);
    if (!view) view = TryMake<EditView, TEdit>(control, parent);
    if (!view) view = TryMake<TextBoxView<RichTextBox>, TRichEdit>(control, parent, true);
    if (!view) view = TryMake<TextBoxView<QPlainTextEdit>, TMemo>(control, parent, false);
    if (!view) view = TryMake<RadioButtonView, TRadioButton>(control, parent);
    if (!view) view = TryMake<CheckBoxView, TCheckBox>(control, parent);
    if (!view) view = TryMake<GroupBoxView, TGroupBox>(control, parent);
    if (!view) view = TryMake<PanelView, TPanel>(control, parent);
    if (!view) view = TryMake<StatusBarView, TStatusBar>(control, parent);
    if (!view) view = MakeTreeView(control, parent);
    if (!view) throw Exception("No view for the control " + control.Name);
    view->Attach();
    return view;
}
