/*
 * Tests the operator list window (Tczyxx), its editor dialog (Tczyxx1), the password change dialog
 * (Tmmxg), login (Tlogin2) and OperatorList against the czyxx table of a MaintFixture set. Each
 * test builds its fixture first, since the list reads that set when it opens. It then creates a
 * ScriptedResponder before the action whose message boxes or dialogs it must answer, and drives
 * buttons, the grid model or OperatorList directly. Results are checked in the stored rows, in the
 * exact message texts, including their trailing spaces, and by whether logsIn succeeds with a
 * given password.
 */
#include "core/czyxx.h"
#include "core/czyxx1.h"
#include "core/login2.h"
#include "core/mmxg.h"
#include "core/operators.h"
#include "core/password.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/maintfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

// The operator list shown (and so opened) over the fixture's set; a box it
// raises while opening is answered, never left waiting.
struct OpenList {
    // Showing the window opens the list, and selecting row 0 makes buttons that act on the current
    // row act on the first row, which these tests treat as the administrator's.
    OpenList() {
        window->show();
        window->grid()->selectRow(0);
    }
    // delete on the QPointer's data is a no-op when the window is already gone, as after
    // escapeClosesTheList closes it.
    ~OpenList() { delete window.data(); }
    // Declared before window, so it is constructed first and is already answering when Tczyxx is
    // built and shown; it is also destroyed only after the destructor body has deleted the window.
    dialogs::ScriptedResponder opening;
    QPointer<Tczyxx> window = new Tczyxx;
};

// Answers the next Tczyxx1: fills it by `fill`, then presses 确定.
void answerEditor(dialogs::ScriptedResponder& answers, std::function<void(Tczyxx1*)> fill) {
    // The answer runs inside the editor's exec: it fills the boxes and presses 确定 through okClick.
    answers.answerExec([fill](QDialog* d) {
        auto* editor = qobject_cast<Tczyxx1*>(d);
        fill(editor);
        editor->okClick();
        // If okClick refused, for example over a blank or too long name, the editor stays open;
        // reject closes it so exec returns.
        if (editor->result() != QDialog::Accepted)
            editor->reject();
        return -1;
    });
}

bool logsIn(int row, const QString& typed) {
    // Resetting to "0" first keeps a "1" left by an earlier login from counting as success; row is
    // the index in the login operator choice, so row 1 is the second operator, 李四 in these tests.
    sys().dialog_result = "0";
    Tlogin2 d;
    d.setCurrentOperator(row);
    d.Edit1->setText(typed);
    d.BitBtn1Click();
    return sys().dialog_result == QLatin1String("1");
}

} // namespace

