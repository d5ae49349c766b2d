/*
 * Each test builds one editor widget, often shows it and waits for it to be exposed or active so
 * that focus, keys and clicks reach it. It then drives the widget through calls, simulated keys
 * and mouse clicks, and checks its value and signals. CurrencyEdit keeps a Money value in cents,
 * separate from the text that is typed or shown. DateEdit is typed into through its inner editor
 * from several ways of entry, and Tab must then move on. The last tests cover the check, lookup
 * and button editors, caret positions counted in characters, and indexed StatusBar panels.
 */
#include "platform/controls/editors.h"
#include "platform/controls/statusbar.h"
#include "platform/money/displayformat.h"
#include "tests/platform/controls/tablemodel.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace controls;

class TestEditors : public QObject {
    Q_OBJECT
private slots:
    void spinEditChangesByArrowsNotByTyping();
    void currencyEditRefusesEmptyAndBadText_data();
    void currencyEditRefusesEmptyAndBadText();
    void currencyEditShowsItsFormatWhenNotFocused();
    void currencyEditIsTypedAsAFigure();
    void dateEditCanBeEmptyAndHasToday();
    void dateEditTakesATypedDate_data();
    void dateEditTakesATypedDate();
    void checkEditStoresOneAndZero();
    void lookupEditCarriesTheKeyAndShowsTheList();
    void buttonEditSignalsItsButton();
    void caretPositionsCountCharacters();
    void statusBarPanelsByIndex();
};

void TestEditors::spinEditChangesByArrowsNotByTyping() {
    SpinEdit spin;
    // setYearRange gives a minimum of 1900 and, since stepUp at 2050 changes nothing below, a
    // maximum of 2050.
    spin.setYearRange();
    spin.setValue(2020);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    spin.setFocus();
    // The spy is attached after the first setValue, so only the changes below are counted.
    QSignalSpy changed(&spin, &QSpinBox::valueChanged);
    spin.selectAll();
    QTest::keyClicks(&spin, "1999");
    QCOMPARE(spin.value(), 2020); // typed, not yet accepted
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(&spin, Qt::Key_Return);
    QCOMPARE(spin.value(), 1999);
    QCOMPARE(changed.count(), 1);
    // The arrow steps from the accepted 1999 and emits valueChanged at once.
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.value(), 2000); // the arrow changes it at once
    QCOMPARE(changed.count(), 2);
    spin.setValue(2050);
    spin.stepUp();
    QCOMPARE(spin.value(), 2050);
    QCOMPARE(spin.minimum(), 1900);
}

void TestEditors::currencyEditRefusesEmptyAndBadText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("cents");
    // Each row gives the typed text, the decimals, whether accept succeeds and the value in cents
    // afterwards. The value before is always 500 cents, so a refused entry leaves 500.
    QTest::newRow("empty is zero") << "" << 2 << true << qint64(0);
    QTest::newRow("blank is zero") << "   " << 2 << true << qint64(0);
    // At two decimals, 123456.5 cents rounds up to 123457.
    QTest::newRow("grouped, rounded") << "1,234.565" << 2 << true << qint64(123457);
    QTest::newRow("negative") << "-0.1" << 2 << true << qint64(-10);
    // With no decimals, 12.5 rounds to 13 units, which is 1300 cents.
    QTest::newRow("no decimals") << "12.5" << 0 << true << qint64(1300);
    QTest::newRow("letters keep the old value") << "12a" << 2 << false << qint64(500);
    // The maximum is one million units, so one cent over is refused, while exactly 1000000 becomes
    // 100000000 cents.
    QTest::newRow("over the maximum keeps it") << "1000000.01" << 2 << false << qint64(500);
    QTest::newRow("at the maximum") << "1000000" << 2 << true << qint64(100000000);
}

