// The entry windows of the program typed in from the keyboard alone, as a
// bookkeeper types: opened from the menu on the sample set, the fields
// filled with typed text, Tab and Enter (lists chosen with the arrow keys),
// saved; then the stored rows and where the keyboard is. The modal windows
// run for real (under the offscreen platform) and get their keys once they
// have the keyboard.

#include "core/formfactory.h"
#include "core/functions.h"
#include "core/main.h"
#include "core/syspublic.h"
#include "ledger/base/zw_kmzd.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/programdesk.h"
#include "tests/keyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// Keys as a list of steps: "<Tab>", "<Enter>", "<Down>" and "<Space>" are
// those keys, anything else is typed text.
void typeSteps(const QStringList& steps) {
    for (const QString& s : steps) {
        if (s == QLatin1String("<Tab>"))
            keyboard::press(Qt::Key_Tab);
        else if (s == QLatin1String("<Enter>"))
            keyboard::press(Qt::Key_Return);
        else if (s == QLatin1String("<Down>"))
            keyboard::press(Qt::Key_Down);
        else if (s == QLatin1String("<Space>"))
            keyboard::press(Qt::Key_Space);
        else
            keyboard::type(s);
    }
}

qint64 count(ProgramDesk& desk, const QString& sql) {
    return desk.fx.set().scalar(sql).toLongLong();
}

// Opens the menu item's window and does `inside` in it once it has the
// keyboard: a modal one runs as the program runs it, one shown without
// waiting is closed afterwards.
void fromMenu(ProgramDesk& desk, dialogs::ScriptedResponder& answers, const QString& component,
              const std::function<void(QWidget*)>& inside) {
    const functions::Function* f = functions::find(component);
    QVERIFY(f);
    if (f->how != functions::How::Single) {
        answers.answerExec(keyboard::runModal([inside](QDialog* d) { inside(d); }));
        desk.main->runFunction(component, false);
        return;
    }
    desk.main->runFunction(component, false);
    QWidget* w = find_form(functions::instanceName(f->opens));
    QVERIFY2(w && w->isVisible(), qPrintable(f->opens));
    QVERIFY(QTest::qWaitForWindowActive(w));
    inside(w);
    w->close();
}

// The edit dialog a button of `window` opens, run with `inside` in it.
void editWith(dialogs::ScriptedResponder& answers, QWidget* window, const QString& button,
              const std::function<void(QDialog*)>& inside) {
    QPushButton* b = ProgramDesk::buttonOf(window, button);
    QVERIFY2(b, qPrintable(button));
    answers.answerExec(keyboard::runModal(inside));
    b->click();
}

// The keyboard is in `window` again (after its edit dialog closed).
void keyboardBackIn(QWidget* window) {
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window);
}

} // namespace

class TestKeyboardEntry : public QObject {
    Q_OBJECT
private slots:
    void theSmallCodeEditors_data();
    void theSmallCodeEditors();
    void anEmployee();
    void aSalaryItemAndTheMonthsSalaries();
    void anAssetCard();
    void theAllocationRows();
    void enterSavesAChangedAccount();
};

