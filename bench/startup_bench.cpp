// Time from the start of the process to the first dialog of the login chain
// (the server connection dialog), through the real program body. The first
// modal window is answered "cancel" at once, which ends the program as a
// cancelled login does.
//   startup_bench            (run under xvfb-run or QT_QPA_PLATFORM=offscreen)
#include "core/program.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

QElapsedTimer g_clock;
qint64 g_firstDialog = -1;

class FirstDialog : public dialogs::Responder {
public:
    dialogs::Button message(const dialogs::MessageRequest& r) override { return r.defaultButton; }
    QString file(const dialogs::FileRequest&) override { return {}; }
    int exec(QDialog*) override {
        if (g_firstDialog < 0)
            g_firstDialog = g_clock.elapsed();
        return QDialog::Rejected;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    g_clock.start();
    QApplication app(argc, argv);
    FirstDialog responder;
    dialogs::setResponder(&responder);
    // A program without login dialogs yet stays open; end it after a while.
    QTimer::singleShot(3000, &app, [] { QApplication::exit(0); });
    run_kestrel();
    if (g_firstDialog < 0) {
        std::printf("no login dialog was shown\n");
        return 1;
    }
    std::printf("start-up to the first dialog: %lld ms\n", static_cast<long long>(g_firstDialog));
    return 0;
}