void TestEditors::currencyEditRefusesEmptyAndBadText() {
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(bool, accepted);
    QFETCH(qint64, cents);
    CurrencyEdit edit;
    edit.setDecimals(decimals);
    edit.setMaximum(Money::fromUnits(1000000));
    edit.setValue(Money::fromCents(500));
    // The text is committed by accept, whose result tells whether the value was taken.
    edit.setText(typed);
    QCOMPARE(edit.accept(), accepted);
    QCOMPARE(edit.value(), Money::fromCents(cents));
}

void TestEditors::currencyEditShowsItsFormatWhenNotFocused() {
    CurrencyEdit edit;
    edit.setDisplayFormat(QString::fromLatin1(kMoneyDisplayFormat));
    QSignalSpy changed(&edit, &CurrencyEdit::valueChanged);
    // The display format groups thousands and shows two decimals, so 1234.5 appears as 1,234.50
    // and valueChanged fires once.
    edit.setValue(*Money::parse("1234.5"));
    QCOMPARE(edit.text(), QString("1,234.50"));
    QCOMPARE(changed.count(), 1);
    edit.setValue(Money());
    QCOMPARE(edit.text(), QString()); // zero shown blank, still the value 0
    QCOMPARE(edit.value(), Money());
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setValue(*Money::parse("-3"));
    edit.setFocus();
    // Gaining focus swaps the formatted text for the bare figure, so -3 is shown without added
    // decimals.
    QCOMPARE(edit.text(), QString("-3")); // the plain figure while typing
}

