// The employee list and its dialog on real sets under the offscreen
// platform: the number proposal, the save checks in their order with the
// focus, a changed number carried into the salary rows of every month (and
// an injected failure rolling both back), the delete refusal, the header
// sort, the prints and the education statistics.

#include "core/formfactory.h"
#include "payroll/employeecard.h"
#include "payroll/employees.h"
#include "payroll/gz_ygzd.h"
#include "payroll/gz_ygzd1.h"
#include "payroll/gz_ygzd2.h"
#include "payroll/payrollwindows.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/base/window_answers.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/payroll/print_capture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace payroll;

namespace {

// Three departments, where 02 has the sub-department 0201, so only 01 and 0201 are detail
// departments, and two in-service employees: 0001 in 01 and 0002 in 0201. Most tests below start
// from this set.
class EmployeeSet : public PayrollSet {
public:
    EmployeeSet() {
        departments({"01", "办公室", "02", "生产部", "0201", "一车间"});
        employee(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("01"));
        employee(QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("0201"));
    }
    // Every employee as "number:name:department", in number order.
    QStringList stored() {
        // The coalesces keep an employee with no name or department in the list, because a null
        // operand of || would turn the whole concatenated text into null.
        return testengine::column(conn(), QStringLiteral("select ygbh || ':' || coalesce(name, '') || ':' || "
                                                         "coalesce(bmbm, '') from gz_ygzd order by ygbh"));
    }
};

// The employee list window on the set's connection, shown and, when a number is given, with that
// employee made current so that the edit and delete buttons act on it.
struct Window {
    Tgz_ygzd w;
    explicit Window(EmployeeSet& set, const QString& number = {}) : w(set.conn()) {
        w.FormShow();
        if (!number.isEmpty())
            w.ADOQuery1->locate(QStringLiteral("ygbh"), number);
    }
    // The handler is registered before the click because the click opens the modal employee dialog
    // and does not return until it closes. The static cast takes the next window to be a
    // Tgz_ygzd1.
    void dialog(QPushButton* button, const std::function<void(Tgz_ygzd1&)>& act,
                dialogs::ScriptedResponder& answers) {
        onNextWindow(answers, [act](QDialog* d) { act(*static_cast<Tgz_ygzd1*>(d)); });
        button->click();
    }
};

} // namespace

