// Every window of the main menu on a desktop with a window manager (Xvfb with
// openbox), on the screen KESTREL_DESKTOP_SCREEN asks for: each function of
// the menu is run as the menu runs it, and every window that comes up, the
// condition dialogs' result windows and whatever modal window comes up on
// the way included, has its whole frame on the screen; the windows placed
// below the main window's tool area stand there and every other one in the
// middle, and a window opened a second time stands where it stood the first
// time. What is asserted is read from the X server.

#include "core/functions.h"
#include "core/main.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/programdesk.h"
#include "tests/desktopsession.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The windows (by instance name) placed at the left edge, 50 pixels from the top, with the main
// window's size less 8 and 58: the voucher form, the review and posting
// lists, the result windows of the books, the formula help, the payroll
// windows and sheets, the asset queries.
const QSet<QString> kBelowTheToolArea = {
    QStringLiteral("zw_kjpz"),      QStringLiteral("pzsh"),         QStringLiteral("pzjz"),
    QStringLiteral("pzcx"),         QStringLiteral("rjz"),          QStringLiteral("mxz"),
    QStringLiteral("dlz"),          QStringLiteral("zflz"),         QStringLiteral("kmhz"),
    QStringLiteral("phb"),          QStringLiteral("bmzz"),         QStringLiteral("bmmx"),
    QStringLiteral("bmkmzz"),       QStringLiteral("bmkmmx"),       QStringLiteral("xmzz"),
    QStringLiteral("xmmx"),         QStringLiteral("xmkmzz"),       QStringLiteral("xmkmmx"),
    QStringLiteral("xjllgzdg"),     QStringLiteral("baobiao3"),     QStringLiteral("gz_ygzd"),
    QStringLiteral("gz_gzlr"),      QStringLiteral("gz_zzpz"),      QStringLiteral("gz_gzt"),
    QStringLiteral("gz_gzffb"),     QStringLiteral("gz_gzhzb"),     QStringLiteral("gdzc_zjcx"),
    QStringLiteral("gdzc_zjcx_lb"), QStringLiteral("gdzc_zccx_bm"), QStringLiteral("gdzc_zccx_lb"),
    QStringLiteral("gdzc_gzlcx"),
};

// The dialogs whose 确定 opens a result window.
bool opensAResult(const QWidget* w) {
    return w->inherits("books::BookDialog") || w->inherits("Tpzsh1") || w->inherits("Tkmqc1");
}

// A window's instance name ("pzsh"), else its class.
QString classOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QSet<QWidget*> shownWindows() {
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !w->isModal())
            out.insert(w);
    return out;
}

// Up and exposed, false when it went (closed and freed) meanwhile.
bool exposed(const QPointer<QWidget>& w) {
    return desktop::waitFor([&] { return !w || (w->windowHandle() && w->windowHandle()->isExposed()); }) && w;
}

