#include "application.h"
#include "dialogs.h"
#include "program.h"

int main(int argc, char* argv[]) {
    KestrelApplication app(argc, argv);
    dialogs::installTranslations();
    return run_kestrel();
}
