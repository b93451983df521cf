#include "qt/FormWindow.h"

#include "qt/Appearance.h"
#include "qt/DisplayText.h"
#include "qt/HandlerCall.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace {
// Closing the main window ends the program, whatever other window is open; closing another one
// hides its form, so that the form knows and can show it again.
class CloseWatch : public QObject {
public:
    CloseWatch(TForm& form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close) return false;
        if (Application != nullptr && Application->MainForm() == &form_) {
            QCoreApplication::quit();
            return false;
        }
        CallHandler([this] { form_.Hide(); });
        return false;
    }

private:
    TForm& form_;
};

class FormView : public ControlView {
public:
    FormView(TForm& form, QWidget* window) : ControlView(form, window), form_(form) {
        if (form.BorderStyle == TFormBorderStyle::bsDialog) {
            window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowCloseButtonHint);
        }
        window->installEventFilter(new CloseWatch(form, window));
    }

protected:
    // Left and Top place the window on the screen; the size is the client area where the form
    // gives one (fixed with a dialog border), otherwise the outer size.
    void Place() override {
        QWidget* window = Widget();
        const bool byClient = form_.ClientWidth > 0 && form_.ClientHeight > 0;
        const QSize size = byClient ? QSize(form_.ClientWidth, form_.ClientHeight) : QSize(form_.Width(), form_.Height());
        if (form_.BorderStyle == TFormBorderStyle::bsDialog) {
            window->setFixedSize(size);
        } else {
            window->resize(size);
        }
        window->move(form_.Left(), form_.Top());
    }
    void Refresh() override { Widget()->setWindowTitle(DisplayText(form_.Caption())); }
    void Style() override {
        Widget()->setFont(FontOf(form_.Font));
        Widget()->setAutoFillBackground(true);
        ApplyBackground(*Widget(), form_.Color);
    }

private:
    TForm& form_;
};
}  // namespace

FormWindow::FormWindow(TForm& form) : window_(std::make_unique<QWidget>()) {
    auto view = std::make_unique<FormView>(form, window_.get());
    view->Attach();  // first: the controls are measured in the form's font
    views_.push_back(std::move(view));
    Build(form, window_.get());
}

FormWindow::~FormWindow() = default;

void FormWindow::Build(const TWinControl& parent, QWidget* container) {
    std::vector<QWidget*> labels;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl& control = *parent.Controls(i);
        std::unique_ptr<ControlView> view = MakeControlView(control, container);
        if (!control.Windowed()) labels.push_back(view->Widget());
        QWidget* widget = view->Widget();
        views_.push_back(std::move(view));
        if (auto* inner = dynamic_cast<TWinControl*>(&control)) Build(*inner, widget);
    }
    for (auto label = labels.rbegin(); label != labels.rend(); ++label) (*label)->lower();
}
