// The form's dialogs as Qt file dialogs, and the error box.
#include "support/FormHarness.h"
#include "qt/FileDialog.h"
#include "qt/QtPlatform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Runs answer on the first modal widget of type W that shows up while the caller's modal loop runs.
template <class W>
void WhenModal(std::function<void(W&)> answer) {
    // The timer lives on the heap because this function returns before the caller opens its modal
    // loop, which then drives the timer. Call it before the blocking call. If no widget of type W
    // turns up, nothing answers and the loop goes on waiting.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* modal = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before answering, so that an event loop run by the answer cannot trigger it
            // twice. deleteLater is needed because the timer is still emitting its signal.
            poll->stop();
            poll->deleteLater();
            answer(*modal);
        }
    });
    poll->start(10);
}
}  // namespace

TEST(QtFileDialog, TheOpenDialogHasTheFormsFilterExtensionFolderAndTitle) {
    FormHarness forms;
    QFileDialog dialog;
    ConfigureFileDialog(dialog, *forms.form->OpenFileDia);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);  // the form's dialog takes several
    // Configuring the same dialog again must replace the earlier file mode, not keep it.
    forms.form->OpenFileDia->MultiSelect = false;
    ConfigureFileDialog(dialog, *forms.form->OpenFileDia);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Oblivion Plugins (*.esp)", "Oblivion Master Files (*.esm)"}));
    EXPECT_EQ(dialog.selectedNameFilter(), "Oblivion Plugins (*.esp)");
    // The default suffix is independent of the selected filter, which is the one for *.esp.
    EXPECT_EQ(dialog.defaultSuffix(), "esm");
    EXPECT_EQ(dialog.directory(), QDir::root());
    EXPECT_EQ(dialog.windowTitle(), "Open File");
}

TEST(QtFileDialog, TheSaveDialogTakesABarePatternAndReplacesWithoutAsking) {
    FormHarness forms;
    TSaveDialog& save = *forms.form->SaveDialog1;
    // Without a "|" there is no description, so the pattern itself becomes the filter's whole
    // name.
    save.Filter = "*.esm";
    QFileDialog dialog;
    ConfigureFileDialog(dialog, save);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"*.esm"});
    EXPECT_EQ(dialog.defaultSuffix(), "");
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));

    save.Filter = "Plugins|*.esp;*.esm|All|*.*";
    // FilterIndex counts from 1, so 2 picks the second pair, "All|*.*". In the first pair the
    // semicolon between patterns turns into the space that Qt expects.
    save.FilterIndex = 2;
    ConfigureFileDialog(dialog, save);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Plugins (*.esp *.esm)", "All (*.*)"}));
    EXPECT_EQ(dialog.selectedNameFilter(), "All (*.*)");
}

TEST(QtFileDialog, WindowsFoldersMapOntoThisFileSystem) {
    struct Case {
        std::string folder;
        QString local;
    };
    // A drive letter with its colon becomes the root and backslashes become slashes, so
    // "d:\Games\Oblivion" ends as Games/Oblivion below the root. An empty folder stays empty
    // instead of becoming the root, and a path without a drive passes unchanged.
    for (const Case& c : {Case{"C:\\", QDir::rootPath()}, Case{"d:\\Games\\Oblivion", QDir::rootPath() + "Games/Oblivion"},
                          Case{"C:", QDir::rootPath()}, Case{"", ""}, Case{"/home/p/Data", "/home/p/Data"}}) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(LocalFolder(c.folder), c.local);
    }
}

TEST(QtFileDialog, ChosenPathIsTheFirstOfFilesAndACancelChoosesNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("Blank.esp");
    QFile file(path);
    // The file has to exist, as a dialog for existing files does not accept a missing one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FormHarness forms;
    QtPlatform platform;
    TOpenDialog& open = *forms.form->OpenFileDia;

    WhenModal<QFileDialog>([&path](QFileDialog& dialog) {
        dialog.selectFile(path);
        // QFileDialog makes accept protected, but it is public in QDialog. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog&>(dialog).accept();  // as the dialog's own Open button does
    });
    ASSERT_TRUE(platform.ExecuteDialog(open));
    EXPECT_EQ(open.Files, std::vector<std::string>{path.toStdString()});

    // Emptied so that the check after the cancel cannot be met or spoiled by the path from the
    // first run.
    open.Files.clear();
    WhenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(platform.ExecuteDialog(open));
    EXPECT_TRUE(open.Files.empty());
}

TEST(QtErrorBox, ShowsTheMessageAsPlainText) {
    QtPlatform platform;
    QString shown;
    // Starts as a value the test does not expect, so the check fails if the box never shows.
    Qt::TextFormat format = Qt::RichText;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        format = box.textFormat();
        box.accept();
    });
    // As rich text the part in angle brackets would be read as a tag and vanish from the message.
    platform.ShowException("Cannot open <Blank.esm>");
    EXPECT_EQ(shown, "Cannot open <Blank.esm>");
    EXPECT_EQ(format, Qt::PlainText);
}
