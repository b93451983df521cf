#include "qt/FileDialog.h"

#include "qt/DisplayText.h"

#include <QDir>
#include <QFileDialog>

QString LocalFolder(const std::string& folder) {
    QString path = DisplayText(folder);
#ifndef Q_OS_WIN
    const bool drive = path.size() >= 2 && path[0].isLetter() && path[1] == QLatin1Char(':');
    if (drive) {
        path = path.mid(2).replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
        path = QDir::rootPath() + path;
    }
#endif
    return path;
}

QStringList NameFilters(const std::string& filter) {
    QStringList filters;
    for (const TFilterEntry& entry : ParseFilter(filter)) {
        const QString patterns = DisplayText(entry.Pattern).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (entry.Description.empty() ? patterns : DisplayText(entry.Description) + " (" + patterns + ")");
    }
    return filters;
}

void ConfigureFileDialog(QFileDialog& qt, const TCommonDialog& dialog) {
    if (dialog.IsSave()) {
        qt.setAcceptMode(QFileDialog::AcceptSave);
        qt.setFileMode(QFileDialog::AnyFile);
        qt.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        const auto* open = dynamic_cast<const TOpenDialog*>(&dialog);
        qt.setAcceptMode(QFileDialog::AcceptOpen);
        qt.setFileMode(open != nullptr && open->MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    const QStringList filters = NameFilters(dialog.Filter);
    if (!filters.isEmpty()) {
        qt.setNameFilters(filters);
        const int index = dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size() ? dialog.FilterIndex : 1;
        qt.selectNameFilter(filters[index - 1]);
    }
    QString suffix = DisplayText(dialog.DefaultExt);
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    qt.setDefaultSuffix(suffix);
    const QString folder = LocalFolder(dialog.InitialDir);
    if (!folder.isEmpty()) qt.setDirectory(folder);
    if (!dialog.Title.empty()) qt.setWindowTitle(DisplayText(dialog.Title));
}

bool RunFileDialog(TCommonDialog& dialog, QWidget* parent) {
    QFileDialog qt(parent);
    ConfigureFileDialog(qt, dialog);
    if (qt.exec() != QDialog::Accepted || qt.selectedFiles().isEmpty()) return false;
    dialog.Files.clear();
    for (const QString& file : qt.selectedFiles()) dialog.Files.push_back(FormText(file));
    return true;
}