// A field of a form: a click replaces the figure, a double-click goes on
// from its end, a key past its digits is not taken and the note names it.
void TestEditors::currencyEditIsTypedAsAFigure() {
    // The line edit before it lets a click move focus into the edit, as in a real form. The text
    // of the edit's row label is what the note later begins with.
    QWidget window;
    auto* form = new QFormLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* edit = new CurrencyEdit(&window);
    edit->setDisplayFormat(QString::fromLatin1(kMoneyDisplayFormat));
    form->addRow(QStringLiteral("名称："), before);
    form->addRow(QStringLiteral("原值："), edit);
    edit->setValue(*Money::parse("1234.5"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    // Four pixels from the left edge is inside the text whatever its length.
    const QPoint left(4, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, left);
    QCOMPARE(QApplication::focusWidget(), edit);
    // A click coming from another field selects the whole plain figure, so typing replaces it.
    QCOMPARE(edit->selectedText(), QStringLiteral("1234.5"));
    QTest::keyClicks(edit, "99");
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->value(), Money::fromUnits(99));
    // After Tab the value is 99 units and the text goes back to the display format.
    QCOMPARE(edit->text(), QStringLiteral("99.00"));
    // Clicked again, twice: on from the end.
    QTest::mouseClick(edit, Qt::LeftButton, {}, left);
    // The extra press, double-click and release leave the caret at the end instead of a selection,
    // so .75 is appended to 99.
    QTest::mousePress(edit, Qt::LeftButton, {}, left);
    QTest::mouseDClick(edit, Qt::LeftButton, {}, left);
    QTest::mouseRelease(edit, Qt::LeftButton, {}, left);
    QTest::keyClicks(edit, ".75");
    QCOMPARE(edit->text(), QStringLiteral("99.75"));
    QTest::keyClicks(edit, "1");
    QCOMPARE(edit->text(), QStringLiteral("99.75"));
    // The third decimal digit was refused and the text kept. The note shown names the field by its
    // form label and gives the digit limits.
    QCOMPARE(controls::FigureEntry::shownNote(), QStringLiteral("原值：最多 10 位整数、2 位小数"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->value(), *Money::parse("99.75"));
    // Typed over whole, ten digits are the most.
    edit->setFocus(Qt::TabFocusReason);
    // Tab focus selects everything. Of twelve typed digits only the first ten are taken, the most
    // integer digits allowed.
    QTest::keyClicks(edit, "123456789012");
    QCOMPARE(edit->text(), QStringLiteral("1234567890"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->value(), Money::fromUnits(1234567890));
}

void TestEditors::dateEditCanBeEmptyAndHasToday() {
    DateEdit edit;
    // A new DateEdit holds no date, reported as a null QDate.
    QVERIFY(edit.isEmpty());
    QCOMPARE(edit.date(), QDate());
    QSignalSpy changed(&edit, &DateEdit::dateChanged);
    // The today button sets the current date and emits dateChanged once.
    edit.todayButton()->click();
    QCOMPARE(edit.date(), QDate::currentDate());
    QCOMPARE(changed.count(), 1);
    edit.clear();
    QVERIFY(edit.isEmpty());
    // A leap day is kept and shown as yyyy-MM-dd.
    edit.setDate(QDate(2008, 2, 29));
    QCOMPARE(edit.date(), QDate(2008, 2, 29));
    QCOMPARE(edit.edit()->text(), QString("2008-02-29"));
    // Delete over the whole text empties it.
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.edit()->setFocus();
    edit.edit()->selectAll();
    // Delete over a full selection leaves the edit empty rather than holding a partial date.
    QTest::keyClick(edit.edit(), Qt::Key_Delete);
    QVERIFY(edit.isEmpty());
}

void TestEditors::dateEditTakesATypedDate_data() {
    QTest::addColumn<QDate>("before");
    QTest::addColumn<QString>("how"); // how the field is entered: Tab, a click on its day or month, Ctrl+A
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("after");
    // Each of five ways into the field is paired with a dashed and an undashed date, giving ten
    // rows. Three more rows cover an empty field and a one-digit month and day.
    for (const char* how : {"tab", "click day", "click month", "tab, ctrl+a", "click day, ctrl+a"}) {
        const QString h = QString::fromLatin1(how);
        QTest::addRow("over a date, %s", how)
            << QDate(2024, 3, 10) << h << "2023-05-20" << QDate(2023, 5, 20);
        QTest::addRow("digits only, %s", how) << QDate(2024, 3, 10) << h << "20230520" << QDate(2023, 5, 20);
    }
    QTest::newRow("into an empty one") << QDate() << "tab"
                                       << "2023-05-20" << QDate(2023, 5, 20);
    QTest::newRow("into an empty one, clicked") << QDate() << "click day"
                                                << "2023-05-20" << QDate(2023, 5, 20);
    QTest::newRow("short parts") << QDate(2024, 3, 10) << "tab"
                                 << "2023-2-5" << QDate(2023, 2, 5);
}

void TestEditors::dateEditTakesATypedDate() {
    QFETCH(QDate, before);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QDate, after);
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* edit = new DateEdit(&window);
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w :
         {static_cast<QWidget*>(first), static_cast<QWidget*>(edit), static_cast<QWidget*>(next)})
        layout->addWidget(w);
    edit->setDate(before);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    // Reached by Tab or a click, typed over, left by Tab.
    if (how.startsWith(u"tab")) {
        QTest::keyClick(first, Qt::Key_Tab);
    } else {
        // The click goes to the QLineEdit inside the inner editor, at a point within the day or
        // month part.
        auto* line = edit->edit()->findChild<QLineEdit*>();
        const QString shown = line->text();
        // In "2024-03-10", size minus 1 is 9, just before the last day digit, and 6 falls inside
        // the month. The x offset is the width of the text before that position plus 3 pixels.
        const int at = how.contains(u"day") ? int(shown.size()) - 1 : 6; // inside "yyyy-MM-dd"
        const int x = line->fontMetrics().horizontalAdvance(shown.left(at)) + 3;
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    }
    // Focus may rest on a child of the DateEdit, so ancestry is checked, and later keys go to
    // whatever widget has focus.
    QVERIFY(edit->isAncestorOf(QApplication::focusWidget()));
    if (how.contains(u"ctrl+a"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Keys are sent one at a time, each to the widget that has focus at that moment.
    for (const QChar c : typed)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab after typing must leave the date editor for the next field, not move between its parts.
    QCOMPARE(QApplication::focusWidget(), next);
    QCOMPARE(edit->date(), after);
}

void TestEditors::checkEditStoresOneAndZero() {
    CheckEdit check;
    // A new CheckEdit holds 0.
    QCOMPARE(check.value(), 0);
    QSignalSpy changed(&check, &CheckEdit::valueChanged);
    check.setValue("1");
    QCOMPARE(check.value(), 1);
    check.click();
    QCOMPARE(check.value(), 0);
    // Both setValue("1") and the click emit valueChanged, and the second signal carries 0.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed[1][0].toInt(), 0);
    check.setValue(true);
    QCOMPARE(check.value(), 1);
    // An invalid QVariant clears the value to 0.
    check.setValue(QVariant());
    QCOMPARE(check.value(), 0);
}

void TestEditors::lookupEditCarriesTheKeyAndShowsTheList() {
    TableModel currencies({"id", "name"}, {{1, "美元"}, {2, "欧元"}});
    LookupEdit edit;
    // The id column is the stored key and the name column is the text shown in the list.
    edit.setLookup(&currencies, "id", "name");
    QVERIFY(!edit.value().isValid());
    edit.setValue(2);
    QCOMPARE(edit.currentText(), QString("欧元"));
    QCOMPARE(edit.value(), QVariant(2));
    // Choosing the first list entry sets the key to 1.
    edit.setCurrentIndex(0);
    QCOMPARE(edit.value(), QVariant(1));
    // A key not in the table leaves no value, an invalid QVariant.
    edit.setValue(7);
    QVERIFY(!edit.value().isValid());
    // listText finds the shown text for a key straight from the table, without an edit.
    QCOMPARE(LookupEdit::listText(&currencies, "id", "name", 1), QString("美元"));
}

void TestEditors::buttonEditSignalsItsButton() {
    ButtonEdit edit;
    QSignalSpy clicked(&edit, &ButtonEdit::buttonClicked);
    // Triggering the button's action emits buttonClicked once.
    edit.buttonAction()->trigger();
    QCOMPARE(clicked.count(), 1);
}

void TestEditors::caretPositionsCountCharacters() {
    // "现金" then a character outside the basic plane, then "A".
    const QString text = QString::fromUtf8("现金\U0001F600A");
    MaskEdit mask;
    mask.setText(text);
    // Caret positions count characters. Position 3 is after the character outside the basic plane,
    // which takes UTF-16 units 2 and 3, so the QLineEdit cursor is at 4.
    mask.setCaretPosition(3);
    QCOMPARE(mask.cursorPosition(), 4);
    QCOMPARE(mask.caretPosition(), 3);
    MemoEdit memo;
    memo.setText(QStringLiteral("第一行\n第二行"));
    // Every character here is in the basic plane. Position 5 passes the three characters of the
    // first line and the line break at 3, landing in block 1.
    memo.setCaretPosition(5);
    QCOMPARE(memo.caretPosition(), 5);
    QCOMPARE(memo.textCursor().blockNumber(), 1);
}

void TestEditors::statusBarPanelsByIndex() {
    StatusBar bar;
    bar.addPanel(230);
    bar.addPanel(150);
    // The third panel is given a width of 0 and is the only one given an alignment.
    bar.addPanel(0, Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(bar.panelCount(), 3);
    bar.setPanelText(1, "会计期间：2024年3月");
    // Index 7 is out of range: setting it does nothing and reading it gives an empty string.
    bar.setPanelText(7, "ignored");
    QCOMPARE(bar.panelText(1), QString("会计期间：2024年3月"));
    QCOMPARE(bar.panelText(0), QString());
    QCOMPARE(bar.panelText(7), QString());
    QCOMPARE(bar.panel(0)->width(), 230);
    // Panel 0 was given no alignment and is centred.
    QCOMPARE(bar.panel(0)->alignment(), Qt::Alignment(Qt::AlignCenter));
}

QTEST_MAIN(TestEditors)
#include "test_editors.moc"
