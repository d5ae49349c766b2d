// Tab through every window of the program, as the program opens them on
// the sample set: from the menu, and the edit dialogs their buttons open.
// Tab reaches every field once and goes through them in the order they
// stand on screen: a field below another in the same column, or to the
// right of another in the same row, comes after it.

#include "core/dm1pas.h"
#include "core/formfactory.h"
#include "core/functions.h"
#include "core/main.h"
#include "core/syspublic.h"
#include "core/windows.h"
#include "ledger/base/modalwindow.h"
#include "platform/controls/dbgrid.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/programdesk.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The sample set, logged in as the administrator, every window registered.
using Desk = ProgramDesk;

bool insideScrolled(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
            const auto* scroll = qobject_cast<const QScrollArea*>(area);
            if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(w))
                return true;
        }
    return false;
}

// A radio button of a group that has a checked one: Tab stops at the
// checked button of the group, and the arrow keys move within it.
bool reachedByArrows(const QWidget* w) {
    const auto* radio = qobject_cast<const QRadioButton*>(w);
    if (!radio || radio->isChecked() || !radio->autoExclusive())
        return false;
    for (const QRadioButton* other :
         radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other != radio && other->autoExclusive() && other->isChecked())
            return true;
    return false;
}

// The fields Tab should reach: shown, enabled, taking the focus by Tab; a
// widget that hands its focus on counts as the one it hands it to.
QWidgetList fieldsOf(QWidget* window) {
    QWidgetList out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && !insideScrolled(w, window) && !reachedByArrows(w))
            out << w;
    return out;
}

// The window class the program registers the window under: one class may
// serve several registered windows under their own names.
QString registeredName(const QWidget* window) {
    const QString named = QStringLiteral("T") + window->objectName();
    if (!window->objectName().isEmpty() && formfactory::hasWindow(named))
        return named;
    return QString::fromLatin1(window->metaObject()->className());
}

QRect placeOf(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint()), w->size());
}

// `a` stands before `b`: above it in the same column, or left of it in the same row.
bool standsBefore(const QRect& a, const QRect& b) {
    const bool sameColumn = a.left() < b.right() && b.left() < a.right();
    const bool sameRow = a.top() < b.bottom() && b.top() < a.bottom();
    return (a.bottom() <= b.top() && sameColumn) || (a.right() <= b.left() && sameRow);
}

QString nameOf(const QWidget* w) {
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    return QStringLiteral("%1%2(%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             w->objectName().isEmpty() ? QString() : QLatin1Char(' ') + w->objectName(), text);
}

QString reached(const QWidgetList& seen) {
    QStringList names;
    for (const QWidget* w : seen)
        names << nameOf(w);
    return names.join(QStringLiteral(", "));
}

controls::DBGrid* gridOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* g = qobject_cast<controls::DBGrid*>(p))
            return g;
    return nullptr;
}

// Tab once round the window; the fields in the order they were reached,
// from the one that stands first.
void walkTab(QWidget* window, QStringList* walked) {
    const QWidgetList fields = fieldsOf(window);
    *walked << registeredName(window);
    if (fields.size() < 2)
        return;
    window->activateWindow();
    // A dialog counts as active while the window it stands on has the
    // keyboard: wait for the keyboard itself.
    QTRY_VERIFY2(QApplication::activeWindow() == window, window->metaObject()->className());
    QWidget* first = fields.first();
    for (QWidget* f : fields) {
        const QRect a = placeOf(f, window), b = placeOf(first, window);
        if (a.top() < b.top() || (a.top() == b.top() && a.left() < b.left()))
            first = f;
    }
    first->setFocus(Qt::TabFocusReason);
    QWidgetList seen{QApplication::focusWidget()};
    for (int i = 0; i < 2 * fields.size() + 4; ++i) {
        QWidget* now = QApplication::focusWidget();
        controls::DBGrid* grid = gridOf(now);
        // A grid whose cells Tab walks is left by Ctrl+Tab.
        QTest::keyClick(now, Qt::Key_Tab, grid ? Qt::ControlModifier : Qt::NoModifier);
        QWidget* next = QApplication::focusWidget();
        if (next == seen.first())
            break;
        QVERIFY2(!seen.contains(next),
                 qPrintable(QStringLiteral("%1: %2 reached twice")
                                .arg(QString::fromLatin1(window->metaObject()->className()), nameOf(next))));
        seen << next;
    }
    QCOMPARE(QApplication::focusWidget(), seen.first());
    for (QWidget* f : fields)
        QVERIFY2(seen.contains(f), qPrintable(QStringLiteral("%1: Tab never reaches %2 (reached: %3)")
                                                  .arg(QString::fromLatin1(window->metaObject()->className()),
                                                       nameOf(f), reached(seen))));
    for (qsizetype i = 0; i < seen.size(); ++i)
        for (qsizetype j = i + 1; j < seen.size(); ++j)
            QVERIFY2(
                !standsBefore(placeOf(seen[j], window), placeOf(seen[i], window)),
                qPrintable(QStringLiteral("%1: %2 at %3,%4 comes after %5 at %6,%7 (reached: %8)")
                               .arg(QString::fromLatin1(window->metaObject()->className()), nameOf(seen[j]))
                               .arg(placeOf(seen[j], window).x())
                               .arg(placeOf(seen[j], window).y())
                               .arg(nameOf(seen[i]))
                               .arg(placeOf(seen[i], window).x())
                               .arg(placeOf(seen[i], window).y())
                               .arg(reached(seen))));
}

