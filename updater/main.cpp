/*
 * Starts the Qt application with the dialog translations and shows the single update window for
 * the folder and file name the updater runs from.
 */
#include "updater/u_update.h"

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    dialogs::installTranslations();
    QApplication::setApplicationName(QStringLiteral("Brightmere"));
    TF_Update window(QApplication::applicationDirPath(),
                     QFileInfo(QApplication::applicationFilePath()).fileName());
    window.show();
    return app.exec();
}
