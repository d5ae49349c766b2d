// From the opening figures to the books: a set opened in April keys in its
// opening and year-to-date figures with a department breakdown through the
// windows, the trial check says it balances, the detail ledger of every
// account opens with exactly those figures, and closing December carries
// them into the next year.

#include "core/formfactory.h"
#include "core/main.h"
#include "ledger/base/basewindows.h"
#include "ledger/base/bmqc.h"
#include "ledger/base/bmzdnew.h"
#include "ledger/base/kmqc.h"
#include "ledger/base/kmqc1.h"
#include "ledger/base/xmzd.h"
#include "ledger/books/mxz.h"
#include "ledger/books/mxz1.h"
#include "ledger/closing/closing.h"
#include "ledger/engine/bookrows.h"
#include "platform/controls/editors.h"
#include "platform/dialogs/dialogs.h"
#include "tests/ledger/base/base_fixture.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

Money yuan(const char* text) {
    return *Money::parse(text);
}

// Locates the account row by its itembm code, then overwrites the opening balance and the two
// year-to-date columns. A failed locate returns only from this helper, and the test goes on to its
// later checks.
void type(Tkmqc& w, const QString& code, const char* ncye, const char* ljjf, const char* ljdf) {
    QVERIFY(w.ADOQuery1->locate(QStringLiteral("itembm"), code));
    w.ADOQuery1->setValue(QStringLiteral("ncye"), QVariant::fromValue(yuan(ncye)));
    w.ADOQuery1->setValue(QStringLiteral("ljjf"), QVariant::fromValue(yuan(ljjf)));
    w.ADOQuery1->setValue(QStringLiteral("ljdf"), QVariant::fromValue(yuan(ljdf)));
}

} // namespace

