#include "platform/dialogs/placement.h"

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVariant>
#include <QWindow>

namespace dialogs {

namespace {

// Where the program last put a window's frame: its corner there, or its
// centre. Kept until the window stands framed on the screen.
constexpr char kWantedCorner[] = "kestrelFrameCorner";
constexpr char kWantedCentre[] = "kestrelFrameCentre";

QMargins framed(const QWidget* w) {
    if (!w || !w->isVisible() || !w->windowHandle())
        return {};
    return w->windowHandle()->frameMargins();
}

const QScreen* screenOf(const QWidget* window, const QWidget* over) {
    if (over && over->screen())
        return over->screen();
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

// A window not yet shown has its size only once its layout has run.
void sizeBeforeShowing(QWidget* window) {
    if (window->isVisible() || window->testAttribute(Qt::WA_Resized))
        return;
    if (QLayout* l = window->layout())
        l->activate();
    window->adjustSize();
    // Still Qt's own size, as if nobody had set one.
    window->setAttribute(Qt::WA_Resized, false);
}

// `frame` moved inside `area` (to its top-left corner when larger).
QRect inside(QRect frame, const QRect& area) {
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

// Where the frame stands, or will when the window is shown: around the
// inner part, which is where moveFrameTo puts a window.
QRect frameOf(const QWidget* window) {
    return window->geometry().marginsAdded(frameMargins(window));
}

bool skipped(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop ||
           type == Qt::SubWindow || w->isMaximized() || w->isFullScreen();
}

// Once the window stands framed on the screen, its frame is put where the
// program wanted it: by then its frame is its own, where it was only
// guessed before, and a window manager that placed the window by its own
// rules (it may, when a window is shown again) is overruled. True when there
// was nothing to wait for or it is done.
bool standAsWanted(QWidget* w) {
    const QVariant corner = w->property(kWantedCorner);
    const QVariant centre = w->property(kWantedCentre);
    if (!corner.isValid() && !centre.isValid())
        return true;
    QWindow* handle = w->windowHandle();
    if (!handle || !handle->isExposed() || framed(w).isNull())
        return false;
    w->setProperty(kWantedCorner, QVariant());
    w->setProperty(kWantedCentre, QVariant());
    if (skipped(w))
        return true;
    QPoint wanted = corner.toPoint();
    if (centre.isValid()) {
        QRect frame(QPoint(), w->size().grownBy(framed(w)));
        frame.moveCenter(centre.toPoint());
        wanted = inside(frame, screenOf(w, nullptr)->availableGeometry()).topLeft();
    }
    handle->setFramePosition(wanted);
    return true;
}

// Nothing tells a window that the window manager has framed it: while it is
// shown it looks a few times a second, for a while.
void standAsWantedOnceFramed(QWidget* w) {
    constexpr char kPoll[] = "kestrelFramePoll";
    if (!w->isVisible() || standAsWanted(w) || w->findChild<QTimer*>(QLatin1String(kPoll)))
        return;
    // No window of the program has a frame: there is none to wait for.
    if (frameMargins(w).isNull()) {
        w->setProperty(kWantedCorner, QVariant());
        w->setProperty(kWantedCentre, QVariant());
        return;
    }
    auto* poll = new QTimer(w);
    poll->setObjectName(QLatin1String(kPoll));
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, w, [w, poll, tries = 0]() mutable {
        if (!w->isVisible() || standAsWanted(w) || ++tries > 250)
            poll->deleteLater();
    });
    poll->start();
}

// The frame's corner put at `corner` by the window's inner part; `centre`,
// when given, is what the window wants once it stands framed.
void place(QWidget* window, const QPoint& corner, const QVariant& centre) {
    const QMargins m = frameMargins(window);
    window->setProperty(kWantedCorner, centre.isValid() ? QVariant() : QVariant(corner));
    window->setProperty(kWantedCentre, centre);
    // Placing a window says nothing about its size: one that Qt still sizes
    // from its layout goes on being sized so.
    const bool resized = window->testAttribute(Qt::WA_Resized);
    window->setGeometry(QRect(corner + QPoint(m.left(), m.top()), window->size()));
    window->setAttribute(Qt::WA_Resized, resized);
    standAsWantedOnceFramed(window);
}

class Keeper : public QObject {
public:
    explicit Keeper(QWidget* main) : QObject(qApp), m_main(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || static_cast<QShowEvent*>(event)->spontaneous())
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || w == m_main || skipped(w))
            return false;
        const QSize before = w->size();
        const bool placed = w->testAttribute(Qt::WA_Moved);
        fitOnScreen(w);
        const bool dialog = qobject_cast<QDialog*>(w) != nullptr;
        // A dialog nobody placed would be centred by Qt, which guesses the
        // window manager's frame and lands off the middle: centre it here,
        // on the window it belongs to, frame included.
        if (!placed || (dialog && w->size() != before))
            centreOn(w, dialog && w->parentWidget() ? w->parentWidget()->window() : m_main.data());
        standAsWantedOnceFramed(w);
        return false;
    }

private:
    QPointer<QWidget> m_main;
};

} // namespace

QMargins frameMargins(const QWidget* window) {
    if (const QMargins own = framed(window); !own.isNull())
        return own;
    // A maximised window's frame has no borders: another's is the better guess.
    QMargins maximised;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isWindow())
            if (const QMargins other = framed(w); !other.isNull()) {
                if (!w->isMaximized() && !w->isFullScreen())
                    return other;
                maximised = other;
            }
    return maximised;
}

void fitOnScreen(QWidget* window) {
    const QScreen* screen = window ? screenOf(window, nullptr) : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins m = frameMargins(window);
    const QSize room = area.size().shrunkBy(m);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    const QRect frame = frameOf(window);
    if (!area.contains(frame))
        moveFrameTo(window, inside(frame, area).topLeft());
}

void centreOn(QWidget* window, const QWidget* over) {
    const QScreen* screen = window ? screenOf(window, over) : nullptr;
    if (!screen)
        return;
    sizeBeforeShowing(window);
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), window->size().grownBy(frameMargins(window)));
    const QPoint centre = over && over->isVisible() ? over->frameGeometry().center() : area.center();
    frame.moveCenter(centre);
    // Centred again on its own frame once it stands framed.
    place(window, inside(frame, area).topLeft(), centre);
}

void moveFrameTo(QWidget* window, const QPoint& corner) {
    if (window)
        place(window, corner, QVariant());
}

void keepWindowsOnScreen(QWidget* mainWindow) {
    static QPointer<Keeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new Keeper(mainWindow);
    qApp->installEventFilter(keeper);
}

} // namespace dialogs
