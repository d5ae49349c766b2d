// The report list window on real sets under the offscreen platform: 新建 and
// its refusals, 修改名称 carrying the workbook, 删除 keeping it, 编辑 through
// the opener, and 帐转表 through the period dialog.

#include "core/syspublic.h"
#include "ledger/reports/baobiao1.h"
#include "ledger/reports/baobiao2.h"
#include "ledger/reports/baobiao4.h"
#include "ledger/reports/reportbook.h"
#include "ledger/reports/reportlist.h"
#include "platform/controls/editors.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/workbook/workbook.h"
#include "tests/ledger/rules/ledger_fixture.h"
#include "tests/testengine.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Queues an answer for the next dialog run through exec: `act` drives the dialog itself, by
// setting fields and pressing a button, and -1 is then handed back to the responder.
void onNext(dialogs::ScriptedResponder& answers, std::function<void(QDialog*)> act) {
    answers.answerExec([act = std::move(act)](QDialog* d) {
        act(d);
        return -1;
    });
}

// Types a code and a name into the next 报表名称 dialog and presses 确定.
void name(dialogs::ScriptedResponder& answers, const QString& code,
          const QString& title = QStringLiteral("表")) {
    // The static_cast assumes the next exec'd dialog is a Tbaobiao2; the default title 表 is what
    // stored() then shows, as in "lrb:表".
    onNext(answers, [=](QDialog* d) {
        auto* dialog = static_cast<Tbaobiao2*>(d);
        dialog->keyEdit->setText(code);
        dialog->nameEdit->setText(title);
        dialog->okButton->click();
    });
}

// Members are built in order, so the set and the folder exist before w takes the set's connection
// and the folder path, and w is destroyed before them.
struct Fixture {
    LedgerSet set;
    QTemporaryDir dir;
    Tbaobiao1 w{&set.conn(), dir.path()};
    Fixture() { w.show(); }
    // The list window that w hands out is closed before the members are torn down.
    ~Fixture() { w.list()->close(); }
    // Every bbmc row as "code:name", ordered by code, so the comparisons do not depend on
    // insertion order.
    QStringList stored() {
        return testengine::column(set.conn(),
                                  QStringLiteral("select bm || ':' || name from bbmc order by bm"));
    }
    QString path(const char* code) {
        return ledger::reports::workbook_path(dir.path(), QString::fromUtf8(code));
    }
};

} // namespace

class TestBaobiao : public QObject {
    Q_OBJECT
private slots:
    void newReports();
    void renameAndDelete();
    void editAndRun();
    void theListWritesNothingWithoutTheReportRight();
};