void TestKeyboardEntry::theSmallCodeEditors_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("refusal"); // empty: saved
    QTest::addColumn<QString>("stored");  // a count of the rows that must be there (1 saved, 0 refused)
    const QString project =
        QStringLiteral("select count(*) from xmbm where xmbm = '03' and xmmc = '仓库改造'");
    QTest::newRow("项目字典") << "MenuItem22"
                              << "增加" << QStringList{"03", "<Tab>", "仓库改造", "<Enter>"} << "" << project;
    const QString euro =
        QStringLiteral("select count(*) from moneyhl where trim(name) = '欧元' and hl = 7800000");
    QTest::newRow("外币种类") << "MenuItem19"
                              << "增加" << QStringList{"欧元", "<Tab>", "7.8", "<Enter>"} << "" << euro;
    QTest::newRow("外币种类 without its name")
        << "MenuItem19"
        << "增加" << QStringList{"<Tab>", "7.8", "<Enter>"} << "请输入币种名称。"
        << "select count(*) from moneyhl where hl = 7800000";
    QTest::newRow("资产类别") << "MenuItem48"
                              << "增加" << QStringList{"房屋", "<Enter>"} << ""
                              << "select count(*) from gdzc_zclb where lbbm = '1' and lbmc = '房屋'";
    QTest::newRow("资产类别 without its name") << "MenuItem48"
                                               << "增加" << QStringList{"<Enter>"} << "请输入类别名称。  "
                                               << "select count(*) from gdzc_zclb";
    QTest::newRow("增减方式") << "MenuItem49"
                              << "增加" << QStringList{"购入", "<Tab>", "<Down>", "<Enter>"} << ""
                              << "select count(*) from gdzc_zjfs where zjmc = '购入' and fs = '增加'";
    QTest::newRow("增减方式 without its kind")
        << "MenuItem49"
        << "增加" << QStringList{"购入", "<Enter>"} << "请输入增加减少方式。  "
        << "select count(*) from gdzc_zjfs";
    QTest::newRow("使用状况") << "MenuItem50"
                              << "增加" << QStringList{"在用", "<Tab>", "<Down>", "<Enter>"} << ""
                              << "select count(*) from gdzc_syzk where zkmc = '在用' and zjbz = '计提折旧'";
    QTest::newRow("使用状况 without its name")
        << "MenuItem50"
        << "增加" << QStringList{"<Tab>", "<Down>", "<Enter>"} << "请输入使用方式名称。  "
        << "select count(*) from gdzc_syzk";
    QTest::newRow("报表名称") << "N102"
                              << "新建" << QStringList{"zcfz", "<Tab>", "资产负债表", "<Enter>"} << ""
                              << "select count(*) from bbmc where bm = 'zcfz' and name = '资产负债表'";
    QTest::newRow("报表名称 without its name")
        << "N102"
        << "新建" << QStringList{"zcfz", "<Tab>", "<Enter>"} << "请输入报表名称。"
        << "select count(*) from bbmc";
}

void TestKeyboardEntry::theSmallCodeEditors() {
    QFETCH(QString, component);
    QFETCH(QString, button);
    QFETCH(QStringList, keys);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    ProgramDesk desk;
    dialogs::ScriptedResponder answers;
    bool edited = false;
    fromMenu(desk, answers, component, [&](QWidget* list) {
        editWith(answers, list, button, [&](QDialog* editor) {
            edited = true;
            typeSteps(keys);
            if (refusal.isEmpty()) {
                QVERIFY(!editor->isVisible());
                return;
            }
            // Refused: the dialog stays, the keyboard in the field to fill.
            QCOMPARE(answers.messageTexts(), QStringList{refusal});
            QVERIFY(editor->isVisible());
            QWidget* field = QApplication::focusWidget();
            QVERIFY(field && field->window() == editor);
            if (auto* line = qobject_cast<QLineEdit*>(field))
                QCOMPARE(line->text(), QString());
            else
                QCOMPARE(qobject_cast<QComboBox*>(field)->currentIndex(), -1);
        });
        if (QTest::currentTestFailed())
            return;
        keyboardBackIn(list);
    });
    QVERIFY(edited);
    if (refusal.isEmpty())
        QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(count(desk, stored), refusal.isEmpty() ? 1 : 0);
}