class TestEmployees : public QObject {
    Q_OBJECT
private slots:
    // The filler employees are numbered X0, X1, …, so none is numeric. The expected proposal is
    // the count plus one, padded to four digits: 41 gives 0042, and 9999 widens to 10000. When
    // that number is already taken, nothing is proposed.
    void aNewEmployeeIsOfferedTheNextFreeNumber_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("an empty register") << 0 << ""
                                           << "0001";
        QTest::newRow("41 employees") << 41 << ""
                                      << "0042";
        QTest::newRow("9999 employees") << 9999 << ""
                                        << "10000";
        QTest::newRow("the proposal taken") << 41 << "0042"
                                            << "";
    }
    void aNewEmployeeIsOfferedTheNextFreeNumber() {
        QFETCH(int, count);
        QFETCH(QString, taken);
        PayrollSet set;
        // One transaction around the inserts, so that up to 9999 of them are committed together.
        set.conn().beginTransaction();
        // Only the first employee takes the "taken" number, so it is the only one that can collide
        // with the proposal.
        for (int i = 0; i < count; ++i)
            set.employee(i == 0 && !taken.isEmpty() ? taken : QStringLiteral("X%1").arg(i),
                         QStringLiteral("某"), QStringLiteral("01"));
        set.conn().commit();
        QCOMPARE(propose_employee_number(set.conn()), fetched<QString>("proposal"));
    }

    // The rows follow the check order: number, then name, then department. Each row expects only
    // the first fault's message, with its trailing spaces, and the field that gets the focus. "A1"
    // collides with the out-of-service "a1" added by the test, so the duplicate check ignores case
    // and service status. Department 02 is refused because it has 0201 under it.
    void aRefusedSaveSaysTheFirstFaultAndFocusesItsField_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number") << true << "  "
                                   << ""
                                   << "" << QStringLiteral("请输入员工编号。   ") << "ygbh";
        QTest::newRow("a number in use") << true << "0002"
                                         << ""
                                         << "" << QStringLiteral("员工编号重复,请重新输入。  ") << "ygbh";
        QTest::newRow("a number in use but for case")
            << true << "A1"
            << "王五"
            << "01" << QStringLiteral("员工编号重复,请重新输入。  ") << "ygbh";
        QTest::newRow("another's number") << false << "0002"
                                          << "张三"
                                          << "01" << QStringLiteral("员工编号重复,请重新输入。  ") << "ygbh";
        QTest::newRow("no name") << true << "0003"
                                 << " "
                                 << "01" << QStringLiteral("请输入员工姓名。   ") << "name";
        QTest::newRow("no department") << true << "0003"
                                       << "王五"
                                       << "" << QStringLiteral("请输入员工所属部门。   ") << "bmbm";
        QTest::newRow("a department with sub-departments")
            << false << "0001"
            << "张三"
            << "02" << QStringLiteral("请输入员工所属部门。   ") << "bmbm";
    }
    void aRefusedSaveSaysTheFirstFaultAndFocusesItsField() {
        QFETCH(bool, adding);
        QFETCH(QString, refusal);
        QFETCH(QString, focus);
        EmployeeSet set;
        // Out of service (0), and lower case, for the "but for case" row.
        set.employee(QStringLiteral("a1"), QStringLiteral("赵"), QStringLiteral("01"), 0);
        // A snapshot taken before the dialog, to show afterwards that a refused save wrote
        // nothing.
        const QStringList before = set.stored();
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("0001"));
        // Button4 opens the dialog for adding (mode 1), Button1 opens it for editing the current
        // employee (mode 2).
        win.dialog(
            adding ? win.w.Button4 : win.w.Button1,
            [&](Tgz_ygzd1& d) {
                QCOMPARE(d.mode(), adding ? 1 : 2);
                d.card->ygbh->setText(fetched<QString>("number"));
                d.card->name->setText(fetched<QString>("name"));
                d.card->bmbm->setValue(fetched<QString>("department"));
                // Marked changed so that 确定 runs the save checks; an unchanged card closes without
                // writing, as the next test shows.
                d.card->setModified(true);
                d.BitBtn1->click();
                // Result 0: the dialog was not accepted and still holds the input.
                QCOMPARE(d.result(), 0);
                QCOMPARE(d.focusWidget()->objectName(), focus);
            },
            answers);
        // Exactly one message, so the checks stop at the first fault.
        QCOMPARE(answers.messageTexts(), QStringList{refusal});
        QCOMPARE(answers.messages().first().caption, QStringLiteral("提示信息"));
        QCOMPARE(set.stored(), before);
        // The list is left without a pending edit after the refusal.
        QVERIFY(!win.w.ADOQuery1->isModified());
    }

    void addingSavesAndStartsTheNextOneAndAnUnchangedEmployeeIsNotWritten() {
        EmployeeSet set;
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("0001"));
        // The department list holds detail departments only.
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select count(*) from bmbm")),
                 QStringList{"3"});
        // Three departments are stored, but the lookup lists two, because 02 has a sub-department.
        QCOMPARE(win.w.ADOQuerybmbm->recordCount(), 2);
        win.dialog(
            win.w.Button4,
            [&](Tgz_ygzd1& d) {
                // With 0001 and 0002 stored, the proposal is 0003; a new employee starts in
                // service.
                QCOMPARE(d.card->ygbh->text(), QStringLiteral("0003"));
                QVERIFY(d.card->zz->isChecked());
                d.card->name->setText(QStringLiteral("王五"));
                d.card->bmbm->setValue(QStringLiteral("0201"));
                d.card->setModified(true);
                // 增加 saves and starts the next one; 取消 drops that one.
                d.Button1->click();
                // After 增加 the dialog stays in adding mode with the next proposal, 0004.
                QCOMPARE(d.mode(), 1);
                QCOMPARE(d.card->ygbh->text(), QStringLiteral("0004"));
                d.card->name->setText(QStringLiteral("不要"));
                // 取消 discards the second employee, 不要, without saving it.
                d.BitBtn2->click();
            },
            answers);
        QCOMPARE(set.stored(), (QStringList{"0001:张三:01", "0002:李四:0201", "0003:王五:0201"}));
        QCOMPARE(win.w.ADOQuery1->recordCount(), 3);
        // The checked in-service box is stored as zz = 1.
        QCOMPARE(testengine::column(set.conn(), QStringLiteral("select zz from gz_ygzd where ygbh = '0003'")),
                 QStringList{"1"});
        QCOMPARE(answers.messages().size(), 0);

        // 确定 on an unchanged employee closes without writing: a write would fail here.
        testengine::failWrites(set.conn(), QStringLiteral("no_writes"), QStringLiteral("gz_ygzd"),
                               QStringLiteral("update"));
        // Edits 0002 this time, whose update would now fail.
        win.w.ADOQuery1->locate(QStringLiteral("ygbh"), QStringLiteral("0002"));
        bool accepted = false;
        win.dialog(
            win.w.Button1,
            [&](Tgz_ygzd1& d) {
                QCOMPARE(d.card->name->text(), QStringLiteral("李四"));
                // The card shows the department's name, looked up from the stored code 0201.
                QCOMPARE(d.card->departmentName(), QStringLiteral("一车间"));
                d.BitBtn1->click();
                // Acceptance despite the failing trigger shows that no update was issued.
                accepted = d.result() == QDialog::Accepted;
            },
            answers);
        QVERIFY(accepted);
    }

    // The number change must reach salary rows in every month and year of 0001, and leave the rows
    // of 0002 alone.
    void aChangedNumberCarriesTheSalaryRows() {
        EmployeeSet set;
        // Rows in two years for 0001, so the change cannot be limited to one month.
        set.salary(2024, 2, QStringLiteral("0001"), QStringLiteral("01"), {"4=100"});
        set.salary(2023, 12, QStringLiteral("0001"), QStringLiteral("01"), {"4=90"});
        set.salary(2024, 2, QStringLiteral("0002"), QStringLiteral("0201"), {"4=80"});
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("0001"));
        const auto rename = [&](const QString& to) {
            bool accepted = false;
            win.dialog(
                win.w.Button1,
                [&](Tgz_ygzd1& d) {
                    d.card->ygbh->setText(to);
                    d.card->setModified(true);
                    d.BitBtn1->click();
                    accepted = d.result() == QDialog::Accepted;
                },
                answers);
            return accepted;
        };
        const auto salaryRows = [&] {
            return testengine::column(set.conn(),
                                      QStringLiteral("select ygbh || ':' || nian || '-' || yue from gz_data "
                                                     "order by ygbh, nian, yue"));
        };

        // A failure in the salary rows undoes the employee as well.
        testengine::failWrites(set.conn(), QStringLiteral("fail_rename"), QStringLiteral("gz_data"),
                               QStringLiteral("update"));
        // Updates of gz_data fail, so the renaming is refused. The employee keeps 0001 too, so the
        // employee update and the salary update commit or roll back together, with no message
        // through the responder.
        QVERIFY(!rename(QStringLiteral("0105")));
        QCOMPARE(answers.messages().size(), 0);
        QCOMPARE(set.stored().first(), QStringLiteral("0001:张三:01"));
        QCOMPARE(salaryRows(), (QStringList{"0001:2023-12", "0001:2024-2", "0002:2024-2"}));
        // The list query holds no half-saved edit after the rollback.
        QVERIFY(!win.w.ADOQuery1->isModified());

        testengine::stopFailing(set.conn(), QStringLiteral("fail_rename"), QStringLiteral("gz_data"));
        // The number is typed with surrounding spaces and stored trimmed as 0105.
        QVERIFY(rename(QStringLiteral(" 0105 ")));
        QCOMPARE(set.stored(), (QStringList{"0002:李四:0201", "0105:张三:01"}));
        // Both of 0001's months now sort under 0105, after 0002.
        QCOMPARE(salaryRows(), (QStringList{"0002:2024-2", "0105:2023-12", "0105:2024-2"}));
    }

    // The row is deleted on the same connection while the dialog is open, so the save finds no
    // employee to update.
    void aChangeOfAnEmployeeDeletedMeanwhileIsRefused() {
        EmployeeSet set;
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("0001"));
        win.dialog(
            win.w.Button1,
            [&](Tgz_ygzd1& d) {
                set.conn().exec(QStringLiteral("delete from gz_ygzd where ygbh = '0001'"));
                d.card->name->setText(QStringLiteral("张三丰"));
                d.card->setModified(true);
                d.BitBtn1->click();
                QCOMPARE(d.result(), 0);
            },
            answers);
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("该员工已被删除，不能保存。   ")});
        // Only the deleted employee is gone; the edited name was not written back as a new row.
        QCOMPARE(set.stored(), QStringList{"0002:李四:0201"});
    }

    // Two desktops with the register open, each read before the other
    // saved: B's phone and A's address of one employee both stay; B's
    // address, typed over the one it read, is refused with our message while
    // A's stays, and B's dialog keeps what B typed.
    void anotherDesktopsChangeOfAnEmployeeIsNeverUndone() {
        EmployeeSet set;
        dialogs::ScriptedResponder answers;
        Window a(set, QStringLiteral("0001"));
        // A second connection stands for desktop B, with its own list window reading the same
        // employee.
        db::Connection other(set.conn().connectionString());
        other.open();
        Tgz_ygzd b(other);
        b.FormShow();
        b.ADOQuery1->locate(QStringLiteral("ygbh"), QStringLiteral("0001"));
        // The field is chosen by a pointer to an EmployeeCard member, so one helper edits the
        // phone or the address.
        const auto save = [&](Tgz_ygzd& w, QLineEdit* EmployeeCard::*field, const QString& text) {
            bool accepted = false;
            onNextWindow(answers, [&](QDialog* dialog) {
                auto& d = *static_cast<Tgz_ygzd1*>(dialog);
                (d.card->*field)->setText(text);
                d.card->setModified(true);
                d.BitBtn1->click();
                accepted = d.result() == QDialog::Accepted;
                // On refusal, the typed text must still be in the card; 取消 then closes the dialog,
                // which a refused save leaves open, so that the click returns.
                if (!accepted) {
                    QCOMPARE((d.card->*field)->text(), text);
                    d.BitBtn2->click();
                }
            });
            w.Button1->click();
            return accepted;
        };
        const auto stored = [&] {
            return testengine::column(set.conn(),
                                      QStringLiteral("select coalesce(ph2, '-') || ' ' || "
                                                     "coalesce(addr, '-') from gz_ygzd where ygbh = '0001'"));
        };
        // B saves the phone and A then saves the address, though A read the row before B's save:
        // different fields do not conflict, and both values stay.
        QVERIFY(save(b, &EmployeeCard::ph2, QStringLiteral("010-12345678")));
        QVERIFY(save(a.w, &EmployeeCard::addr, QStringLiteral("北京路1号")));
        QCOMPARE(stored(), QStringList{"010-12345678 北京路1号"});
        QCOMPARE(answers.messages().size(), 0);

        // B read an empty address, but A has since stored one, so B's address is refused and A's
        // stays.
        QVERIFY(!save(b, &EmployeeCard::addr, QStringLiteral("上海路2号")));
        QCOMPARE(answers.messageTexts(),
                 QStringList{
                     "另一操作员已修改或删除了这一行，本次保存没有写入。您输入的内容仍在窗口中，请重新打开窗"
                     "口后再修改。"});
        QCOMPARE(stored(), QStringList{"010-12345678 北京路1号"});
    }

    // A's list was read before B changed an employee (or deleted, and
    // another took the number): A's delete of that employee is refused with
    // our message, B's change stays, and A's list shows the employee again.
    // An employee nobody changed goes, a date of birth read as stored too.
    void aDeleteOfAnEmployeeAnotherDesktopChangedIsRefused_data() {
        QTest::addColumn<QString>("byB");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("B changed the phone") << "update gz_ygzd set ph1 = '010-1' where ygbh = '0001'"
                                             << QStringList{"0001:张三:01", "0002:李四:0201"};
        QTest::newRow("B moved the employee") << "update gz_ygzd set bmbm = '02' where ygbh = '0001'"
                                              << QStringList{"0001:张三:02", "0002:李四:0201"};
        QTest::newRow("B changed another employee")
            << "update gz_ygzd set ph1 = '010-1' where ygbh = '0002'" << QStringList{"0002:李四:0201"};
    }
    // B's statement runs on its own connection and is committed before A's delete. If the employee
    // A read is unchanged, only one row remains.
    void aDeleteOfAnEmployeeAnotherDesktopChangedIsRefused() {
        QFETCH(QString, byB);
        QFETCH(QStringList, stored);
        EmployeeSet set;
        // A birth date with a midnight time, so that a date read back from the list must still
        // match the stored value for an unchanged row to be deleted.
        set.conn().exec(
            QStringLiteral("update gz_ygzd set csdate = '1990-05-06 00:00:00' where ygbh = '0001'"));
        dialogs::ScriptedResponder answers;
        Window a(set, QStringLiteral("0001"));
        db::Connection other(set.conn().connectionString());
        other.open();
        other.exec(byB);
        // Answers the delete confirmation with Yes.
        answers.answer(dialogs::Button::Yes);
        a.w.Button2->click();
        // The refused rows are those where both employees remain.
        const bool refused = stored.size() == 2;
        QCOMPARE(answers.messageTexts(), toldOnDelete(QStringLiteral("确实要删除吗?"), refused));
        QCOMPARE(set.stored(), stored);
        // On refusal, A's list shows the employee again.
        QCOMPARE(a.w.ADOQuery1->recordCount(), refused ? 2 : 1);
        QVERIFY(!a.w.ADOQuery1->isModified());
    }

    void anEmployeeWithSalariesIsKeptAndAnotherGoesAfterYes_data() {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("paid in some month") << true << true << QStringList{"0001:张三:01", "0002:李四:0201"};
        QTest::newRow("answered No") << false << false << QStringList{"0001:张三:01", "0002:李四:0201"};
        QTest::newRow("answered Yes") << false << true << QStringList{"0002:李四:0201"};
    }
    // An employee with a salary row in any month is refused outright, without a confirmation; only
    // an unpaid one is asked about and deleted on Yes.
    void anEmployeeWithSalariesIsKeptAndAnotherGoesAfterYes() {
        QFETCH(bool, paid);
        QFETCH(bool, yes);
        EmployeeSet set;
        if (paid)
            set.salary(2022, 7, QStringLiteral("0001"), QStringLiteral("01"));
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("0001"));
        // An answer is scripted only where a question is expected: the paid case shows a plain
        // notice.
        if (!paid)
            answers.answer(yes ? dialogs::Button::Yes : dialogs::Button::No);
        win.w.Button2->click();
        const dialogs::MessageRequest& asked = answers.messages().first();
        QCOMPARE(asked.text, paid ? QStringLiteral("已使用不能删除。") : QStringLiteral("确实要删除吗?"));
        QCOMPARE(asked.caption, paid ? QStringLiteral("提示") : QStringLiteral("确认信息"));
        QCOMPARE(set.stored(), fetched<QStringList>("stored"));
        QCOMPARE(win.w.ADOQuery1->recordCount(), fetched<QStringList>("stored").size());
    }

    void aHeaderClickSortsTheListAndKeepsTheCurrentEmployee() {
        EmployeeSet set;
        // An out-of-service employee, which the default order puts last.
        set.employee(QStringLiteral("0003"), QStringLiteral("阿"), QStringLiteral("01"), 0);
        dialogs::ScriptedResponder answers;
        Window win(set, QStringLiteral("0002"));
        // In service first.
        QCOMPARE(win.w.ADOQuery1->sql().section(u'\n', -1), QStringLiteral("order by zz DESC,ygbh"));
        controls::DBGrid* grid = win.w.dxDBGrid1;
        const int number = grid->columnOfField(QStringLiteral("ygbh"));
        const int name = grid->columnOfField(QStringLiteral("name"));
        const int department = grid->columnOfField(QStringLiteral("bmmc"));
        // A plain click on a new column sorts by it, a second click on the same column reverses
        // it, and a shift-click adds the column as a secondary key. The department column sorts by
        // the code bmbm, not by the shown name.
        const struct {
            int column;
            bool shift;
            const char* order;
        } clicks[] = {{name, false, "ORDER BY name"},
                      {name, false, "ORDER BY name DESC"},
                      {number, true, "ORDER BY name DESC, ygbh"},
                      {number, false, "ORDER BY ygbh"},
                      {number, false, "ORDER BY ygbh DESC"},
                      {department, false, "ORDER BY bmbm"},
                      {number, false, "ORDER BY ygbh"}};
        for (const auto& c : clicks) {
            grid->clickHeader(c.column, c.shift);
            // Only the last line of the SQL, the ORDER BY clause, changes with each click.
            QCOMPARE(win.w.ADOQuery1->sql().section(u'\n', -1), QString::fromLatin1(c.order));
            // The same employee stays current.
            QCOMPARE(win.w.ADOQuery1->asString(QStringLiteral("ygbh")), QStringLiteral("0002"));
        }
        // The in-service grouping is gone while a header sort holds.
        QStringList order;
        // After the final number sort, the employees come in plain number order.
        for (win.w.ADOQuery1->first(); !win.w.ADOQuery1->eof(); win.w.ADOQuery1->next())
            order << win.w.ADOQuery1->asString(QStringLiteral("ygbh"));
        QCOMPARE(order, (QStringList{"0001", "0002", "0003"}));
    }

    void theRegisterAndTheStatisticsPrintUnderTheirOwnKeys() {
        PayrollSet set;
        set.departments({"01", "办公室"});
        set.conn().beginTransaction();
        // Nine employees, 0001 to 0009: six 大专 and three 本科.
        for (int i = 0; i < 9; ++i)
            set.employee(QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral("某"),
                         QStringLiteral("01"), 1, i < 6 ? QStringLiteral("大专") : QStringLiteral("本科"));
        set.conn().commit();
        PrintService service;
        dialogs::ScriptedResponder answers;
        Tgz_ygzd w(set.conn());
        w.FormShow();
        // Each print needs a fresh capture, because capture answers only the next dialog.
        service.capture(answers);
        w.Button3->click();
        QCOMPARE(service.key(), QStringLiteral("gz_ygzd"));
        QVERIFY(service.text().contains(QStringLiteral("办公室")));
        service.capture(answers);
        w.Button6->click();
        QCOMPARE(service.key(), QStringLiteral("gz_ygzdtj"));
        // Each row holds the education, its count, its share and the count again: 6 of 9 is 66.67
        // and 3 of 9 is 33.33. The total row has an empty count, 100 and 9.
        QCOMPARE(service.text().split(u'\n'),
                 (QStringList{"大专\t6\t66.67\t6", "本科\t3\t33.33\t3", "合计\t\t100\t9"}));
        // The statistics print is given no parameter.
        QCOMPARE(sys().print_param_count, 0);
        // Both print keys have a built-in template to fall back on.
        for (const QString& key : {QStringLiteral("gz_ygzd"), QStringLiteral("gz_ygzdtj")})
            QVERIFY(defaultTemplate(key).has_value());
    }

    void theReadOnlyCardShowsTheEmployeeAndTakesNoInput() {
        EmployeeSet set;
        // The read-only card takes the employee number to show from sys().return_text.
        sys().return_text = QStringLiteral("0002");
        Tgz_ygzd2 card(set.conn());
        card.FormShow();
        QCOMPARE(card.card->name->text(), QStringLiteral("李四"));
        QCOMPARE(card.card->departmentName(), QStringLiteral("一车间"));
        // Input is blocked: the name is read-only and the department picker disabled.
        QVERIFY(card.card->name->isReadOnly());
        QVERIFY(!card.card->bmbm->isEnabled());
    }
};

// QTEST_MAIN rather than the guiless form, because the tests build widgets and need a
// QApplication.
QTEST_MAIN(TestEmployees)
#include "test_employees.moc"