class TestOpeningsRoad : public QObject {
    Q_OBJECT
private slots:
    void theOpeningFiguresReachTheBooksAndTheNextYear() {
        BaseSet set({4, 2, 2, 0, 0, 0}, 2024, 4);
        SysPublic& s = sys();
        s.open_month = 4;
        set.conn().exec(QStringLiteral("update ztxx set qykjyf = 4"));
        set.account(QStringLiteral("1001"), QStringLiteral("现金"), 1, 1);
        set.account(QStringLiteral("1122"), QStringLiteral("应收账款"), 1, 1, 1);
        set.account(QStringLiteral("2001"), QStringLiteral("短期借款"), 2, 0);
        set.openYear(2024);
        set.conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, '01', '一部'), "
                                       "(-1, '02', '二部')"));

        dialogs::ScriptedResponder answers;
        auto grid = std::make_unique<Tkmqc>(set.conn());
        // With delete-on-close switched off, the close() further down only hides the grid, so the
        // unique_ptr stays the sole owner and frees it once.
        grid->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(grid->openYear(2024));
        // The April opening of each account is ncye plus ljjf minus ljdf: 1000+300−100=1200 for
        // 1001, 400+250−150=500 for 1122, and 1500+200−0=1700 on the credit side for 2001.
        type(*grid, QStringLiteral("1001"), "1000", "300", "100");
        type(*grid, QStringLiteral("1122"), "400", "250", "150");
        type(*grid, QStringLiteral("2001"), "1500", "0", "200");
        // The department breakdown opens on whichever row is current, so 1122 is selected before
        // the button is clicked.
        QVERIFY(grid->ADOQuery1->locate(QStringLiteral("itembm"), QStringLiteral("1122")));
        // The scripted answer stands in for the user of the breakdown dialog. It keys 200 for
        // department 01 and 300 for 02, which adds up to the 500 April opening of 1122. It then
        // rejects the dialog.
        answers.answerExec([](QDialog* d) {
            db::Query& rows = static_cast<Tbmqc*>(d)->breakdown()->rows();
            for (const auto& [dept, amount] : {std::pair{"01", "200"}, std::pair{"02", "300"}}) {
                rows.locate(QStringLiteral("bmbm"), QString::fromLatin1(dept));
                rows.setValue(QStringLiteral("qcye"), QVariant::fromValue(yuan(amount)));
            }
            d->reject();
            return -1;
        });
        grid->BitBtnBmqcClick();
        // Debits of 1200 and 500 equal the 1700 credit, so the trial check reports that the
        // openings balance.
        grid->BitBtnPhClick();
        QCOMPARE(answers.messageTexts(), QStringList{"期初余额已经平衡"});
        grid->close();
        // Amounts are stored in hundredths, so the 250 typed as ljjf reads back as 25000.
        QCOMPARE(set.balance(QStringLiteral("1122"), QStringLiteral("ljjf")), 25000);

        // The detail ledger of April opens with what was keyed in.
        Tmxz1 dialog(&set.conn());
        dialog.show();
        // The ledger covers April alone, so its first row for each account is the opening balance
        // computed above.
        dialog.setPeriod(2024, 4, 4);
        dialog.dxButtonEdit1->setText(QStringLiteral("1001"));
        dialog.dxButtonEdit2->setText(QStringLiteral("2001"));
        dialog.BitBtn1Click();
        // The ledger window is looked up by its name after the query button creates it, and the
        // unique_ptr takes ownership so that it is destroyed when the test ends.
        std::unique_ptr<Tmxz> ledger(qobject_cast<Tmxz*>(books::findWindow(QStringLiteral("mxz"))));
        QVERIFY(ledger);
        const ledger::BookRowSet& rows = ledger->rows();
        for (const auto& [code, balance, direction] :
             {std::tuple{"1001", "1200", "借"}, std::tuple{"1122", "500", "借"},
              std::tuple{"2001", "1700", "贷"}}) {
            const ledger::RowIndices of = rows.rowsOf(QString::fromLatin1(code));
            QVERIFY2(!of.empty(), code);
            const ledger::BookRow& opening = rows.at(of.front());
            QCOMPARE(opening.kind, ledger::RowKind::Opening);
            QCOMPARE(opening.pzzy, QStringLiteral("期初余额"));
            QCOMPARE(opening.ye, std::optional<Money>(yuan(balance)));
            QCOMPARE(opening.jhdmc, QString::fromUtf8(direction));
        }

        // Closing April to December carries the balances and the department
        // openings on.
        for (int month = 4; month <= 12; ++month) {
            // The callback answers yes to every confirmation that closing asks for. Nine closings,
            // April through December, roll the set into 2025.
            const ledger::ClosingOutcome o =
                ledger::close_month(set.conn(), s, [](const QString&) { return true; });
            QVERIFY2(o.moved(), qPrintable(o.message));
        }
        QCOMPARE(int(s.cur_year), 2025);
        // The year opening for 2025 is the December balance carried forward, with 1200 stored as
        // 120000.
        QCOMPARE(set.balance(QStringLiteral("1001"), QStringLiteral("ncye"), 2025), 120000);
        QCOMPARE(set.balance(QStringLiteral("1122"), QStringLiteral("ncye"), 2025), 50000);
        QCOMPARE(set.balance(QStringLiteral("2001"), QStringLiteral("ncye"), 2025), 170000);
        // The department openings are carried into 2025 with the same 200 and 300 amounts.
        QCOMPARE(
            testengine::column(set.conn(), QStringLiteral("select bmbm || '=' || cast(qcye as varchar(20)) "
                                                          "from bmqc where kjnf = 2025 order by bmbm")),
            (QStringList{"01=20000", "02=30000"}));
    }

    // The three menu items open their windows; the year dialog writes its
    // usage-log row and exists once.
    void theMenuOpensTheOpeningsTheDepartmentsAndTheProjects() {
        BaseSet set;
        // The menu can only create windows that are registered with the form factory; the
        // unregisterAll at the end removes them again.
        register_ledger_base_windows();
        dialogs::ScriptedResponder answers;
        QStringList opened;
        // Two scripted answers are queued, one for each modal window opened by MenuItem21 and
        // MenuItem22. Each answer records the class name of its dialog.
        for (int i = 0; i < 2; ++i)
            answers.answerExec([&](QDialog* d) {
                opened << QString::fromLatin1(d->metaObject()->className());
                return -1;
            });
        Tmainform main;
        main.runFunction(QStringLiteral("MenuItem21"), false);
        main.runFunction(QStringLiteral("MenuItem22"), false);
        QCOMPARE(opened, (QStringList{"Tbmzdnew", "Txmzd"}));
        // MenuItem20 is run twice. The checks below expect a single visible year dialog and one
        // usage-log row per run.
        main.runFunction(QStringLiteral("MenuItem20"), false);
        main.runFunction(QStringLiteral("MenuItem20"), false);
        QList<Tkmqc1*> years;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Tkmqc1*>(w))
                years << d;
        QCOMPARE(years.size(), 1);
        QVERIFY(years.first()->isVisible());
        QCOMPARE(years.first()->objectName(), QStringLiteral("kmqc1"));
        QCOMPARE(set.count(QStringLiteral("select count(*) from sjlog where title = '进入年期初数据'")), 2);
        delete years.first();
        formfactory::unregisterAll();
    }
};

// QTEST_MAIN builds the QApplication and runs each private slot in turn as a test.
QTEST_MAIN(TestOpeningsRoad)
#include "test_openings_road.moc"
