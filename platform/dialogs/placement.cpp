#include "placement.h"

#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace dialogs {

namespace {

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

QRect frameOf(const QWidget* window) {
    const QMargins m = frameMargins(window);
    const QRect g = window->geometry();
    // A window not yet shown: where it will stand, frame included.
    const QPoint corner = window->isVisible() ? window->frameGeometry().topLeft() : window->pos();
    return QRect(corner, g.size().grownBy(m));
}

bool skipped(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop ||
           type == Qt::SubWindow || w->isMaximized() || w->isFullScreen();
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
        fitOnScreen(w);
        const bool dialog = qobject_cast<QDialog*>(w) != nullptr;
        // A dialog nobody placed would be centred by Qt, which guesses the
        // window manager's frame and lands off the middle: centre it here,
        // on the window it belongs to, frame included.
        if (!w->testAttribute(Qt::WA_Moved) || (dialog && w->size() != before))
            centreOn(w, dialog && w->parentWidget() ? w->parentWidget()->window() : m_main.data());
        return false;
    }

private:
    QPointer<QWidget> m_main;
};

} // namespace

QMargins frameMargins(const QWidget* window) {
    if (const QMargins own = framed(window); !own.isNull())
        return own;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isWindow())
            if (const QMargins other = framed(w); !other.isNull())
                return other;
    return {};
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
        window->move(inside(frame, area).topLeft());
}

void centreOn(QWidget* window, const QWidget* over) {
    const QScreen* screen = window ? screenOf(window, over) : nullptr;
    if (!screen)
        return;
    sizeBeforeShowing(window);
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), window->size().grownBy(frameMargins(window)));
    frame.moveCenter(over && over->isVisible() ? over->frameGeometry().center() : area.center());
    window->move(inside(frame, area).topLeft());
}

void keepWindowsOnScreen(QWidget* mainWindow) {
    static QPointer<Keeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new Keeper(mainWindow);
    qApp->installEventFilter(keeper);
}

} // namespace dialogs
