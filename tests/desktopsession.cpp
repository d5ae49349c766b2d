/*
 * Gives GUI tests a real X desktop. start() checks that the X tools are on PATH, launches Xvfb on
 * a free display and openbox on it, points Qt at that display through the environment, and waits
 * until the window manager announces itself; the destructor stops both processes. The desktop
 * helpers read stacking order, the active window and frames by running xprop and xwininfo and
 * parsing their output, and send keys with xdotool. whileModal and eachModal handle modal windows
 * from a 20 ms timer while open() blocks in the modal window's own event loop. Both process ids
 * are file-level globals shared by every DesktopSession.
 */
#include "tests/desktopsession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Every program start() needs; if any is missing from PATH, start returns 77 before launching
// anything.
const char* const kPrograms[] = {"Xvfb", "openbox", "xprop", "xwininfo", "xdotool"};

// Starts a program with its stdout on a pipe (when `out` is given, else on
// /dev/null); the pid, or -1. The program holds none of the test's own files
// (CTest waits for the test's output pipe to close) and ends with the test,
// however the test ends.
pid_t spawn(const QStringList& args, int* out) {
    // bytes owns the encoded strings that argv points into, so it must stay alive until execvp.
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (out && pipe(fds) != 0)
        return -1;
    // Taken before fork so that the child can tell whether its parent died before the death signal
    // was armed.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child gets SIGTERM when the parent dies; if the parent was already gone by then the
        // signal never comes, hence the getppid check.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(out ? fds[1] : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // Closes every descriptor above stderr, including the test's own pipes, so the child
        // cannot keep them open.
        close_range(STDERR_FILENO + 1, ~0U, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (out) {
        // The parent drops the write end so that reads see end-of-file once the child exits; if
        // fork failed, the read end is closed too.
        close(fds[1]);
        if (pid < 0)
            close(fds[0]);
        else
            *out = fds[0];
    }
    return pid;
}

// Reads from `fd` until it closes or `ms` pass.
QByteArray readAll(int fd, int ms, bool untilNewline = false) {
    QByteArray got;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        // Waits at most the remaining time but at least 1 ms, so a nearly spent deadline never
        // becomes a zero-timeout poll.
        if (poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
        // Used for Xvfb, which writes its display number on one line and then keeps the pipe open
        // for as long as it runs.
        if (untilNewline && got.contains('\n'))
            break;
    }
    return got;
}

// The output of a short X program.
QString capture(const QStringList& args) {
    int out = -1;
    const pid_t pid = spawn(args, &out);
    if (pid < 0)
        return QString();
    const QByteArray text = readAll(out, 5000);
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    return QString::fromLocal8Bit(text);
}

// SIGTERM first, then up to 50 checks 20 ms apart, about a second, before SIGKILL; waitpid reaps
// the child either way.
void stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        QThread::msleep(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

pid_t g_server = -1;
pid_t g_windowManager = -1;

// xprop prints the ids after a '#'; every hex number from there on is one id, so "# 0x1a00003,
// 0x1c00007" gives two.
QList<quint64> windowIds(const QString& text) {
    QList<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(text.section(u'#', 1)); it.hasNext();)
        ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

} // namespace

DesktopSession::~DesktopSession() {
    // The window manager is stopped before the server it runs on.
    stop(g_windowManager);
    stop(g_server);
    g_windowManager = g_server = -1;
}

QSize DesktopSession::screenSize() {
    static const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)$"));
    // A value such as "1920x1080" gives that size; anything else, or no value, gives 1280x800.
    const QRegularExpressionMatch m = size.match(qEnvironmentVariable("KESTREL_DESKTOP_SCREEN").trimmed());
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize(1280, 800);
}

