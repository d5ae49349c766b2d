/*
 * Computes a window's Tab order from its layouts and installs application-wide helpers for it.
 * Walk goes depth-first from the window: tab widgets, stacked widgets and splitters by page or
 * pane index, scroll areas through their content, grid layouts by row then column, form layouts
 * row by row, box layouts in their visual direction. Widgets it never reaches are appended
 * afterwards in findChildren order. orderTabsAsLaidOut chains the result with
 * QWidget::setTabOrder. keepTabsAsLaidOut and pressButtonsWithEnter each install one event filter
 * on the application, once, and only after a QApplication exists.
 */
#include "platform/controls/taborder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <vector>

namespace controls {

namespace {

bool takesTab(const QWidget* w) {
    // When a focus proxy is set, its policy decides, because Tab lands on the proxy rather than on
    // the widget.
    const QWidget* target = w->focusProxy() ? w->focusProxy() : w;
    return (target->focusPolicy() & Qt::TabFocus) != 0;
}

class Walk {
public:
    explicit Walk(QWidget* window) : m_window(window) {}

    QWidgetList run() {
        // top=true lets the window itself be walked without ever being put into the order.
        widget(m_window, true);
        // Widgets no layout reaches, in the order Qt has them.
        for (QWidget* w : m_window->findChildren<QWidget*>())
            if (w->window() == m_window && !m_seen.contains(w) && takesTab(w) && !inOpaque(w))
                m_order << w;
        return m_order;
    }

private:
    void add(QWidget* w) {
        if (!m_seen.contains(w) && takesTab(w))
            m_order << w;
        // Untabbable widgets are marked too, so the pass over unreached widgets in run() skips
        // them as well.
        m_seen << w;
    }

    // A widget that owns its inner widgets (a spin box, a date edit, a
    // grid, a list): Tab reaches it as one field, its inner ones are its own.
    bool opaque(const QWidget* w) const {
        // The window itself is never opaque, so its own layout is walked even when the window is a
        // scroll area or has a focus proxy.
        return w != m_window && (w->focusProxy() || qobject_cast<const QAbstractItemView*>(w) ||
                                 qobject_cast<const QAbstractScrollArea*>(w));
    }
    bool inOpaque(const QWidget* w) const {
        for (const QWidget* p = w->parentWidget(); p && p != m_window; p = p->parentWidget())
            if (opaque(p) && !qobject_cast<const QScrollArea*>(p) && !qobject_cast<const QTabWidget*>(p))
                return true;
        return false;
    }

    void widget(QWidget* w, bool top = false) {
        // A child that is a window of its own is skipped; it gets its own order when it is shown.
        if (!w || (m_seen.contains(w) && !top) || (w != m_window && w->isWindow()))
            return;
        // The container comes before its children in the order, so Tab reaches e.g. a tab widget
        // before the fields of its pages.
        if (!top)
            add(w);
        m_seen << w;
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Every page is walked in index order, not only the current one, so fields on other
            // pages already have their place when those pages are shown.
            for (int i = 0; i < tabs->count(); ++i)
                widget(tabs->widget(i));
            return;
        }
        if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
            for (int i = 0; i < stack->count(); ++i)
                widget(stack->widget(i));
            return;
        }
        if (auto* splitter = qobject_cast<QSplitter*>(w)) {
            for (int i = 0; i < splitter->count(); ++i)
                widget(splitter->widget(i));
            return;
        }
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            widget(scroll->widget());
            return;
        }
        // An opaque widget was already added above as one field; its inner widgets are not
        // entered.
        if (opaque(w))
            return;
        if (w->layout())
            layout(w->layout());
    }

    void item(QLayoutItem* i) {
        if (!i)
            return;
        if (QWidget* w = i->widget())
            widget(w);
        else if (QLayout* l = i->layout())
            layout(l);
    }

    void layout(QLayout* l) {
        if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            struct Cell {
                int row, column, index;
            };
            std::vector<Cell> cells;
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                cells.push_back({row, column, i});
            }
            // Items sort by their top-left cell and stable_sort keeps insertion order for items
            // starting in the same cell: items at (1,0), (0,1), (0,0) are visited as (0,0), (0,1),
            // (1,0).
            std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
                return a.row != b.row ? a.row < b.row : a.column < b.column;
            });
            for (const Cell& c : cells)
                item(grid->itemAt(c.index));
            return;
        }
        if (auto* form = qobject_cast<QFormLayout*>(l)) {
            // Each row gives its label before its field; a spanning row has only a SpanningRole
            // item, and the null items of the other roles are ignored by item().
            for (int row = 0; row < form->rowCount(); ++row)
                for (QFormLayout::ItemRole role :
                     {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                    item(form->itemAt(row, role));
            return;
        }
        const int n = l->count();
        bool reversed = false;
        // A RightToLeft box lays item 0 at the right, so items A, B, C stand on screen as C, B, A
        // and are visited from the last index to match.
        if (auto* box = qobject_cast<QBoxLayout*>(l))
            reversed =
                box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop;
        for (int k = 0; k < n; ++k)
            item(l->itemAt(reversed ? n - 1 - k : k));
    }

    QWidget* m_window;
    QWidgetList m_order;
    QSet<const QWidget*> m_seen;
};

bool ownWindow(const QWidget* w) {
    // Qt's own dialogs keep the order they set.
    for (const char* qt :
         {"QMessageBox", "QFileDialog", "QColorDialog", "QFontDialog", "QInputDialog", "QProgressDialog",
          "QErrorMessage", "QWizard", "QAbstractPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog"})
        if (w->inherits(qt))
            return false;
    return true;
}

class Keeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a show the program itself made (not a spontaneous one from the window system) of a
        // top-level, non-popup, non-tooltip window re-orders its tabs.
        if (event->type() == QEvent::Show && !static_cast<QShowEvent*>(event)->spontaneous())
            if (auto* w = qobject_cast<QWidget*>(watched);
                w && w->isWindow() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) &&
                ownWindow(w))
                orderTabsAsLaidOut(w);
        // The event is never consumed; the window still gets its show event.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QWidgetList laidOutOrder(QWidget* window) {
    return window ? Walk(window).run() : QWidgetList();
}

void orderTabsAsLaidOut(QWidget* window) {
    const QWidgetList order = laidOutOrder(window);
    // Each widget is linked to the one before it; a list of fewer than two widgets sets nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

namespace {

class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        // Only a key press on an enabled push button that has the focus qualifies; anything else
        // passes on untouched.
        if (!button || !button->hasFocus() || !button->isEnabled() ||
            (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        event->accept();
        button->click();
        // The press is consumed, so no default button of the window also takes this Enter.
        return true;
    }
};

} // namespace

void pressButtonsWithEnter() {
    // The static pointer allows a single install; the filter is a child of qApp and goes with it.
    // Without a QApplication nothing is kept, so a later call can still install it.
    static EnterPresses* presses = nullptr;
    if (presses || !qApp)
        return;
    presses = new EnterPresses(qApp);
    qApp->installEventFilter(presses);
}

void keepTabsAsLaidOut() {
    // The same once-only, needs-a-QApplication install as for the Enter filter.
    static Keeper* keeper = nullptr;
    if (keeper || !qApp)
        return;
    keeper = new Keeper(qApp);
    qApp->installEventFilter(keeper);
}

} // namespace controls