class TestCzyxx : public QObject {
    Q_OBJECT
private slots:
    // button is the index into the click table below: 2, 3 and 4 stand for 修改, 删除 and 取消密码.
    void administratorRowIsGuarded_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("修改") << 2 << "管理员不能修改。   ";
        QTest::newRow("删除") << 3 << "管理员不能删除。   ";
        QTest::newRow("取消密码") << 4 << "管理员密码不能取消。   ";
    }
    void administratorRowIsGuarded() {
        QFETCH(int, button);
        QFETCH(QString, message);
        MaintFixture fx;
        // The administrator gets a hashed password, so 取消密码 is refused on a row that has one.
        fx.set().exec("update czyxx set mm = ? where id = 1", {password::hash("secret")});
        const QStringList before = fx.rows("czyxx");
        OpenList list;
        dialogs::ScriptedResponder answers;
        // Indexed by the data's button number; entries 0 and 1 are never reached by any data row.
        void (Tczyxx::*click[])() = {nullptr, nullptr, &Tczyxx::Button2Click, &Tczyxx::Button3Click,
                                     &Tczyxx::Button4Click};
        (list.window->*click[button])();
        QCOMPARE(answers.messageTexts(), QStringList{message});
        QCOMPARE(answers.execCount(), 0);
        // Identical rows show the refusal wrote nothing.
        QCOMPARE(fx.rows("czyxx"), before);
    }

    void emptyOperatorTableGetsItsAdministrator() {
        MaintFixture fx;
        // With no operator at all, opening the list adds id 1, named 管理员, with an empty password,
        // and shows no message.
        fx.set().exec("delete from czyxx");
        OpenList list;
        QCOMPARE(list.opening.messages().size(), 0);
        QCOMPARE(fx.rows("czyxx").size(), 1);
        QCOMPARE(fx.set().scalar("select name from czyxx where id = 1").toString(), QString("管理员"));
        QCOMPARE(fx.set().scalar("select mm from czyxx where id = 1").toString(), QString());
    }

    void administratorNameIsNotEditedInPlace() {
        MaintFixture fx;
        OpenList list;
        QAbstractItemModel* model = list.window->grid()->model();
        const int nameColumn = list.window->list().query().fieldIndex("name");
        QVERIFY(!(model->flags(model->index(0, nameColumn)) & Qt::ItemIsEditable));
        // The administrator's name is neither editable nor accepted through setData.
        QVERIFY(!model->setData(model->index(0, nameColumn), "别人"));
    }

    void nameEditedInPlaceIsChecked() {
        MaintFixture fx;
        fx.set().exec("insert into czyxx (id, name, mm) values (2, '李四', '')");
        OpenList list;
        QAbstractItemModel* model = list.window->grid()->model();
        const QModelIndex name = model->index(1, list.window->list().query().fieldIndex("name"));
        dialogs::ScriptedResponder answers;
        // Eleven characters, one over the limit of ten, are refused with a message and nothing is
        // posted.
        QVERIFY(!model->setData(name, "一二三四五六七八九十一"));
        QCOMPARE(answers.messageTexts(), QStringList{"姓名最多10个字。   "});
        QVERIFY(model->setData(name, "李四四"));
        list.window->list().query().post();
        QCOMPARE(list.window->list().clearPassword(), QString()); // the next write takes the name along
        QCOMPARE(fx.set().scalar("select name from czyxx where id = 2").toString(), QString("李四四"));
    }

    // Escape closes the list; while a name is edited in place it drops the
    // edit first, and the name stays as stored.
    void escapeClosesTheList() {
        MaintFixture fx;
        fx.set().exec("insert into czyxx (id, name, mm) values (2, '李四', '')");
        OpenList list;
        QTableView* grid = list.window->grid();
        list.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list.window));
        const int nameColumn = list.window->list().query().fieldIndex("name");
        grid->setCurrentIndex(grid->model()->index(1, nameColumn));
        grid->setFocus();
        // F2 opens the in-place editor. The first Escape only drops the typed x and gives focus
        // back to the grid; the second Escape closes the window.
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "x");
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(list.window->isVisible());
        QCOMPARE(grid->model()->index(1, nameColumn).data().toString(), QString("李四"));
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Escape);
        // Flushes the deferred delete, so the QPointer reads null once the window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(list.window.isNull());
        QCOMPARE(fx.set().scalar("select name from czyxx where id = 2").toString(), QString("李四"));
    }

    void newOperatorTakesNextIdAndNoRights() {
        MaintFixture fx;
        // A gap in the numbers: the next id follows the highest, not the count.
        fx.set().exec("insert into czyxx (id, name, mm) values (7, '王五', '')");
        OpenList list;
        dialogs::ScriptedResponder answers;
        answerEditor(answers, [](Tczyxx1* e) {
            QVERIFY(e->passwordEdit()->isEnabled());
            QVERIFY(e->passwordEdit()->text().isEmpty());
            e->nameEdit()->setText("李四");
        });
        list.window->Button1Click();
        QCOMPARE(answers.unexpected(), 0);
        // With ids 1 and 7 taken, the new operator gets 8, one past the highest, not 3.
        QCOMPARE(fx.count("select id from czyxx where name = '李四'"), 8);
        // Builds bz1 + bz2 + … + bz30; a sum of 0 proves every rights flag of the new row is off.
        QString sum = "bz1";
        for (int n = 2; n <= 30; ++n)
            sum += QString(" + bz%1").arg(n);
        QCOMPARE(fx.count("select " + sum + " from czyxx where id = 8"), 0);
    }

    void selectAllThenOkGrantsAllThirtyFlags() {
        MaintFixture fx;
        OpenList list;
        dialogs::ScriptedResponder answers;
        answerEditor(answers, [](Tczyxx1* e) {
            e->nameEdit()->setText("李四");
            e->selectAllClick();
            // One box sampled to see that 全选 ticked the rights boxes before 确定.
            QVERIFY(e->rightBox(17)->isChecked());
        });
        list.window->Button1Click();
        for (int n = 1; n <= 30; ++n)
            QCOMPARE(fx.count(QString("select bz%1 from czyxx where name = '李四'").arg(n)), 1);
    }

    void nameIsCheckedBeforeWriting_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "   "
                               << "请输入姓名。   ";
        QTest::newRow("longer than the voucher columns") << "一二三四五六七八九十一"
                                                         << "姓名最多10个字。   ";
    }
    void nameIsCheckedBeforeWriting() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        MaintFixture fx;
        OpenList list;
        dialogs::ScriptedResponder answers;
        answerEditor(answers, [name](Tczyxx1* e) {
            // The raised limit lets the eleven-character name reach okClick's own check instead of
            // being cut by the box.
            e->nameEdit()->setMaxLength(100); // as if pasted past the box's limit
            e->nameEdit()->setText(name);
        });
        list.window->Button1Click();
        QCOMPARE(answers.messageTexts(), QStringList{message});
        // Only the administrator's row remains, so the refused name was not written.
        QCOMPARE(fx.count("select count(*) from czyxx"), 1);
    }

    void passwordSetHereIsStoredHashedAndLogsIn() {
        MaintFixture fx;
        OpenList list;
        dialogs::ScriptedResponder answers;
        answerEditor(answers, [](Tczyxx1* e) {
            e->nameEdit()->setText("李四");
            e->passwordEdit()->setText("pw 1");
        });
        list.window->Button1Click();
        const QString stored = fx.set().scalar("select mm from czyxx where name = '李四'").toString();
        // The stored password is a hash without the plain text, and logging in with row 1, 李四,
        // accepts pw 1 and refuses pw 2.
        QVERIFY(password::isHashed(stored));
        QVERIFY(!stored.contains("pw 1"));
        QVERIFY(logsIn(1, "pw 1"));
        QCOMPARE(sys().operator_name, QString("李四"));
        QVERIFY(!logsIn(1, "pw 2"));
    }

    // Any program of the desktop can read a list's cells through its
    // accessibility interface, hidden columns included: the list holds no
    // stored password at all.
    void theListHoldsNoStoredPassword() {
        MaintFixture fx;
        const QString hash = password::hash("pw");
        fx.set().exec("insert into czyxx (id, name, mm) values (2, '李四', ?)", {hash});
        OpenList list;
        const QAbstractItemModel* m = list.window->grid()->model();
        QCOMPARE(m->rowCount(), 2);
        QStringList fields;
        for (int c = 0; c < m->columnCount(); ++c) {
            // Each header's UserRole carries its field name; the checks require that no column is
            // bound to mm and that no cell shows the hash in either role.
            fields << m->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int role : {Qt::DisplayRole, Qt::EditRole})
                    QVERIFY(!m->index(r, c).data(role).toString().contains(hash));
        }
        QVERIFY(!fields.contains("mm", Qt::CaseInsensitive));
        QVERIFY(fields.contains("name", Qt::CaseInsensitive));
        // The name is still written, and the password is still theirs.
        dialogs::ScriptedResponder answers;
        // Editing 李四 through 修改 rewrites the name and leaves mm, which the list never held,
        // unchanged.
        list.window->grid()->selectRow(1);
        answerEditor(answers, [](Tczyxx1* e) { e->nameEdit()->setText("李四四"); });
        list.window->Button2Click();
        QCOMPARE(fx.set().scalar("select name from czyxx where id = 2").toString(), QString("李四四"));
        QCOMPARE(fx.set().scalar("select mm from czyxx where id = 2").toString(), hash);
        QVERIFY(logsIn(1, "pw"));
    }

    void clearedPasswordOfSecondOperator() {
        MaintFixture fx;
        fx.set().exec("insert into czyxx (id, name, mm) values (2, '李四', ?)", {password::hash("pw")});
        OpenList list;
        list.window->grid()->selectRow(1);
        dialogs::ScriptedResponder answers;
        // Yes answers the 确定要取消吗 confirmation, so the password is cleared to empty.
        answers.answer(dialogs::Button::Yes);
        list.window->Button4Click();
        QCOMPARE(answers.messageTexts(), QStringList{"确实要取消吗?"});
        QCOMPARE(fx.set().scalar("select mm from czyxx where id = 2").toString(), QString());
    }

    void passwordChange_data() {
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("confirmTyped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nextLogin"); // the password that logs in afterwards
        // "old " with a trailing space counts as wrong, because typed passwords are compared as
        // they stand, not trimmed.
        QTest::newRow("wrong old") << "old "
                                   << "new"
                                   << "new"
                                   << "原密码不对！   "
                                   << "old";
        // A confirmation of "new " does not match "new", so nothing changes and old still logs in.
        QTest::newRow("new ones differ") << "old"
                                         << "new"
                                         << "new "
                                         << "请重新输入新密码！   "
                                         << "old";
        QTest::newRow("changed") << "old"
                                 << "new"
                                 << "new"
                                 << "修该成功！     "
                                 << "new";
    }
    void passwordChange() {
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, confirmTyped);
        QFETCH(QString, message);
        QFETCH(QString, nextLogin);
        MaintFixture fx;
        fx.set().exec("insert into czyxx (id, name, mm) values (2, '李四', ?)", {password::hash("old")});
        // The dialog changes the password of the operator in operator_id, here 李四, who logs in as
        // row 1.
        sys().operator_id = 2;
        dialogs::ScriptedResponder answers;
        Tmmxg d;
        d.oldEdit()->setText(oldTyped);
        d.newEdit()->setText(newTyped);
        d.confirmEdit()->setText(confirmTyped);
        d.okClick();
        QCOMPARE(answers.messageTexts(), QStringList{message});
        // Only the changed case accepts the dialog; in the refused cases the old password keeps
        // working and new fails.
        QCOMPARE(d.result() == QDialog::Accepted, nextLogin == QLatin1String("new"));
        QVERIFY(logsIn(1, nextLogin));
        QVERIFY(!logsIn(1, nextLogin == QLatin1String("old") ? "new" : "old"));
    }

    void passwordChangeOfAVanishedOperatorIsRefused() {
        MaintFixture fx;
        // With no row for id 9, even three empty boxes fail the old-password check, and the dialog
        // stays unaccepted.
        sys().operator_id = 9; // no such row
        dialogs::ScriptedResponder answers;
        Tmmxg d;
        d.okClick(); // three empty boxes
        QCOMPARE(answers.messageTexts(), QStringList{"原密码不对！   "});
        QVERIFY(d.result() != QDialog::Accepted);
    }

    // An operators window left open when an operator without 操作员授权
    // logged in neither reads nor writes the operators.
    void operatorsNeedTheirRight() {
        MaintFixture fx;
        // The marker x shows below that no write reached the administrator's row.
        fx.set().exec("update czyxx set mm = 'x' where id = 1");
        OperatorList list(&fx.set());
        QCOMPARE(list.open(), QString());
        // Right flag n sits at bit n-1, so this clears only the 操作员授权 right of the operator logged
        // in.
        sys().rights &= ~(1u << (right_flag::operators - 1));
        // The list opened before the right was taken refuses each of the four writes with the same
        // message.
        const QStringList refusals{list.add(), list.clearPassword(), list.deleteCurrent(),
                                   list.confirm("新人", "", false)};
        QCOMPARE(refusals, QStringList(4, QStringLiteral("您没有使用授权！  ")));
        OperatorList later(&fx.set());
        // A list opened afterwards refuses to read, and its query stays closed.
        QCOMPARE(later.open(), QStringLiteral("您没有使用授权！  "));
        QVERIFY(!later.query().isOpen());
        QCOMPARE(fx.rows("czyxx").size(), 1);
        QCOMPARE(fx.set().scalar("select mm from czyxx where id = 1").toString(), QString("x"));
    }
};

// One application runs every slot; each test builds its own MaintFixture and resets the sys()
// fields it relies on.
QTEST_MAIN(TestCzyxx)
#include "test_czyxx.moc"