// Each Button3 click runs the name dialog that the queued answer fills in. The first click, with
// spaces around the code, is expected to store the code trimmed and to write a workbook holding
// only the formula sheet.
void TestBaobiao::newReports() {
    Fixture f;
    dialogs::ScriptedResponder answers;
    name(answers, QStringLiteral(" zcfzb "), QStringLiteral("资产负债表"));
    f.w.Button3->click();
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(f.stored(), QStringList{"zcfzb:资产负债表"});
    const auto book = workbook::Workbook::load(f.path("zcfzb"));
    QVERIFY(book);
    QCOMPARE(book->sheets().size(), 1);
    QCOMPARE(book->sheets().first().name(), QStringLiteral("报表公式"));

    // An empty file where code stray's workbook would go, with no bbmc row for stray, so that code
    // is refused for its file rather than as a duplicate row.
    QFile stray(f.path("stray"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    const QList<std::pair<QString, QString>> refusals{
        {"  ", "请输入报表编码。"},
        {"a/b", ledger::reports::code_file_refusal(QStringLiteral("a/b"))},
        {"..", ledger::reports::code_file_refusal(QStringLiteral(".."))},
        {"stray", "报表编码已经使用，请重新定义一个报表编码"},
        {"zcfzb", "报表编码重复,请重新输入。 "}};
    for (const auto& [code, message] : refusals) {
        // Clearing drops the messages of the round before, so each round must produce exactly its
        // one message while the table and the list stay at one report.
        answers.clear();
        name(answers, code);
        f.w.Button3->click();
        QCOMPARE(answers.messageTexts(), QStringList{message});
        QCOMPARE(f.stored(), QStringList{"zcfzb:资产负债表"});
        QCOMPARE(f.w.list()->recordCount(), 1);
    }
    // The refused a/b must not have produced a workbook in a subfolder.
    QVERIFY(!QFileInfo::exists(QDir(f.dir.path()).filePath("a/b.xlsx")));
}

// Button6 reopens the name dialog over the row located first; Button2 asks before deleting the
// located row.
void TestBaobiao::renameAndDelete() {
    Fixture f;
    dialogs::ScriptedResponder answers;
    name(answers, QStringLiteral("zcfzb"));
    f.w.Button3->click();
    name(answers, QStringLiteral("lrb"));
    f.w.Button3->click();
    QCOMPARE(f.stored(), QStringList({"lrb:表", "zcfzb:表"}));

    // The name alone, then the code with its workbook.
    f.w.list()->locate(QStringLiteral("bm"), QStringLiteral("zcfzb"));
    // Same code, new title: only the name changes.
    name(answers, QStringLiteral("zcfzb"), QStringLiteral("资产负债表"));
    f.w.Button6->click();
    f.w.list()->locate(QStringLiteral("bm"), QStringLiteral("zcfzb"));
    // New code: the row takes zcb, and the workbook file moves from zcfzb's path to zcb's.
    name(answers, QStringLiteral("zcb"), QStringLiteral("资产负债表"));
    f.w.Button6->click();
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(f.stored(), QStringList({"lrb:表", "zcb:资产负债表"}));
    QVERIFY(QFileInfo::exists(f.path("zcb")) && !QFileInfo::exists(f.path("zcfzb")));

    // Onto another report's code or workbook: refused, nothing moves.
    f.w.list()->locate(QStringLiteral("bm"), QStringLiteral("zcb"));
    // lrb already belongs to another row, so the rename is refused and both the row and zcb's
    // workbook stay.
    name(answers, QStringLiteral("lrb"));
    f.w.Button6->click();
    QCOMPARE(answers.messageTexts(), QStringList{"报表编码重复,请重新输入。 "});
    QCOMPARE(f.stored(), QStringList({"lrb:表", "zcb:资产负债表"}));
    QVERIFY(QFileInfo::exists(f.path("zcb")));

    // 删除 asks, takes the row and leaves the workbook.
    answers.clear();
    f.w.list()->locate(QStringLiteral("bm"), QStringLiteral("lrb"));
    // The first answer, No, keeps both rows; the second, Yes, removes lrb. Each click asks the
    // same question, hence two equal texts.
    answers.answer(dialogs::Button::No);
    f.w.Button2->click();
    QCOMPARE(f.stored().size(), 2);
    answers.answer(dialogs::Button::Yes);
    f.w.Button2->click();
    QCOMPARE(answers.messageTexts(), QStringList({"确实要删除吗?    ", "确实要删除吗?    "}));
    QCOMPARE(f.stored(), QStringList{"zcb:资产负债表"});
    // Delete removes only the row; lrb's workbook stays on disk.
    QVERIFY(QFileInfo::exists(f.path("lrb")));
}

// A report list left open from an earlier login writes nothing for an
// operator without the right to the report workbooks: no new report, no new
// code and no delete, and the workbooks stay as they are.
void TestBaobiao::theListWritesNothingWithoutTheReportRight() {
    Fixture f;
    dialogs::ScriptedResponder answers;
    name(answers, QStringLiteral("zcfzb"), QStringLiteral("资产负债表"));
    f.w.Button3->click();
    QCOMPARE(f.stored(), QStringList{"zcfzb:资产负债表"});
    // Clears bit 16 of the operator's rights, the seventeenth counting from one, while the window
    // is already open.
    sys().rights &= ~(1u << (17 - 1));
    answers.clear();
    name(answers, QStringLiteral("lrb"));
    f.w.Button3->click();
    f.w.list()->locate(QStringLiteral("bm"), QStringLiteral("zcfzb"));
    name(answers, QStringLiteral("zcb"));
    f.w.Button6->click();
    f.w.list()->locate(QStringLiteral("bm"), QStringLiteral("zcfzb"));
    answers.answer(dialogs::Button::Yes);
    f.w.Button2->click();
    const QString noRight = QStringLiteral("您没有使用授权！  ");
    // The delete shows its question before the refusal, so there the right is checked only after
    // Yes; the other two actions are refused without any question message.
    QCOMPARE(answers.messageTexts(), (QStringList{noRight, noRight, "确实要删除吗?    ", noRight}));
    QCOMPARE(f.stored(), QStringList{"zcfzb:资产负债表"});
    QCOMPARE(f.w.list()->recordCount(), 1);
    QVERIFY(QFileInfo::exists(f.path("zcfzb")));
    QVERIFY(!QFileInfo::exists(f.path("zcb")) && !QFileInfo::exists(f.path("lrb")));
}

void TestBaobiao::editAndRun() {
    Fixture f;
    // The period dialog later starts from these: year 2024, month 3.
    sys().set_name = QStringLiteral("甲公司");
    sys().cur_year = 2024;
    sys().cur_month = 3;
    dialogs::ScriptedResponder answers;
    name(answers, QStringLiteral("zcfzb"));
    f.w.Button3->click();

    QStringList opened;
    bool hasProgram = true;
    // The stub records each path and reports success through hasProgram, which is captured by
    // reference so the later false takes effect; the first click, with success, shows no message.
    reports_ui::setOpener([&](const QString& path) {
        opened << path;
        return hasProgram;
    });
    f.w.Button4->click();
    QCOMPARE(opened, QStringList{f.path("zcfzb")});
    QCOMPARE(answers.messageTexts(), QStringList());
    // When it cannot be opened, the message says what this computer lacks.
    hasProgram = false;
    // PATH is narrowed to an empty temporary folder, so the window finds only scripts installed
    // there. The three clicks below see no helper, then xdg-open only, then xdg-open and soffice,
    // each script exiting 1 at once, and each click produces its own message.
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    const auto install = [&](const char* program) {
        QFile script(QDir(bin.path()).filePath(QString::fromLatin1(program)));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 1\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    };
    const QString start = "报表 " + QDir::toNativeSeparators(f.path("zcfzb")) + " 无法打开：";
    f.w.Button4->click();
    install("xdg-open");
    f.w.Button4->click();
    install("soffice");
    f.w.Button4->click();
    // PATH is put back before the comparison, since a failing QCOMPARE returns from the test at
    // once.
    qputenv("PATH", path);
    QCOMPARE(
        answers.messageTexts(),
        QStringList({start + "本机既没有桌面的文件打开程序 xdg-open（软件包 xdg-utils），也没有电子表格程序 "
                             "LibreOffice Calc（软件包 libreoffice-calc）。请安装其中之一。",
                     start + "桌面没有能打开 .xlsx 文件的电子表格程序。请安装 LibreOffice Calc（软件包 "
                             "libreoffice-calc），或在桌面上为 .xlsx 文件指定打开程序。",
                     start + "桌面的打开程序没有打开它，电子表格程序 " +
                         QDir(bin.path()).filePath("soffice") + " 没能启动。"}));

    // The period dialog starts on the current period; a cancel runs nothing.
    workbook::Workbook book;
    // A formula sheet whose A1 asks for the period, so the run's sheet can be checked by its first
    // cell.
    book.addSheet(ledger::reports::kFormulaSheet).setText(0, 0, "ASC(\"期间\")");
    QVERIFY(book.save(f.path("zcfzb")));
    answers.clear();
    onNext(answers, [](QDialog* d) {
        auto* p = static_cast<Tbaobiao4*>(d);
        QCOMPARE(p->dxSpinEdit1->value(), 2024);
        QCOMPARE(p->ComboBox2->currentText(), QStringLiteral(" 3月"));
        // 19 items, the same count period_items() has in the report book test; the current item
        // carries the padding space of one-digit months.
        QCOMPARE(p->ComboBox2->count(), 19);
        // Cancel runs nothing, so no message appears.
        p->CancelClick();
    });
    f.w.Button1->click();
    QCOMPARE(answers.messageTexts(), QStringList());
    onNext(answers, [](QDialog* d) {
        auto* p = static_cast<Tbaobiao4*>(d);
        // 上半年 names the new sheet and, with the year, makes the text of its A1.
        p->ComboBox2->setCurrentText(QStringLiteral("上半年"));
        p->OkClick();
    });
    f.w.Button1->click();
    QCOMPARE(answers.messageTexts(), QStringList{"帐转表完成     "});
    const auto result = workbook::Workbook::load(f.path("zcfzb"));
    QVERIFY(result && result->sheet(QStringLiteral("上半年")));
    QCOMPARE(result->sheet(QStringLiteral("上半年"))->cell(0, 0).text, QStringLiteral("2024年上半年"));

    // A missing workbook is named.
    answers.clear();
    // Button4 on a removed workbook names its native path in the message.
    QFile::remove(f.path("zcfzb"));
    f.w.Button4->click();
    QCOMPARE(answers.messageTexts(), QStringList{QDir::toNativeSeparators(f.path("zcfzb")) + "报表不存在！"});
    // The stub captures locals of this function by reference, so it must not stay installed past
    // its end.
    reports_ui::setOpener(nullptr);
}

QTEST_MAIN(TestBaobiao)
#include "test_baobiao.moc"