// The frame once the window manager has done with it: the same on two
// readings a moment apart.
QRect settledFrame(const QPointer<QWidget>& w) {
    QRect last = w ? desktop::frame(w) : QRect();
    for (int i = 0; i < 20 && w; ++i) {
        QTest::qWait(100);
        if (!w)
            break;
        const QRect now = desktop::frame(w);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

// Closes a window once the caller is back in the event loop, so that a
// question it asks on closing is one more modal window, not a wait here.
void closeLater(QWidget* w) {
    QTimer::singleShot(0, w, [w] {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    });
}

class Walk {
public:
    explicit Walk(ProgramDesk& desk) : m_desk(desk) {}

    // Runs a function of the menu and every window it brings up.
    void run(const functions::Function& f) {
        m_function = f.caption;
        m_refused = false;
        const QSet<QWidget*> before = shownWindows();
        desktop::eachModal([&] { m_desk.main->runFunction(f.component, false); },
                           [this](QWidget* w) { look(w), closeLater(w); });
        const QList<QPointer<QWidget>> opened = newWindows(before);
        QHash<QString, QRect> first;
        for (const QPointer<QWidget>& w : opened) {
            if (!w)
                continue;
            look(w);
            if (!w || !w->isVisible())
                continue;
            first.insert(classOf(w), settledFrame(w));
            if (opensAResult(w))
                pressOk(w);
            else
                pressModal(w, {"增加", "修改"});
        }
        closeAll(opened);
        // A guard that refuses says so in a message box instead.
        if (!seen.contains(functions::instanceName(f.opens)) && !m_refused)
            m_wrong << QStringLiteral("%1: %2 did not open").arg(m_function, f.opens);
        if (f.how != functions::How::Single)
            return;
        // Opened once more, the window stands where it stood.
        const QSet<QWidget*> again = shownWindows();
        desktop::eachModal([&] { m_desk.main->runFunction(f.component, false); },
                           [](QWidget* w) { closeLater(w); });
        const QList<QPointer<QWidget>> reopened = newWindows(again);
        for (const QPointer<QWidget>& w : reopened) {
            if (!w || !first.contains(classOf(w)))
                continue;
            const QString name = classOf(w);
            // A window that closes itself at once has no place to keep.
            if (!exposed(w))
                continue;
            const QRect was = first.value(name);
            const QRect now = settledFrame(w);
            if (w && now != was)
                m_wrong << QStringLiteral("%1: %2 opened again at %3,%4 %5x%6, first at %7,%8 %9x%10")
                               .arg(m_function, name)
                               .arg(now.x())
                               .arg(now.y())
                               .arg(now.width())
                               .arg(now.height())
                               .arg(was.x())
                               .arg(was.y())
                               .arg(was.width())
                               .arg(was.height());
        }
        closeAll(reopened);
    }

    QStringList seen;
    QStringList m_wrong;

private:
    QList<QPointer<QWidget>> newWindows(const QSet<QWidget*>& before) const {
        QList<QPointer<QWidget>> out;
        for (QWidget* w : shownWindows())
            if (!before.contains(w) && w != m_desk.main.get())
                out << w;
        return out;
    }

    void pressOk(QWidget* dialog) {
        QPushButton* ok = ProgramDesk::buttonOf(dialog, QStringLiteral("确定"));
        if (!ok)
            return;
        const QSet<QWidget*> before = shownWindows();
        desktop::eachModal([ok] { QTest::mouseClick(ok, Qt::LeftButton); },
                           [this](QWidget* w) { look(w), closeLater(w); });
        const QList<QPointer<QWidget>> results = newWindows(before);
        for (const QPointer<QWidget>& w : results) {
            if (w)
                look(w);
            // The result window's own buttons: the conditions again, shown
            // modally, and the print preview.
            pressModal(w, {"查询条件", "打印预览"});
        }
        closeAll(results);
    }

    // Buttons of `window` that open modal windows, each of those looked at
    // and closed.
    void pressModal(const QPointer<QWidget>& window, std::initializer_list<const char*> captions) {
        for (const char* caption : captions)
            if (QPushButton* b = window ? ProgramDesk::buttonOf(window, QString::fromUtf8(caption)) : nullptr)
                if (b->isEnabled() && b->isVisible())
                    desktop::eachModal([b] { QTest::mouseClick(b, Qt::LeftButton); },
                                       [this](QWidget* modal) { look(modal), closeLater(modal); });
    }

    void closeAll(const QList<QPointer<QWidget>>& windows) {
        for (const QPointer<QWidget>& w : windows)
            if (w && w->isVisible())
                desktop::eachModal([&] { w->close(); }, [](QWidget* box) { closeLater(box); });
        desktop::waitFor([&] {
            for (const QPointer<QWidget>& w : windows)
                if (w && w->isVisible())
                    return false;
            return true;
        });
    }

    // The window's whole frame is on the screen, and where it has a place
    // of its own it stands there.
    void look(QPointer<QWidget> w) {
        const QString name = classOf(w);
        seen << name;
        m_refused = m_refused || w->inherits("QMessageBox");
        // A window that closes itself at once (a list with nothing to show)
        // is not looked at.
        if (!exposed(w))
            return;
        const QRect area = w->screen()->availableGeometry();
        if (!desktop::waitFor([&] { return !w || area.contains(desktop::frame(w)); }, 3000))
            m_wrong << where(w, QStringLiteral("off the screen"));
        if (!kBelowTheToolArea.contains(name)) {
            // Every other window stands in the middle of the screen (of the
            // maximised main window), within its frame's decoration.
            const QPoint middle = area.center();
            if (!desktop::waitFor(
                    [&] { return !w || (desktop::frame(w).center() - middle).manhattanLength() <= 30; },
                    3000) &&
                w)
                m_wrong << where(w, QStringLiteral("not in the middle"));
            return;
        }
        const QSize size = m_desk.main->size() - QSize(8, 58);
        if (!desktop::waitFor(
                [&] { return !w || (desktop::frame(w).topLeft() == QPoint(0, 50) && w->size() == size); },
                3000))
            m_wrong << where(w, QStringLiteral("not below the tool area"));
    }

    QString where(const QWidget* w, const QString& what) const {
        const QRect f = desktop::frame(w);
        return QStringLiteral("%1: %2 %3 (%4,%5 %6x%7; inner %8,%9)")
            .arg(m_function, classOf(w), what)
            .arg(f.x())
            .arg(f.y())
            .arg(f.width())
            .arg(f.height())
            .arg(w->geometry().x())
            .arg(w->geometry().y());
    }

    ProgramDesk& m_desk;
    QString m_function;
    bool m_refused = false;
};

} // namespace

class TestDesktopWindows : public QObject {
    Q_OBJECT
private slots:
    void everyWindowOfTheMenuStandsOnTheScreenInItsPlace();
};

void TestDesktopWindows::everyWindowOfTheMenuStandsOnTheScreenInItsPlace() {
    ProgramDesk desk;
    dialogs::installTranslations();
    desk.main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    desk.main->showMaximized();
    // Logged in already: the login chain that the first showing starts is
    // not wanted.
    desk.main->Timer1->stop();
    QVERIFY(QTest::qWaitForWindowExposed(desk.main.get()));
    QVERIFY(desktop::waitFor([&] { return desk.main->isMaximized(); }));
    // Let the window manager's maximising settle before sizes are compared.
    QTest::qWait(300);

    Walk walk(desk);
    QStringList run;
    // The changes of operator and of account set last: they reconnect.
    QList<functions::Function> functions, relogins;
    for (const functions::Function& f : functions::table())
        if (!f.isSeparator() && f.how != functions::How::None && !f.opens.isEmpty())
            (f.opens.startsWith(QLatin1String("Tlogin")) ? relogins : functions).append(f);
    functions += relogins;
    for (const functions::Function& f : functions) {
        walk.run(f);
        run << f.caption;
    }
    QVERIFY2(walk.m_wrong.isEmpty(), qPrintable(walk.m_wrong.join(u'\n')));
    // The result windows of the books behind their dialogs came up too.
    qInfo("%s", qPrintable(walk.seen.join(u' ')));
    for (const char* book : {"rjz", "zflz", "kmhz", "phb", "pzsh", "gz_gzlr", "bmzz", "gz_gzt"})
        QVERIFY2(walk.seen.contains(QString::fromLatin1(book)), book);
}

KESTREL_DESKTOP_MAIN(TestDesktopWindows)
#include "test_desktopwindows.moc"
