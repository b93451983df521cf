#include "qt/QtPlatform.h"

#include "qt/DisplayText.h"
#include "qt/FileDialog.h"
#include "qt/FormWindow.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <vector>

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

void QtPlatform::Run(TApplication& app) {
    for (TForm* form : app.Forms()) windows_.push_back(std::make_unique<FormWindow>(*form));
    running_ = true;
    QApplication::exec();
    running_ = false;
    windows_.clear();
}

void QtPlatform::FormCreated(TForm& form) {
    if (running_) windows_.push_back(std::make_unique<FormWindow>(form));
}

bool QtPlatform::ExecuteDialog(TCommonDialog& dialog) { return RunFileDialog(dialog, QApplication::activeWindow()); }

void QtPlatform::ShowException(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), DisplayText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