void TestKeyboardEntry::anEmployee() {
    ProgramDesk desk;
    dialogs::ScriptedResponder answers;
    fromMenu(desk, answers, QStringLiteral("MenuItem40"), [&](QWidget* list) {
        editWith(answers, list, QStringLiteral("增加"), [&](QDialog* editor) {
            // The number is proposed and has the keyboard.
            auto* number = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(number);
            QCOMPARE(number->text(), QStringLiteral("0001"));
            // Name, sex, department (the first detail one), position.
            typeSteps({"<Tab>", "王五", "<Tab>", "<Down>", "<Tab>", "<Down>", "<Tab>", "会计", "<Enter>"});
            QVERIFY(!editor->isVisible());
        });
        keyboardBackIn(list);
    });
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(count(desk, QStringLiteral("select count(*) from gz_ygzd where ygbh = '0001' and name = '王五' "
                                        "and sex = '男' and bmbm = '01' and zw = '会计' and zz = 1")),
             1);
}

void TestKeyboardEntry::aSalaryItemAndTheMonthsSalaries() {
    ProgramDesk desk;
    dialogs::ScriptedResponder answers;
    desk.fx.set().exec(QStringLiteral("insert into gz_ygzd (ygbh, name, bmbm, zz) values "
                                      "('0001', '甲', '01', 1), ('0002', '乙', '03', 1)"));
    fromMenu(desk, answers, QStringLiteral("MenuItem41"), [&](QWidget* list) {
        editWith(answers, list, QStringLiteral("增加"), [&](QDialog* editor) {
            typeSteps({"基本工资", "<Tab>", "<Down>", "<Enter>"});
            QVERIFY(!editor->isVisible());
        });
        keyboardBackIn(list);
    });
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(
        count(desk, QStringLiteral("select count(*) from gz_xm where xmmc = '基本工资' and zjbz = '增项' "
                                   "and sybz = 1 and field_id = 4")),
        1);

    // The month: the picker answered with Enter, the employees' rows made
    // by 重新计算, the basic salaries typed with Enter between them.
    desk.main->runFunction(QStringLiteral("MenuItem42"), false);
    QWidget* picker = find_form(QStringLiteral("gz_gzlr1"));
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowActive(picker));
    keyboard::press(Qt::Key_Return);
    QWidget* entry = find_form(QStringLiteral("gz_gzlr"));
    QVERIFY(entry);
    QVERIFY(QTest::qWaitForWindowActive(entry));
    auto* grid = entry->findChild<controls::DBGrid*>();
    QVERIFY(grid);
    answers.answer(dialogs::Button::Yes);
    ProgramDesk::buttonOf(entry, QStringLiteral("重新计算"))->click();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(QApplication::focusWidget(), grid->view());
    const int basic = grid->columnOfField(QStringLiteral("je4"));
    // From the first row's number Enter goes to the first amount typed in.
    grid->setCurrentCell(0, 0);
    keyboard::press(Qt::Key_Return);
    QCOMPARE(grid->currentColumn(), basic);
    keyboard::enter(QStringLiteral("12345.6"));
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), basic);
    keyboard::enter(QStringLiteral("3800"));
    // Each row is written as the cursor leaves it; the last one by 返回.
    ProgramDesk::buttonOf(entry, QStringLiteral("返回"))->click();
    QCOMPARE(count(desk, QStringLiteral("select je4 from gz_data where ygbh = '0001'")), 1234560);
    QCOMPARE(count(desk, QStringLiteral("select je4 from gz_data where ygbh = '0002'")), 380000);
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("确实要重新计算吗?   ")});
}

