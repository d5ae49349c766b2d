#include "program.h"

#include "dialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    dialogs::installTranslations();
    return run_kestrel();
}
