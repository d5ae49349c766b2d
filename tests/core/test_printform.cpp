/*
 * Tests the print-template window Tprintform, which keeps templates for one form key as rows of
 * the report table, holding id, reportname and the template bytes. A test sets
 * sys().print_form_key and the print_param_* slots, calls FormShow, drives the button handlers
 * (design, import, export, delete, print), and calls FormClose, after which the stored rows are
 * read back with stored() or firstBody(). Every designer exec, message box and file dialog is
 * answered in queue order by a ScriptedResponder, which also records what was asked. The other
 * tests prepare templates through the report engine and compare the texts on each page.
 */
#include "core/formfactory.h"
#include "core/printform.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "core/windows.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/displayformat.h"
#include "platform/report/designer.h"
#include "platform/report/templateformat.h"
#include "tests/core/fixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Rows of the report table for one form key, as "id:name".
QStringList stored(SetFixture& f, const QString& form) {
    // Ids are listed in order so the tests can see how rows are renumbered after a delete or an
    // import.
    db::Query q(&f.conn());
    q.setSql("select id, reportname from report where form=:form order by id");
    q.setParam("form", form);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << QString::number(q.asInt("id")) + ":" + q.asString("reportname");
    return out;
}

// The template stored first for a form key, as the engine reads it.
report::Template firstBody(SetFixture& f, const QString& form) {
    // Returns an empty Template when no row exists or its bytes fail to load, so a band count of 0
    // covers both cases.
    db::Query q(&f.conn());
    q.setSql("select report from report where form=:form order by id");
    q.setParam("form", form);
    q.open();
    report::Report r;
    QString error;
    if (q.isEmpty() || !r.load(q.asBytes("report"), &error))
        return {};
    return r.templ();
}

// Builds a template with one master-data band holding a single item of the given text, such as
// "[name]" to print that field of each row.
report::Template oneField(const QString& text) {
    report::Template t;
    report::Band b;
    b.type = report::BandType::MasterData;
    report::Item i;
    i.rect = QRect(0, 0, 1000, 60);
    i.text = text;
    b.items << i;
    t.bands << b;
    return t;
}

// A design visit that saves nothing; gives the variables the designer saw.
report::Variables designVisit(Tprintform& form, dialogs::ScriptedResponder& answers) {
    // The exec answer captures the engine variables while the designer is open and then cancels
    // it. The queued No declines saving, so a design visit stores nothing.
    report::Variables seen;
    answers.answerExec([&](QDialog*) {
        seen = form.engine().variables();
        return int(QDialog::Rejected);
    });
    answers.answer(dialogs::Button::No);
    form.DesignBtnClick();
    return seen;
}

} // namespace

class TestPrintform : public QObject {
    Q_OBJECT
private slots:
    void init() {
        resetSys();
        sys().set_name = QStringLiteral("实验帐套");
    }