void TestKeyboardEntry::anAssetCard() {
    ProgramDesk desk;
    dialogs::ScriptedResponder answers;
    desk.fx.set().exec(QStringLiteral("insert into gdzc_zclb (lbbm, lbmc) values ('1', '机器设备')"));
    desk.fx.set().exec(QStringLiteral("insert into gdzc_zjfs (zjbm, zjmc, fs) values ('1', '购入', '增加')"));
    desk.fx.set().exec(
        QStringLiteral("insert into gdzc_syzk (zkbm, zkmc, zjbz) values ('1', '在用', '计提折旧')"));
    fromMenu(desk, answers, QStringLiteral("MenuItem51"), [&](QWidget* list) {
        editWith(answers, list, QStringLiteral("增加"), [&](QDialog* editor) {
            auto* number = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(number);
            QCOMPARE(number->text(), QStringLiteral("0001"));
            // Name, class, model, department, location, increase, state,
            // cost, accumulated depreciation, entry date, residual rate,
            // method, months, months done, expense account.
            typeSteps({"<Tab>",  "车床",   "<Tab>",  "<Down>", "<Tab>",      "C6140", "<Tab>",
                       "<Down>", "<Tab>",  "一车间", "<Tab>",  "<Down>",     "<Tab>", "<Down>",
                       "<Tab>",  "12000",  "<Tab>",  "<Tab>",  "2025-12-05", "<Tab>", "5",
                       "<Tab>",  "<Down>", "<Tab>",  "60",     "<Tab>",      "<Tab>", "5602004"});
            // On to 确定, and Enter there.
            for (int i = 0; i < 10 && QApplication::focusWidget() !=
                                          ProgramDesk::buttonOf(editor, QStringLiteral("确定"));
                 ++i)
                keyboard::press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), ProgramDesk::buttonOf(editor, QStringLiteral("确定")));
            keyboard::press(Qt::Key_Return);
            QVERIFY(!editor->isVisible());
        });
        keyboardBackIn(list);
    });
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(
        count(desk, QStringLiteral("select count(*) from gdzc_kp where gzbh = '0001' and gzmc = '车床' "
                                   "and lbbm = '1' and ggxh = 'C6140' and bmbm = '01' and cfwz = '一车间' "
                                   "and zjbm = '1' and zkbm = '1' and gzyz = 1200000 and ljzj = 0 "
                                   "and zjff = '年平均折旧法' and yjyf = 60 and ytyf = 0 "
                                   "and dykm = '5602004'")),
        1);
    QCOMPARE(count(desk, QStringLiteral("select rzyf from gdzc_kp")), 2025 * 12 + 12);
    QCOMPARE(count(desk, QStringLiteral("select yjczl from gdzc_kp")), 5000000);
}

