// The road of three vouchers through the program's own windows: a set made
// for 2024/3 in the new-set dialog, accounts added in the chart window, three
// vouchers saved in the voucher form by one operator, reviewed by another in
// the review list (one in the form, the rest in one batch), posted in the
// posting window; then the month's balances hold exactly the vouchers'
// figures. Un-posting and the review reversal from the menu take the month
// back.
#include "core/formfactory.h"
#include "core/login1.h"
#include "core/login2.h"
#include "core/login3.h"
#include "core/main.h"
#include "core/syspublic.h"
#include "core/windows.h"
#include "ledger/base/zw_kmzd.h"
#include "ledger/base/zw_kmzd1.h"
#include "ledger/review/fjz.h"
#include "ledger/review/pzjz.h"
#include "ledger/review/pzsh.h"
#include "ledger/review/pzsh1.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/loginfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

QWidget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

ledger::VoucherLine line(const char* code, const char* debit, const char* credit, const char* summary) {
    ledger::VoucherLine l;
    l.itembm = QString::fromLatin1(code);
    l.jfje = *Money::parse(debit);
    l.dfje = *Money::parse(credit);
    l.pzzy = QString::fromUtf8(summary);
    return l;
}

// Adds a child account under `parent` in the chart window opened from the
// menu: the account dialog with its own segment and name, confirmed.
void addAccount(Tmainform& main, dialogs::ScriptedResponder& answers, const QString& parent,
                const QString& segment, const QString& name) {
    answers.answerExec([&answers, parent, segment, name](QDialog* d) {
        auto* chart = qobject_cast<Tzw_kmzd*>(d);
        chart->setCurrentClass(1);
        chart->FormShow();
        chart->ADOQuery1->locate(QStringLiteral("itembm"), parent);
        answers.answerExec([segment, name](QDialog* editor) {
            auto* e = qobject_cast<Tzw_kmzd1*>(editor);
            e->Edit2->setText(segment);
            e->Edit3->setText(name);
            e->BitBtn1->click();
            return -1;
        });
        chart->BitBtn4Click();
        chart->FormClose();
        return int(QDialog::Accepted);
    });
    main.runFunction(QStringLiteral("MenuItem18"), false);
}

// Operator login in the login dialog: list row `row`, no password.
void logIn(int row) {
    Tlogin2 login;
    login.setCurrentOperator(row);
    login.BitBtn1Click();
}

} // namespace

class TestReviewRoad : public QObject {
    Q_OBJECT
private slots:
    void threeVouchersReviewedAndPostedIntoTheBalances();
};

