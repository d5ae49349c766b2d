#pragma once
// A desktop of the test's own for the window tests that a window manager
// decides (stacking, focus, placement): a virtual X server (Xvfb) on a free
// display with openbox running on it. The test then uses Qt's xcb platform
// and reads what the window manager did from the X server itself.
//
// A test built on it uses KESTREL_DESKTOP_MAIN instead of QTEST_MAIN. When
// the X programs are not installed it exits with 77 (skipped) and says why.

#include <QApplication>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtTest>

#include <functional>

class QWidget;

class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // 0 when the desktop runs, 77 when the programs are missing, 1 when
    // they would not start (the reason on stderr).
    int start(int width = 1280, int height = 800);
    // The screen a test asks for in KESTREL_DESKTOP_SCREEN ("1920x1080"),
    // else 1280 x 800: one test runs on several screens so.
    static QSize screenSize();
};

namespace desktop {

// The X ids of the managed windows, bottom to top.
QList<quint64> stacking();
// The window that has the keyboard, as the window manager says.
quint64 activeWindow();
// True when `upper` stands above `lower` in the window manager's stacking.
bool above(const QWidget* upper, const QWidget* lower);
// The frame of a top-level window where the window manager put it.
QRect frame(const QWidget* window);
// A key typed through the X server, to whatever window has the keyboard
// ("Escape", "Return", "Tab" ...).
void typeKey(const QString& keysym);
// Waits (processing events) until `condition` holds; false after `ms`.
bool waitFor(const std::function<bool()>& condition, int ms = 5000);
// One modal window expected while `open` runs: the first that `which`
// accepts is handed to `inside`, which must close it.
struct ModalStep {
    std::function<bool(QWidget*)> which;
    std::function<void(QWidget*)> inside;
};
// Runs `open`, which enters one modal loop after another, and handles the
// modal windows that come up, in order, once each is up and exposed. The
// number of steps handled; when an expected window does not come up within
// 10 seconds the modal windows are rejected so that `open` returns.
int whileModal(const std::function<void()>& open, const QList<ModalStep>& steps);
// A step for a window of that class.
ModalStep modalOf(const char* className, const std::function<void(QWidget*)>& inside);
// Runs `open` and hands every modal window that comes up meanwhile, once it
// is up and exposed, to `inside`, which must close it; the number handled.
// A window that stays up 10 seconds after `inside` is rejected.
int eachModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside);

} // namespace desktop

#define KESTREL_DESKTOP_MAIN(TestObject)                                                                     \
    int main(int argc, char** argv) {                                                                        \
        DesktopSession session;                                                                              \
        const QSize screen = DesktopSession::screenSize();                                                   \
        if (const int rc = session.start(screen.width(), screen.height()); rc != 0)                          \
            return rc;                                                                                       \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