// What the real modal loop does around the walk: a base-data window runs
// its show and close steps however it is opened.
int walkModal(QDialog* d, const std::function<void(QWidget*)>& walk) {
    auto* modal = qobject_cast<ModalWindow*>(d);
    if (modal)
        modal->FormShow();
    // Modal, as exec() shows it: the windows behind it cannot take the keyboard.
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    walk(d);
    d->reject();
    if (modal)
        modal->FormClose();
    return int(QDialog::Rejected);
}

} // namespace

class TestTabWalk : public QObject {
    Q_OBJECT
private slots:
    void tabGoesThroughTheFieldsAsTheyStand_data();
    void tabGoesThroughTheFieldsAsTheyStand();
};

void TestTabWalk::tabGoesThroughTheFieldsAsTheyStand_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("windows");
    // Each window the menu opens.
    for (const functions::Function& f : functions::table())
        if (!f.isSeparator() && f.how != functions::How::None)
            QTest::newRow(qPrintable(f.component + QLatin1Char(' ') + f.caption.trimmed()))
                << f.component << QStringList() << QStringList{f.opens};
    // The edit dialogs their buttons open, each button in the window before.
    const struct {
        const char* component;
        QStringList buttons;
        QStringList windows;
    } editors[] = {
        {"N102", {"新建"}, {"Tbaobiao1", "Tbaobiao2"}},
        {"MenuItem19", {"增加"}, {"Tzw_wb", "Tzw_wb1"}},
        {"MenuItem22", {"增加"}, {"Txmzd", "Txmzd1"}},
        {"MenuItem48", {"增加"}, {"Tgdzc_zclb", "AssetCodeEditor"}},
        {"MenuItem49", {"增加"}, {"Tgdzc_zjfs", "AssetCodeEditor"}},
        {"MenuItem50", {"增加"}, {"Tgdzc_syzk", "AssetCodeEditor"}},
        {"MenuItem18", {"增加同级"}, {"Tzw_kmzd", "Tzw_kmzd1"}},
        {"MenuItem17", {"增加同级"}, {"Tzw_zy", "Tzw_zy1"}},
        {"MenuItem21", {"增加同级"}, {"Tbmzdnew", "Tbmzdnew1"}},
        {"N3", {"增加同级"}, {"Txjllzd", "Txjllzd1"}},
        {"N87", {"增加"}, {"Tdlz1", "Tdlz2"}},
        {"MenuItem40", {"增加"}, {"Tgz_ygzd", "Tgz_ygzd1"}},
        {"MenuItem41", {"增加", "编辑公式"}, {"Tgz_xmdy", "Tgz_xmdy1", "Tgz_xmdy2"}},
        {"MenuItem51", {"增加"}, {"Tgdzc_kp", "Tgdzc_kp1"}},
        {"MenuItem53", {"增加"}, {"Tgdzc_jc", "Tgdzc_jc1"}},
        {"MenuItem65", {"增加"}, {"Tczyxx", "Tczyxx1"}},
    };
    for (const auto& e : editors)
        QTest::newRow(qPrintable(QString::fromLatin1(e.component) + QLatin1Char(' ') + e.windows.last()))
            << QString::fromLatin1(e.component) << e.buttons << e.windows;
}

void TestTabWalk::tabGoesThroughTheFieldsAsTheyStand() {
    QFETCH(QString, component);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, windows);
    Desk desk;
    dialogs::ScriptedResponder answers;
    QStringList walked;
    const functions::Function* f = functions::find(component);
    QVERIFY(f);
    // Walks a window, then opens the next one from it.
    std::function<void(QWidget*, int)> visit = [&](QWidget* window, int depth) {
        walkTab(window, &walked);
        if (QTest::currentTestFailed() || depth >= buttons.size())
            return;
        QPushButton* b = ProgramDesk::buttonOf(window, buttons[depth]);
        QVERIFY2(b, qPrintable(buttons[depth]));
        answers.answerExec(
            [&, depth](QDialog* d) { return walkModal(d, [&](QWidget* w) { visit(w, depth + 1); }); });
        b->click();
    };
    if (f->how == functions::How::Single) {
        const QWidgetList before = QApplication::topLevelWidgets();
        desk.main->runFunction(component, false);
        QWidget* opened = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible())
                opened = w;
        if (!opened)
            opened = find_form(functions::instanceName(f->opens));
        if ((!opened || !opened->isVisible()) && !answers.messages().isEmpty())
            QSKIP(qPrintable(QStringLiteral("refused on the sample set: ") +
                             answers.messageTexts().join(u' ')));
        QVERIFY2(opened && opened->isVisible(), qPrintable(f->opens));
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        visit(opened, 0);
        opened->close();
    } else {
        answers.answerExec([&](QDialog* d) { return walkModal(d, [&](QWidget* w) { visit(w, 0); }); });
        desk.main->runFunction(component, false);
    }
    if (QTest::currentTestFailed())
        return;
    if (walked.isEmpty() && !answers.messages().isEmpty())
        QSKIP(qPrintable(QStringLiteral("refused on the sample set: ") + answers.messageTexts().join(u' ')));
    QCOMPARE(walked, windows);
}

QTEST_MAIN(TestTabWalk)
#include "test_tabwalk.moc"