void TestReviewRoad::threeVouchersReviewedAndPostedIntoTheBalances() {
    LoginFixture fx;
    dialogs::ScriptedResponder answers;
    formfactory::unregisterAll();
    register_windows();
    auto main = std::make_unique<Tmainform>();

    // The set: made for 2024/3 with the level lengths 4-3-2-2-2-2.
    {
        Tlogin1 chooser;
        answers.answerExec([](QDialog* d) {
            auto* n = qobject_cast<Tlogin3*>(d);
            n->Edit1->setText(QStringLiteral("K24"));
            n->Edit2->setText(QStringLiteral("丁公司"));
            n->SpinEdit7->setValue(2024);
            n->ComboBox1->setCurrentIndex(2);
            n->BitBtn1Click();
            return -1;
        });
        chooser.BitBtn3Click();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("成功完成！   ")});
        db::Connection& set = fx.set();
        QCOMPARE(set.databaseName(), QStringLiteral("K24"));
        // A second operator with every right.
        set.exec(QStringLiteral(
            "insert into czyxx (id, name, mm, bz1, bz2, bz3, bz4, bz5, bz6, bz7, bz8, bz9, bz10, "
            "bz11, bz12, bz13, bz14, bz15, bz16, bz17) values (2, '李会计', '', 1, 1, 1, 1, 1, 1, "
            "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
        // The administrator enters the set.
        answers.answerExec([](QDialog* d) {
            auto* login = qobject_cast<Tlogin2*>(d);
            login->setCurrentOperator(0);
            login->BitBtn1Click();
            return -1;
        });
        chooser.BitBtn1Click();
    }
    QCOMPARE(sys().operator_name, QStringLiteral("管理员"));
    QCOMPARE(sys().cur_year, quint16(2024));
    QCOMPARE(sys().cur_month, quint16(3));
    QCOMPARE(sys().opt_same_reviewer, 0);
    db::Connection& set = fx.set();
    formfactory::createAutoWindows();

    // Two accounts below the chart's 1122 应收账款, in the chart window.
    addAccount(*main, answers, QStringLiteral("1122"), QStringLiteral("001"), QStringLiteral("甲公司"));
    addAccount(*main, answers, QStringLiteral("1122001"), QStringLiteral("01"), QStringLiteral("华东"));
    QCOMPARE(set.scalar(QStringLiteral("select itemmc from iteminfo where itembm = '112200101' and kmjc = 3"))
                 .toString(),
             QStringLiteral("华东"));

    // Three vouchers, each typed into the voucher form from the menu.
    const QList<QList<ledger::VoucherLine>> vouchers = {
        {line("112200101", "1000.00", "0", "销售商品"), line("5001", "0", "1000.00", "销售商品")},
        {line("1403", "250.00", "0", "购入材料"), line("2202", "0", "250.00", "购入材料")},
        {line("112200101", "80.50", "0", "销售余料"), line("1403", "19.50", "0", "销售余料"),
         line("5001", "0", "100.00", "销售余料")},
    };
    for (const auto& lines : vouchers) {
        answers.answerExec([lines](QDialog* d) {
            auto* form = qobject_cast<Tzw_kjpz*>(d);
            form->show();
            form->clearLines();
            for (const ledger::VoucherLine& l : lines)
                form->appendLine(l);
            form->linesDone();
            form->saveClick();
            form->hide();
            return int(QDialog::Accepted);
        });
        main->runFunction(QStringLiteral("N70"), false);
    }
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("成功完成！   ")});
    QCOMPARE(
        set.scalar(QStringLiteral("select count(distinct pzbh) from account where kjnf = 2024 and kjyf = 3 "
                                  "and zd = '管理员'"))
            .toInt(),
        3);

    // The second operator reviews: the first voucher in the form, the rest in one batch.
    logIn(1);
    QCOMPARE(sys().operator_name, QStringLiteral("李会计"));
    main->runFunction(QStringLiteral("N72"), false);
    auto* month = qobject_cast<Tpzsh1*>(topLevel(QStringLiteral("pzsh1")));
    QVERIFY(month && month->isVisible());
    QCOMPARE(month->year(), 2024);
    QCOMPARE(month->month(), 3);
    month->CheckBox1->setChecked(true);
    month->BitBtn1Click();
    auto* list = qobject_cast<Tpzsh*>(topLevel(QStringLiteral("pzsh")));
    QVERIFY(list);
    QCOMPARE(list->lines()->recordCount(), 7);
    answers.answerExec([](QDialog* d) {
        auto* form = qobject_cast<Tzw_kjpz*>(d);
        form->show();
        form->reviewClick();
        form->hide();
        return int(QDialog::Accepted);
    });
    list->BitBtn2Click();
    // Reviewed, the first voucher leaves the list of unreviewed lines.
    QCOMPARE(set.scalar(QStringLiteral("select count(*) from account where pzbh = 1 and fhbz = 1")).toInt(),
             2);
    QCOMPARE(list->lines()->recordCount(), 5);
    list->BitBtn1Click();
    QCOMPARE(
        set.scalar(QStringLiteral("select count(*) from account where fhbz = 1 and fh = '李会计'")).toInt(),
        7);
    list->BitBtn5->click();

    // Posting.
    main->runFunction(QStringLiteral("N76"), false);
    auto* posting = qobject_cast<Tpzjz*>(topLevel(QStringLiteral("pzjz")));
    QVERIFY(posting);
    QCOMPARE(posting->lines()->recordCount(), 7);
    posting->BitBtn1Click();
    // Nothing else was said on the way: no refusal, no question.
    QCOMPARE(answers.messageTexts(),
             (QStringList{QStringLiteral("成功完成！   "), QStringLiteral("登帐成功    ")}));

    // Every balance row of the year, the month's four columns, in cents.
    auto balances = [&set] {
        QStringList rows;
        db::Query q(&set);
        q.setSql(QStringLiteral(
            "select itembm, jf3, df3, wbjf3, wbdf3, jf2, df4 from accountcount where kjnf = 2024 "
            "and (coalesce(jf3, 0) <> 0 or coalesce(df3, 0) <> 0 or coalesce(wbjf3, 0) <> 0 "
            "or coalesce(wbdf3, 0) <> 0 or coalesce(jf2, 0) <> 0 or coalesce(df4, 0) <> 0) "
            "order by itembm"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(q.asString(QStringLiteral("itembm")))
                        .arg(q.asMoney(QStringLiteral("jf3")).cents())
                        .arg(q.asMoney(QStringLiteral("df3")).cents())
                        .arg(q.asMoney(QStringLiteral("wbjf3")).cents())
                        .arg(q.asMoney(QStringLiteral("wbdf3")).cents());
        return rows;
    };
    QCOMPARE(balances(), (QStringList{"1122 108050 0 0 0", "1122001 108050 0 0 0", "112200101 108050 0 0 0",
                                      "1403 26950 0 0 0", "2202 0 25000 0 0", "5001 0 110000 0 0"}));
    // Only the month's columns moved.
    QCOMPARE(
        set.scalar(QStringLiteral("select count(*) from accountcount where itembm = '112200101' and "
                                  "coalesce(ncye, 0) = 0 and coalesce(jf2, 0) = 0 and coalesce(df3, 0) = 0"))
            .toInt(),
        1);
    QCOMPARE(
        set.scalar(QStringLiteral("select count(*) from account where jzbz = 1 and jz = '李会计'")).toInt(),
        7);

    // Back: un-posting, then the review reversal, both from the menu.
    answers.answerExec([](QDialog* d) {
        qobject_cast<Tfjz*>(d)->BitBtn1Click();
        return -1;
    });
    main->runFunction(QStringLiteral("N83"), false);
    QCOMPARE(answers.messageTexts().last(), QStringLiteral("反登帐成功    "));
    QCOMPARE(balances(), QStringList());
    answers.answer(dialogs::Button::Yes);
    main->runFunction(QStringLiteral("N4"), false);
    QCOMPARE(answers.messageTexts().last(), QStringLiteral("反复核完成！   "));
    QCOMPARE(set.scalar(QStringLiteral("select count(*) from account where fhbz = 0 and jzbz = 0")).toInt(),
             7);

    // The usage log: the functions entered and the reversal completed.
    QStringList log;
    db::Query q(&set);
    q.setSql(QStringLiteral("select czy, title from sjlog order by id"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        log << q.asString(QStringLiteral("czy")) + QLatin1Char(' ') + q.asString(QStringLiteral("title"));
    QCOMPARE(log, (QStringList{"管理员 进入录入凭证", "管理员 进入录入凭证", "管理员 进入录入凭证",
                               "李会计 进入复核凭证", "李会计 进入凭证登帐", "李会计 进入反登帐",
                               "李会计 完成反复核"}));

    for (const QString& c : formfactory::autoCreationOrder())
        delete formfactory::autoWindow(c);
    delete topLevel(QStringLiteral("pzsh1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
    formfactory::unregisterAll();
}

QTEST_MAIN(TestReviewRoad)
#include "test_review_road.moc"
