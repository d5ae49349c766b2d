// 更换帐套 in the whole program, from the sample set (open in January of
// 2026) to a copy of it open in April, whose cash account has another name:
// the windows of the set before are left while its connection still serves
// them, and the condition dialogs kept hidden offer the set then open.

#include "core/accountsets.h"
#include "core/login1.h"
#include "core/login2.h"
#include "core/main.h"
#include "core/syspublic.h"
#include "ledger/base/kmqc.h"
#include "ledger/base/kmqc1.h"
#include "ledger/books/bookpattern.h"
#include "ledger/books/conditionedits.h"
#include "ledger/books/rjz1.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/money.h"
#include "tests/core/programdesk.h"
#include "tests/keyboard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

const QString kOther = QStringLiteral("OTHER");
constexpr int kOtherMonth = 4;

// The second set, registered after the sample set (the chooser's second row).
void makeTheOtherSet(ProgramDesk& desk) {
    accountsets::restoreSet(
        desk.fx.master(), kOther,
        accountsets::preparedSet(QStringLiteral(KESTREL_BIN_DIR), QStringLiteral("test")));
    accountsets::registerSet(desk.fx.master(), kOther, QStringLiteral("第二帐套"));
    db::Connection other(sys().base_conn_str + kOther);
    other.open();
    other.exec(QStringLiteral("update ztxx set kjyf = ?"), {kOtherMonth});
    other.exec(QStringLiteral("update iteminfo set itemmc = ? where itembm = '1001'"),
               {QStringLiteral("备用金")});
}

// 更换帐套 from the menu, the chooser answered by opening its second set as
// the administrator.
void changeToTheOtherSet(ProgramDesk& desk, dialogs::ScriptedResponder& answers) {
    answers.answerExec([&answers](QDialog* d) {
        auto* chooser = qobject_cast<Tlogin1*>(d);
        chooser->setCurrentRow(1);
        answers.answerExec([](QDialog* login) {
            QTest::mouseClick(qobject_cast<Tlogin2*>(login)->BitBtn1, Qt::LeftButton);
            return -1;
        });
        QTest::mouseClick(chooser->BitBtn1, Qt::LeftButton);
        return -1;
    });
    desk.main->runFunction(QStringLiteral("MenuItem70"), false);
}

books::BookDialog* shownDialog(ProgramDesk& desk, const QString& component, const QString& name) {
    desk.main->runFunction(component, false);
    auto* dialog = qobject_cast<books::BookDialog*>(find_form(name));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// The stored opening figure of an account in a set, as the grid shows it.
QString storedFigure(const QString& set, const QString& code, const QString& field, int year) {
    db::Connection c(sys().base_conn_str + set);
    c.open();
    return Money::fromCents(
               c.scalar(
                    QStringLiteral("select %1 from accountcount where itembm = ? and kjnf = ?").arg(field),
                    {code, year})
                   .toLongLong())
        .toString();
}

// 帐务期初数据 of the current year from the menu, the keyboard in its grid.
Tkmqc* openingFigures(ProgramDesk& desk) {
    desk.main->runFunction(QStringLiteral("MenuItem20"), false);
    auto* year = qobject_cast<Tkmqc1*>(find_form(QStringLiteral("kmqc1")));
    if (!year)
        return nullptr;
    QTest::mouseClick(year->BitBtn1, Qt::LeftButton);
    Tkmqc* grid = Tkmqc::find();
    if (!grid || !QTest::qWaitForWindowActive(grid))
        return nullptr;
    grid->dxDBGrid1->setFocus();
    return grid;
}

} // namespace

class TestChangeOfSet : public QObject {
    Q_OBJECT
private slots:
    void bookDialogsOfferTheOpenSetAfterAChangeOfSet_data();
    void bookDialogsOfferTheOpenSetAfterAChangeOfSet();
    void aBookDialogOffersThePeriodAfterAChangeOfOperator();
    void anEditedOpeningRowIsWrittenBeforeTheSetChanges();
    void aRefusedCloseLeavesTheSetAsItWas();
};

void TestChangeOfSet::bookDialogsOfferTheOpenSetAfterAChangeOfSet_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dates");        // a date range, not a year and months
    QTest::addColumn<bool>("accountField"); // dxButtonEdit1, an account code
    QTest::newRow("明细帐") << "N86"
                            << "mxz1" << false << true;
    QTest::newRow("总帐") << "N88"
                          << "zflz1" << false << true;
    QTest::newRow("试算平衡表") << "N79"
                                << "phb1" << false << false;
    QTest::newRow("日记帐") << "N85"
                            << "rjz1" << false << false;
    QTest::newRow("多栏帐") << "N87"
                            << "dlz1" << false << false;
    QTest::newRow("凭证查询") << "N71"
                              << "pzcx1" << true << true;
    QTest::newRow("科目汇总") << "N78"
                              << "kmhz1" << true << false;
}