int DesktopSession::start(int width, int height) {
    QStringList missing;
    for (const char* p : kPrograms)
        if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
            missing << QString::fromLatin1(p);
    if (!missing.isEmpty()) {
        std::fprintf(stderr,
                     "SKIP: the window-manager tests need Xvfb, openbox, xprop, xwininfo and xdotool "
                     "(scripts/kestrel.sh installs them); missing: %s\n",
                     qPrintable(missing.join(QStringLiteral(", "))));
        // 77 is the exit code a test harness such as CTest can be told to count as skipped.
        return 77;
    }
    // The server picks a free display and says which.
    int out = -1;
    // -displayfd 1 makes Xvfb choose a free display and write its number to stdout, which spawn
    // put on the pipe; -nolisten tcp keeps it local.
    g_server = spawn({QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QStringLiteral("1"),
                      QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp")},
                     &out);
    // Up to 15 seconds for the first line; an empty result means the server never reported a
    // display.
    const QByteArray number = g_server > 0 ? readAll(out, 15000, true).trimmed() : QByteArray();
    if (out >= 0)
        close(out);
    if (number.isEmpty()) {
        std::fprintf(stderr, "FAIL: Xvfb did not start\n");
        return 1;
    }
    // These reach Qt only if its application object is created after start() returns.
    qputenv("DISPLAY", ":" + number);
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    g_windowManager = spawn({QStringLiteral("openbox"), QStringLiteral("--sm-disable")}, nullptr);
    // A loaded machine can take a while to start a window manager.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        // An EWMH window manager sets this root property once it is running, and xprop then prints
        // a window id.
        if (capture({QStringLiteral("xprop"), QStringLiteral("-root"),
                     QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id")))
            return 0;
        QThread::msleep(50);
    }
    std::fprintf(stderr, "FAIL: openbox did not start on display :%s\n", number.constData());
    return 1;
}

namespace desktop {

QList<quint64> stacking() {
    // _NET_CLIENT_LIST_STACKING lists windows from bottom to top.
    return windowIds(capture(
        {QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

quint64 activeWindow() {
    const QList<quint64> ids = windowIds(
        capture({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    // 0 when xprop reports no active window id.
    return ids.isEmpty() ? 0 : ids.first();
}

bool above(const QWidget* upper, const QWidget* lower) {
    const QList<quint64> order = stacking();
    const qsizetype u = order.indexOf(quint64(upper->winId()));
    const qsizetype l = order.indexOf(quint64(lower->winId()));
    // Later in the bottom-to-top list means higher; false when either window is not listed.
    return u >= 0 && l >= 0 && u > l;
}

QRect frame(const QWidget* window) {
    const QString id = QString::number(quint64(window->winId()));
    const QString info = capture({QStringLiteral("xwininfo"), QStringLiteral("-id"), id});
    // A label missing from the output gives an empty capture, which converts to 0.
    auto number = [&info](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    const QRect client(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                       number("Height"));
    const QString extents =
        capture({QStringLiteral("xprop"), QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    // _NET_FRAME_EXTENTS gives left, right, top and bottom. For a client at 100,80 of size 400x300
    // with extents 1,1,22,1, the frame is at 99,58 with size 402x323; without four values the
    // client rect is returned.
    const QStringList parts = extents.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return client;
    const int left = parts[0].trimmed().toInt(), right = parts[1].trimmed().toInt();
    const int top = parts[2].trimmed().toInt(), bottom = parts[3].trimmed().toInt();
    return client.adjusted(-left, -top, right, bottom);
}

void typeKey(const QString& keysym) {
    // --clearmodifiers releases any held modifiers for the keystroke; capture waits for xdotool to
    // exit.
    capture({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keysym});
}

bool waitFor(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    // The condition is checked before the deadline, so a condition already true succeeds even with
    // ms at 0; qWait keeps events flowing meanwhile.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

int whileModal(const std::function<void()>& open, const QList<ModalStep>& steps) {
    int done = 0;
    QDeadlineTimer deadline(10000);
    // The modal window running already (the caller's own) is left alone.
    QWidget* const running = QApplication::activeModalWidget();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done >= steps.size()) {
            poll.stop();
            return;
        }
        QWidget* w = QApplication::activeModalWidget();
        // Acting only once the window is exposed means that the step works on a window that is
        // actually on screen.
        if (w && w->isVisible() && steps[done].which(w) && w->windowHandle() &&
            w->windowHandle()->isExposed()) {
            // The timer is stopped while inside runs, because inside may open its own modal loop,
            // where the timer would fire again and re-enter.
            poll.stop();
            steps[done].inside(w);
            ++done;
            // Each completed step gives the next one a fresh 10 seconds.
            deadline.setRemainingTime(10000);
            poll.start();
            return;
        }
        if (deadline.hasExpired()) {
            poll.stop();
            // What was expected did not come up: let `open` return.
            for (int i = 0; i < 20; ++i) {
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!d || d == running)
                    break;
                d->reject();
            }
        }
    });
    poll.start();
    open();
    poll.stop();
    return done;
}

int eachModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside) {
    int done = 0;
    QWidget* const running = QApplication::activeModalWidget();
    // QPointer becomes null if the handled window is deleted, so a deleted window is never
    // compared as still up.
    QPointer<QWidget> last;
    // Forever until the first window is handled, so nothing is rejected before then; after that, a
    // handled window still up 10 seconds later is rejected.
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == running || !w->isVisible())
            return;
        if (w == last) {
            // Still up after it was handled: let `open` go on.
            if (deadline.hasExpired())
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
            return;
        }
        if (!w->windowHandle() || !w->windowHandle()->isExposed())
            return;
        poll.stop();
        last = w;
        deadline.setRemainingTime(10000);
        ++done;
        inside(w);
        // Closed: the same window may come up again later.
        if (!last || !last->isVisible())
            last = nullptr;
        poll.start();
    });
    poll.start();
    open();
    poll.stop();
    return done;
}

ModalStep modalOf(const char* className, const std::function<void(QWidget*)>& inside) {
    // The lambda keeps the pointer, not the text, so className must outlive the returned step;
    // matching uses QObject::inherits, so subclasses match too.
    return {[className](QWidget* w) { return w->inherits(className); }, inside};
}

} // namespace desktop
