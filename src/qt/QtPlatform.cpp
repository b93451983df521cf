#include "qt/QtPlatform.h"

#include "qt/DisplayText.h"
#include "qt/FileDialog.h"
#include "qt/FormWindow.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <vector>

void QtPlatform::Run(TApplication& app) {
    std::vector<std::unique_ptr<FormWindow>> windows;
    for (TForm* form : app.Forms()) windows.push_back(std::make_unique<FormWindow>(*form));
    QApplication::exec();
}

bool QtPlatform::ExecuteDialog(TCommonDialog& dialog) { return RunFileDialog(dialog, QApplication::activeWindow()); }

void QtPlatform::ShowException(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), DisplayText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