// Within one set the dialog keeps what was chosen; shown after 更换帐套 it
// offers the period of the set then open, no account code of the set
// before, and the accounts of the set then open.
void TestChangeOfSet::bookDialogsOfferTheOpenSetAfterAChangeOfSet() {
    QFETCH(QString, component);
    QFETCH(QString, name);
    QFETCH(bool, dates);
    QFETCH(bool, accountField);
    // Answered to the end: the desk closes what is left open when it goes.
    dialogs::ScriptedResponder answers;
    ProgramDesk desk;
    makeTheOtherSet(desk);

    QPointer<books::BookDialog> dialog = shownDialog(desk, component, name);
    QVERIFY(dialog);
    books::DateRangeEdit* range = dialog->findChild<books::DateRangeEdit*>();
    QCOMPARE(range != nullptr, dates);
    const auto period = [&]() -> QString {
        if (range)
            return range->dxDateEdit1->date().toString(Qt::ISODate) + u'/' +
                   range->dxDateEdit2->date().toString(Qt::ISODate);
        return QStringLiteral("%1/%2/%3")
            .arg(dialog->dxSpinEdit1->value())
            .arg(dialog->startMonth())
            .arg(dialog->endMonth());
    };
    QCOMPARE(period(), dates ? QStringLiteral("2026-01-01/2026-01-31") : QStringLiteral("2026/1/1"));
    if (name == QLatin1String("rjz1"))
        QCOMPARE(static_cast<Trjz1*>(dialog.data())->ComboBox4->currentText(),
                 QStringLiteral("1001-库存现金"));

    // Another period and an account chosen, then 取消.
    if (range)
        QTest::keyClick(range->dxDateEdit2->edit(), Qt::Key_Up); // the next year
    else
        QTest::keyClick(dialog->ComboBox2, Qt::Key_Down); // February
    auto* code = dialog->findChild<controls::ButtonEdit*>(QStringLiteral("dxButtonEdit1"));
    QCOMPARE(code != nullptr, accountField);
    if (code)
        QTest::keyClicks(code, QStringLiteral("1001"));
    const QString chosen = period();
    QVERIFY(chosen != QStringLiteral("2026-01-01/2026-01-31") && chosen != QStringLiteral("2026/1/1"));
    QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());

    // Shown again in the same set: as it was left.
    QCOMPARE(shownDialog(desk, component, name), dialog.data());
    QCOMPARE(period(), chosen);
    if (code)
        QCOMPARE(code->text(), QStringLiteral("1001"));
    QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);

    changeToTheOtherSet(desk, answers);
    QCOMPARE(sys().set_code, kOther);
    QCOMPARE(desk.fx.set().scalar("select kjyf from ztxx").toInt(), kOtherMonth);
    QVERIFY(dialog); // kept, hidden, across the change

    QCOMPARE(shownDialog(desk, component, name), dialog.data());
    QCOMPARE(period(), dates ? QStringLiteral("2026-04-01/2026-04-30") : QStringLiteral("2026/4/4"));
    if (code)
        QCOMPARE(code->text(), QString());
    if (name == QLatin1String("rjz1"))
        QCOMPARE(static_cast<Trjz1*>(dialog.data())->ComboBox4->currentText(), QStringLiteral("1001-备用金"));
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.messageTexts(), QStringList());
}

// Another desktop closed the set into March meanwhile; after 更换操作员 the
// detail ledger's dialog, kept hidden with February chosen, offers March.
void TestChangeOfSet::aBookDialogOffersThePeriodAfterAChangeOfOperator() {
    dialogs::ScriptedResponder answers;
    ProgramDesk desk;
    QPointer<books::BookDialog> dialog = shownDialog(desk, QStringLiteral("N86"), QStringLiteral("mxz1"));
    QVERIFY(dialog);
    QTest::keyClick(dialog->ComboBox2, Qt::Key_Down);
    QCOMPARE(dialog->startMonth(), 2);
    QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    desk.fx.set().exec(QStringLiteral("update ztxx set kjyf = 3"));

    answers.answerExec([](QDialog* login) {
        QTest::mouseClick(qobject_cast<Tlogin2*>(login)->BitBtn1, Qt::LeftButton);
        return -1;
    });
    desk.main->runFunction(QStringLiteral("MenuItem69"), false);
    QCOMPARE(answers.execCount(), 1);
    QCOMPARE(shownDialog(desk, QStringLiteral("N86"), QStringLiteral("mxz1")), dialog.data());
    QCOMPARE(dialog->dxSpinEdit1->value(), 2026);
    QCOMPARE(dialog->startMonth(), 3);
    QCOMPARE(dialog->endMonth(), 3);
    QCOMPARE(answers.unexpected(), 0);
}