void TestKeyboardEntry::theAllocationRows() {
    ProgramDesk desk;
    dialogs::ScriptedResponder answers;
    desk.fx.set().exec(QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz, zjbz) values "
                                      "(1, '应发合计', 1, 1, null), (2, '应扣合计', 2, 1, null), "
                                      "(3, '实发合计', 3, 1, null), (4, '基本工资', 4, 1, '增项')"));
    fromMenu(desk, answers, QStringLiteral("MenuItem43"), [&](QWidget* w) {
        auto* grid = w->findChild<controls::DBGrid*>();
        QVERIFY(grid);
        // The sheet opens with the keyboard in its grid, on the first row.
        QCOMPARE(QApplication::focusWidget(), grid->view());
        QCOMPARE(grid->currentRow(), 0);
        const int amount = grid->columnOfField(QStringLiteral("je"));
        QCOMPARE(grid->view()->model()->index(0, amount).data().toString(), QString());
        QCOMPARE(grid->currentColumn(), grid->columnOfField(QStringLiteral("bmbm")));
        // The departments within reach of the arrow keys: F2 opens the list
        // on the row's department (none yet), Down goes through every one and
        // Up back; Escape leaves the cell as it was.
        const auto departmentList = [] {
            keyboard::press(Qt::Key_F2);
            return qobject_cast<QComboBox*>(QApplication::focusWidget());
        };
        QComboBox* list = departmentList();
        QVERIFY(list);
        QVERIFY(list->count() > 1);
        QCOMPARE(list->currentIndex(), -1);
        QStringList all, down;
        for (int i = 0; i < list->count(); ++i) {
            all << list->itemText(i);
            keyboard::press(Qt::Key_Down);
            down << list->currentText();
        }
        QCOMPARE(down, all);
        for (int i = 1; i < list->count(); ++i)
            keyboard::press(Qt::Key_Up);
        QCOMPARE(list->currentIndex(), 0);
        keyboard::press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), grid->view());
        QCOMPARE(grid->view()->model()->index(0, grid->currentColumn()).data().toString(), QString());
        // The department by its code's first letter, Enter.
        typeSteps({"0", "<Enter>"});
        QCOMPARE(grid->currentColumn(), grid->columnOfField(QStringLiteral("exp")));
        // Back on it, the list opens on the row's department.
        keyboard::press(Qt::Key_Tab, Qt::ShiftModifier);
        list = departmentList();
        QVERIFY(list);
        QVERIFY2(list->currentText().startsWith(u"01"), qPrintable(list->currentText()));
        keyboard::press(Qt::Key_Escape);
        keyboard::press(Qt::Key_Tab);
        QCOMPARE(grid->currentColumn(), grid->columnOfField(QStringLiteral("exp")));
        // The formula through its editor, opened by Ctrl+Enter on the cell:
        // typed, then Tab to 确定 and Enter.
        answers.answerExec(keyboard::runModal([](QDialog* editor) {
            keyboard::type(QStringLiteral("基本工资"));
            QPushButton* ok = ProgramDesk::buttonOf(editor, QStringLiteral("确定"));
            for (int i = 0; i < 20 && QApplication::focusWidget() != ok; ++i)
                keyboard::press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), ok);
            keyboard::press(Qt::Key_Return);
            QVERIFY(!editor->isVisible());
        }));
        keyboard::press(Qt::Key_Return, Qt::ControlModifier);
        keyboardBackIn(w);
        QCOMPARE(grid->currentColumn(), grid->columnOfField(QStringLiteral("exp")));
        // The two accounts typed, Enter after each; on to the next row.
        typeSteps({"<Enter>", "5602005", "<Enter>", "2211", "<Enter>"});
        QCOMPARE(grid->currentRow(), 1);
        // Out of the grid to 保存, and Enter there.
        keyboard::press(Qt::Key_Tab, Qt::ControlModifier);
        QPushButton* save = ProgramDesk::buttonOf(w, QStringLiteral("保存"));
        for (int i = 0; i < 5 && QApplication::focusWidget() != save; ++i)
            keyboard::press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), save);
        keyboard::press(Qt::Key_Return);
    });
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(count(desk, QStringLiteral("select count(*) from gz_ftxm where id = 1 and bmbm = '01' "
                                        "and exp = '基本工资' and jfkm = '5602005' and dfkm = '2211'")),
             1);
}

void TestKeyboardEntry::enterSavesAChangedAccount() {
    ProgramDesk desk;
    dialogs::ScriptedResponder answers;
    fromMenu(desk, answers, QStringLiteral("MenuItem18"), [&](QWidget* chart) {
        auto* accounts = qobject_cast<Tzw_kmzd*>(chart);
        QVERIFY(accounts);
        QVERIFY(accounts->ADOQuery1->locate(QStringLiteral("itembm"), QStringLiteral("1002001")));
        editWith(answers, chart, QStringLiteral("修 改"), [&](QDialog* editor) {
            // From the account's own code on to its name, typed anew, Enter.
            QWidget* code = QApplication::focusWidget();
            QVERIFY(code && code->window() == editor);
            keyboard::press(Qt::Key_Tab);
            auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("人民币户"));
            keyboard::press(Qt::Key_A, Qt::ControlModifier);
            keyboard::enter(QStringLiteral("基本户"));
            QVERIFY(!editor->isVisible());
        });
        keyboardBackIn(chart);
    });
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(count(desk, QStringLiteral(
                             "select count(*) from iteminfo where itembm = '1002001' and itemmc = '基本户'")),
             1);
}

QTEST_MAIN(TestKeyboardEntry)
#include "test_keyboardentry.moc"