    // print_param_count decides how many of the five name and value slots become variables, plus
    // the set name. A count of 3 gives 4 variables, 2 gives 3, and 0 gives only 帐套名称, taken from
    // sys().set_name. Filled slots beyond the count are ignored, as 科目 shows.
    void variablesFollowTheRequestCount() {
        SetFixture f(reportDdl());
        Tprintform form;
        dialogs::ScriptedResponder answers;
        auto& s = sys();
        s.print_form_key = "mxz";
        s.print_param_count = 3;
        s.print_param_name = {"会计年度", "期间", "科目", "", ""};
        s.print_param_value = {"2011", "1-3", "1001 库存现金", "", ""};
        form.FormShow();
        report::Variables seen;
        seen = designVisit(form, answers);
        QCOMPARE(seen.size(), 4);
        QVERIFY(form.FormClose());

        s.print_param_count = 2;
        form.FormShow();
        seen = designVisit(form, answers);
        QStringList names;
        for (const auto& [n, v] : seen)
            names << n;
        QCOMPARE(names.size(), 3);
        QVERIFY(names.contains("帐套名称") && names.contains("会计年度") && names.contains("期间"));
        QVERIFY(!names.contains("科目"));
        form.FormClose();

        s.print_param_count = 0;
        form.FormShow();
        seen = designVisit(form, answers);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().first, QString("帐套名称"));
        QCOMPARE(seen.first().second, QString("实验帐套"));
        form.FormClose();
    }

    // With no template stored yet, the designer is accepted and the save question defaults to No.
    // Answering No stores nothing.
    void designOnEmptyListStoresOnlyOnYes() {
        SetFixture f(reportDdl());
        Tprintform form;
        dialogs::ScriptedResponder answers;
        sys().print_form_key = "pzcx";
        form.FormShow();
        answers.answerExec([](QDialog* d) {
            d->accept();
            return -1;
        });
        answers.answer(dialogs::Button::No);
        form.DesignBtnClick();
        QCOMPARE(answers.messages().last().text, QString("再次确认，是否保存修改?"));
        QCOMPARE(answers.messages().last().defaultButton, dialogs::Button::No);
        QVERIFY(form.FormClose());
        QCOMPARE(stored(f, "pzcx"), QStringList());

        // Answering Yes stores the design as id 1 under the built-in name.
        form.FormShow();
        answers.answerExec([](QDialog* d) {
            d->accept();
            return -1;
        });
        answers.answer(dialogs::Button::Yes);
        form.DesignBtnClick();
        QVERIFY(form.FormClose());
        QCOMPARE(stored(f, "pzcx"), QStringList({"1:系统提供模板"}));

        // A stored template asks the other question, default Yes.
        form.FormShow();
        answers.answerExec([](QDialog* d) {
            d->accept();
            return -1;
        });
        answers.answer(dialogs::Button::Yes);
        form.DesignBtnClick();
        // The question text differs from the first one only by trailing spaces, and is compared
        // verbatim.
        QCOMPARE(answers.messages().last().text, QString("再次确认，是否保存修改?    "));
        QCOMPARE(answers.messages().last().defaultButton, dialogs::Button::Yes);
        form.FormClose();
        QCOMPARE(answers.unexpected(), 0);
    }

    // A designer closed by Escape whose changes the operator keeps hands
    // them on; both questions answered Yes store them, not the old body.
    void whatTheDesignerHoldsIsStored_data() {
        QTest::addColumn<bool>("firstTemplate");
        QTest::addColumn<QString>("question");
        QTest::newRow("first template") << true << "再次确认，是否保存修改?";
        QTest::newRow("stored template") << false << "再次确认，是否保存修改?    ";
    }
    // With firstTemplate false, one template is imported first through Button3Click and the file
    // answer, so the design starts from one stored band.
    void whatTheDesignerHoldsIsStored() {
        QFETCH(bool, firstTemplate);
        QFETCH(QString, question);
        SetFixture f(reportDdl());
        Tprintform form;
        dialogs::ScriptedResponder answers;
        sys().print_form_key = "pzcx";
        QTemporaryDir files;
        if (!firstTemplate) {
            report::Report one;
            one.setTemplate(oneField("[name]"));
            QString error;
            QVERIFY(one.saveFile(files.filePath("one.rep"), &error));
            form.FormShow();
            answers.answerFile(files.filePath("one.rep"));
            form.Button3Click();
            QVERIFY(form.FormClose());
            QCOMPARE(firstBody(f, "pzcx").bands.size(), 1);
            // Clearing the responder drops the import round's records, so the message check below
            // sees only the design round.
            answers.clear();
        }
        form.FormShow();
        if (firstTemplate)
            QVERIFY(form.templates()->isEmpty());
        const int bandsBefore = firstTemplate ? 0 : 1;
        // Adds a band and closes the designer with Escape, returning its result as the exec value.
        // The two queued Yes answers then keep the changes and store them.
        answers.answerExec([](QDialog* dialog) {
            auto* d = qobject_cast<report::Designer*>(dialog);
            d->show();
            d->addBand(report::BandType::Summary);
            QTest::keyClick(d, Qt::Key_Escape);
            d->hide();
            return d->result();
        });
        answers.answer(dialogs::Button::Yes); // keep the designer's changes
        answers.answer(dialogs::Button::Yes); // and store them
        form.DesignBtnClick();
        QCOMPARE(answers.messageTexts(), (QStringList{"报表已修改，是否保存修改？", question}));
        QVERIFY(form.FormClose());
        const report::Template t = firstBody(f, "pzcx");
        QCOMPARE(t.bands.size(), bandsBefore + 1);
        QCOMPARE(t.bands.last().type, report::BandType::Summary);
        QCOMPARE(answers.unexpected(), 0);
    }

    // An import is named after the file name up to its first dot, so "a.b.c.rep" becomes "a",
    // while "nodot" and "plain.rep" become "nodot" and "plain". Ids are given in import order
    // starting at 1.
    void importNamesAndRenumbering() {
        SetFixture f(reportDdl());
        QTemporaryDir files;
        report::Report r;
        r.setTemplate(oneField("[name]"));
        QString error;
        QVERIFY(r.saveFile(files.filePath("a.b.c.rep"), &error));
        QVERIFY(r.saveFile(files.filePath("plain"), &error)); // saved as plain.rep
        QFile::copy(files.filePath("plain.rep"), files.filePath("nodot"));

        Tprintform form;
        dialogs::ScriptedResponder answers;
        sys().print_form_key = "sjlog";
        form.FormShow();
        answers.answerFile(files.filePath("a.b.c.rep"));
        form.Button3Click();
        answers.answerFile(files.filePath("nodot"));
        form.Button3Click();
        answers.answerFile(files.filePath("plain.rep"));
        form.Button3Click();
        QVERIFY(form.FormClose());
        QCOMPARE(stored(f, "sjlog"), QStringList({"1:a", "2:nodot", "3:plain"}));
        QCOMPARE(answers.files().first().filter, QString("Report Files|*.rep|All Files|*.*"));

        // Delete the second of three: the others become 1 and 2.
        form.FormShow();
        // Selects the second of the three rows and confirms the delete with Yes. The rows left are
        // numbered 1 and 2 again.
        form.templates()->setRecNo(2);
        answers.answer(dialogs::Button::Yes);
        form.BitBtn2Click();
        QCOMPARE(answers.messages().last().text, QString("确定要删除所选择的报表吗?    "));
        QVERIFY(form.FormClose());
        QCOMPARE(stored(f, "sjlog"), QStringList({"1:a", "2:plain"}));

        // One more into a list of two gets id 3.
        form.FormShow();
        // The new row gets id 3, one past the two rows that remain.
        answers.answerFile(files.filePath("nodot"));
        form.Button3Click();
        QVERIFY(form.FormClose());
        QCOMPARE(stored(f, "sjlog"), QStringList({"1:a", "2:plain", "3:nodot"}));

        // Export writes the same body back out.
        form.FormShow();
        // All three files hold the same saved template, so byte equality with a.b.c.rep shows the
        // export writes the stored body unchanged. The export filter differs from the import
        // filter by the space before the bar.
        answers.answerFile(files.filePath("out.rep"));
        form.Button4Click();
        QCOMPARE(answers.messages().last().text, QString("导出完毕!"));
        QCOMPARE(answers.files().last().filter, QString("Report Files |*.rep"));
        form.FormClose();
        QFile a(files.filePath("out.rep")), b(files.filePath("a.b.c.rep"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }

    // The import and export dialogs start in the folder temp beside the
    // program, made when it is not there yet.
    void importAndExportStartInTheTempFolder() {
        // exe_dir points at a fresh temporary folder, so the temp folder beside it does not exist
        // until the import creates it.
        SetFixture f(reportDdl());
        QTemporaryDir program;
        sys().exe_dir = program.path();
        const QString temp = program.filePath("temp");
        report::Report r;
        r.setTemplate(oneField("[name]"));
        QString error;
        QVERIFY(r.saveFile(program.filePath("one.rep"), &error));

        Tprintform form;
        dialogs::ScriptedResponder answers;
        sys().print_form_key = "sjlog";
        form.FormShow();
        answers.answerFile(program.filePath("one.rep"));
        form.Button3Click();
        QCOMPARE(answers.files().last().directory, temp);
        QVERIFY(QFileInfo(temp).isDir());
        // After the folder is removed, a cancelled export still recreates it, and its file dialog
        // starts in a subfolder named after the one imported template.
        QVERIFY(QDir(temp).removeRecursively());
        answers.answerFile(QString()); // cancelled
        form.Button4Click();
        QCOMPARE(answers.files().last().directory, temp + "/one");
        QVERIFY(QFileInfo(temp).isDir());
        QVERIFY(form.FormClose());
        QCOMPARE(stored(f, "sjlog"), QStringList({"1:one"}));
    }

    // A damaged template file is refused in Chinese and adds nothing.
    void aDamagedTemplateFileIsRefusedInChinese_data() {
        // Each row damages a valid saved template in a different way, from empty bytes to edits of
        // a key, a number or a field bracket in the saved text.
        QTest::addColumn<QByteArray>("content");
        const QByteArray good = report::saveTemplate(oneField("[name]"));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not text") << QByteArray("\x00\x01\x02garbage", 10);
        QTest::newRow("not a template") << QByteArray("hello world\n");
        QTest::newRow("cut short") << good.left(good.size() - 8);
        QTest::newRow("unknown key") << QByteArray(good).replace(" stretch=0 current-row",
                                                                 " stretch=0 shell=1 current-row");
        QTest::newRow("bad number") << QByteArray(good).replace("size=100", "size=1x");
        QTest::newRow("unclosed field") << QByteArray(good).replace("[name]", "[name");
    }
    // The refusal must be the single message shown. Its first line is fixed, and the rest of the
    // text is the reason.
    void aDamagedTemplateFileIsRefusedInChinese() {
        QFETCH(QByteArray, content);
        SetFixture f(reportDdl());
        QTemporaryDir files;
        const QString path = files.filePath("bad.rep");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        Tprintform form;
        dialogs::ScriptedResponder answers;
        sys().print_form_key = "sjlog";
        form.FormShow();
        answers.answerFile(path);
        form.Button3Click();
        QCOMPARE(answers.messages().size(), 1);
        const QString text = answers.messages().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("这不是完好的报表模板文件，未能导入。\n")), qPrintable(text));
        // The reason is said in Chinese too: no English phrase in it.
        static const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}\\s+[A-Za-z]{2,}"));
        // section(u'\n', 1) keeps everything after the first newline. Two consecutive Latin words
        // anywhere in it count as English and fail the test.
        const QString reason = text.section(u'\n', 1);
        QVERIFY2(!english.match(reason).hasMatch(), qPrintable(text));
        QVERIFY2(!reason.isEmpty(), qPrintable(text));
        QVERIFY(form.FormClose());
        QCOMPARE(stored(f, "sjlog"), QStringList());
    }

    void closeRestoresTheCallersRowAndValuesPrintVerbatim() {
        SetFixture f(reportDdl());
        // The caller's query is left on row 2 before the form binds it, so the check after
        // FormClose proves the row is restored.
        f.conn().exec(testengine::ddl("create table t (id int, name varchar(40))"));
        f.conn().exec("insert into t values (1, 'a'), (2, 'it''s [x] \"q\"'), (3, 'c')");
        db::Query data(&f.conn());
        data.setSql("select * from t order by id");
        data.open();
        data.setRecNo(2);

        // With no row stored for "tkey", FormShow lists this default as the single template under
        // the built-in name, and FormClose stores it as id 1.
        registerDefaultTemplate("tkey", [] { return oneField("[帐套名称]|[name]|[期间]"); });
        Tprintform form;
        dialogs::ScriptedResponder answers;
        sys().print_form_key = "tkey";
        sys().print_param_count = 1;
        sys().print_param_name[0] = "期间";
        // Values hold quotes, brackets and an ampersand. They must print unchanged on every row,
        // so the values are not parsed again as template text.
        sys().print_param_value[0] = "'1' [2]";
        sys().set_name = "O'Neil [&] Co";
        form.RMDBDataSet1.setQuery(&data);
        form.FormShow();
        QCOMPARE(form.templates()->recordCount(), 1);
        QCOMPARE(form.templates()->asString("reportname"), QString("系统提供模板"));
        QString error;
        QVERIFY(form.engine().load(form.templates()->asBytes("report"), &error));
        form.engine().clearVariables();
        form.engine().setVariable("帐套名称", sys().set_name);
        form.engine().setVariable("期间", sys().print_param_value[0]);
        form.engine().setDataSource(&form.RMDBDataSet1);
        auto prepared = form.engine().prepare(&error);
        QVERIFY2(prepared, qPrintable(error));
        QCOMPARE(prepared->texts(0),
                 QStringList({"O'Neil [&] Co|a|'1' [2]", "O'Neil [&] Co|it's [x] \"q\"|'1' [2]",
                              "O'Neil [&] Co|c|'1' [2]"}));
        QVERIFY(form.FormClose());
        // Preparing walks the bound query. After FormClose, its position is back at row 2 and its
        // controls are enabled again.
        QCOMPARE(data.recNo(), 2);
        QVERIFY(!data.controlsDisabled());
        QCOMPARE(stored(f, "tkey"), QStringList({"1:系统提供模板"}));
    }

    void listTemplateRepeatsItsHeaderAndNumbersPages() {
        // 120 rows force more than one page. Each amount is i times 101 cents, so row 0 has 0 and
        // row 1 has 1.01.
        report::MemoryDataSource rows({"czy", "je"});
        for (int i = 0; i < 120; ++i)
            rows.addRow({QString("op%1").arg(i), QVariant::fromValue(Money::fromCents(i * 101))});
        const report::Template t =
            listTemplate("上机日志", {{"操作员", "czy", 400, {}, report::HAlign::Left},
                                      {"金额", "je", 400, kMoneyDisplayFormat, report::HAlign::Right}});
        QString error;
        auto prepared = report::prepareReport(t, &rows, {{"帐套名称", "实验帐套"}}, &error);
        QVERIFY2(prepared, qPrintable(error));
        const int pages = int(prepared->pages.size());
        QVERIFY(pages > 1);
        // Every page repeats the column captions and the set line, and numbers itself as page p+1
        // of the total.
        for (int p = 0; p < pages; ++p) {
            const QStringList texts = prepared->texts(p);
            QVERIFY(texts.contains("操作员") && texts.contains("金额"));
            QVERIFY(texts.contains(QString("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages)));
            QVERIFY(texts.contains("帐套：实验帐套"));
        }
        const QStringList first = prepared->texts(0);
        // Rows print field by field: the zero amount of the first row blank.
        const qsizetype at = first.indexOf("op0");
        QVERIFY(at >= 0);
        QCOMPARE(first.mid(at, 4), QStringList({"op0", "", "op1", "1.01"}));
    }

    void usageLogPrintsThroughItsBuiltInTemplate() {
        // register_windows makes the built-in sjlog template available, and FormShow lists it
        // under the built-in name.
        SetFixture f(QStringList() << reportDdl() << coreTablesDdl());
        register_windows();
        f.conn().exec(
            "insert into sjlog (id, czy, title, rq) values (1, '管理员', '完成备份', '2012-11-09 17:30:00')");
        db::Query log(&f.conn());
        log.setSql("select * from sjlog order by id desc");
        log.open();
        Tprintform form;
        sys().print_form_key = "sjlog";
        form.RMDBDataSet1.setQuery(&log);
        form.FormShow();
        QCOMPARE(form.templates()->asString("reportname"), QString("系统提供模板"));
        QString error;
        QVERIFY(form.engine().load(form.templates()->asBytes("report"), &error));
        form.engine().setDataSource(&form.RMDBDataSet1);
        auto prepared = form.engine().prepare(&error);
        QVERIFY2(prepared, qPrintable(error));
        const QStringList texts = prepared->texts(0);
        QVERIFY(texts.contains("上机日志"));
        // The four texts from two before the title are id, operator, title and time. The time
        // prints without seconds.
        QCOMPARE(texts.mid(texts.indexOf("完成备份") - 2, 4),
                 QStringList({"1", "管理员", "完成备份", "2012-11-09 17:30"}));
        form.FormClose();
    }

    // With no template for this key, print, preview, delete and export each return without any
    // exec, message or file dialog.
    void printAndPreviewDoNothingOnAnEmptyList() {
        SetFixture f(reportDdl());
        Tprintform form;
        dialogs::ScriptedResponder answers;
        sys().print_form_key = "none";
        form.FormShow();
        form.BitBtn3Click();
        form.BitBtn4Click();
        form.BitBtn2Click();
        form.Button4Click();
        QCOMPARE(answers.execCount(), 0);
        QCOMPARE(answers.messages().size(), 0);
        QCOMPARE(answers.files().size(), 0);
        form.FormClose();
    }
};

QTEST_MAIN(TestPrintform)
#include "test_printform.moc"
