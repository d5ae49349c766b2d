/*
 * Entry point: builds the application, installs dialog translations, then returns run_kestrel's
 * exit code.
 */
#include "core/application.h"
#include "core/program.h"
#include "platform/dialogs/dialogs.h"

int main(int argc, char* argv[]) {
    KestrelApplication app(argc, argv);
    dialogs::installTranslations();
    return run_kestrel();
}