// 帐务期初数据 with a figure typed and not yet written when 更换帐套 is
// chosen: the figure goes into the set it was typed in, before the other set
// is opened, and the other set keeps its own.
void TestChangeOfSet::anEditedOpeningRowIsWrittenBeforeTheSetChanges() {
    // Answered to the end: the desk closes what is left open when it goes.
    dialogs::ScriptedResponder answers;
    ProgramDesk desk;
    makeTheOtherSet(desk);
    QPointer<Tkmqc> window = openingFigures(desk);
    QVERIFY(window);
    controls::DBGrid* grid = window->dxDBGrid1;
    const QString code = window->ADOQuery1->asString(QStringLiteral("itembm"));
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    const QString field = grid->column(column).field;
    QVERIFY(!grid->column(column).readOnly);
    const QString before = storedFigure(QStringLiteral("test"), code, field, 2026);
    QVERIFY(before != QStringLiteral("7.00"));
    keyboard::type(QStringLiteral("7"));
    // A click on the row's name takes the figure into the row, still unwritten.
    QTableView* view = grid->view();
    const int nameColumn = grid->columnOfField(QStringLiteral("kmmc"));
    QVERIFY(nameColumn >= 0 && nameColumn != column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, nameColumn)).center());
    QVERIFY(!grid->isEditing());
    QCOMPARE(grid->currentRow(), row);
    QCOMPARE(view->model()->index(row, column).data().toString(), QStringLiteral("7.00"));
    QCOMPARE(storedFigure(QStringLiteral("test"), code, field, 2026), before); // typed, not yet written

    changeToTheOtherSet(desk, answers);
    QTRY_VERIFY(!window);
    QCOMPARE(sys().set_code, kOther);
    QCOMPARE(desk.fx.set().databaseName(), kOther);
    QCOMPARE(storedFigure(QStringLiteral("test"), code, field, 2026), QStringLiteral("7.00"));
    QCOMPARE(storedFigure(kOther, code, field, 2026), before);
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(answers.unexpected(), 0);
}

// The row typed in 帐务期初数据 was changed on another desktop meanwhile, so
// it cannot be written; at 更换帐套 the window asks whether to drop it. 否
// keeps the window, and the set stays open as it was: no chooser, the same
// connection, login and status bar. 是 drops the row and the change goes on.
void TestChangeOfSet::aRefusedCloseLeavesTheSetAsItWas() {
    dialogs::ScriptedResponder answers;
    ProgramDesk desk;
    makeTheOtherSet(desk);
    refresh_status_bar();
    const QString status = desk.main->statusPanel(0) + desk.main->statusPanel(1) + desk.main->statusPanel(2);
    QPointer<Tkmqc> window = openingFigures(desk);
    QVERIFY(window);
    controls::DBGrid* grid = window->dxDBGrid1;
    const QString code = window->ADOQuery1->asString(QStringLiteral("itembm"));
    const QString field = grid->column(grid->currentColumn()).field;
    {
        db::Connection other(sys().base_conn_str + QStringLiteral("test"));
        other.open();
        other.exec(
            QStringLiteral("update accountcount set %1 = 77700 where itembm = ? and kjnf = 2026").arg(field),
            {code});
    }
    keyboard::enter(QStringLiteral("7")); // and down to the next row
    QCOMPARE(answers.messageTexts(),
             QStringList{"另一操作员已修改或删除了这一行，本次保存没有写入。您输入的内容仍在窗口中，请关闭窗"
                         "口（放弃这一行的修改）后重新打开窗口再修改。"});

    const QString question =
        QStringLiteral("另一操作员已修改或删除了这一行，您的修改无法保存。放弃这一行的修改吗？");
    answers.clear();
    answers.answer(dialogs::Button::No);
    changeToTheOtherSet(desk, answers);
    QCOMPARE(answers.messageTexts(), QStringList{question});
    QCOMPARE(answers.execCount(), 0); // no chooser
    QVERIFY(window && window->isVisible());
    QCOMPARE(sys().set_code, QStringLiteral("test"));
    QVERIFY(desk.fx.set().isOpen());
    QCOMPARE(desk.fx.set().databaseName(), QStringLiteral("test"));
    QCOMPARE(desk.fx.set().scalar("select kjyf from ztxx").toInt(), 1);
    QCOMPARE(desk.main->statusPanel(0) + desk.main->statusPanel(1) + desk.main->statusPanel(2), status);
    QCOMPARE(storedFigure(QStringLiteral("test"), code, field, 2026), QStringLiteral("777.00"));

    answers.clear();
    answers.answer(dialogs::Button::Yes);
    changeToTheOtherSet(desk, answers);
    QCOMPARE(answers.messageTexts(), QStringList{question});
    QTRY_VERIFY(!window);
    QCOMPARE(sys().set_code, kOther);
    QCOMPARE(storedFigure(QStringLiteral("test"), code, field, 2026), QStringLiteral("777.00"));
    QCOMPARE(answers.unexpected(), 0);
}

QTEST_MAIN(TestChangeOfSet)
#include "test_changeofset.moc"
