#include "qt/FormWindow.h"

#include "qt/Appearance.h"
#include "qt/DisplayText.h"

namespace {
class FormView : public ControlView {
public:
    FormView(TForm& form, QWidget* window) : ControlView(form, window), form_(form) {
        if (form.BorderStyle == TFormBorderStyle::bsDialog) {
            window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowCloseButtonHint);
        }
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
