// torvex: the main window on the desktop.
#include "app/Startup.h"
#include "qt/QtPlatform.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvex"));
    QtPlatform platform;
    return TorvexMain(platform);
}
