/*
 * Checks the two set files the build prepares, template and test, opened straight from the data
 * folder: each carries a backup marker, every set table, one ztxx row, the administrator with
 * every right, zero balance rows, and a chart that fits the ztxx code lengths and the
 * small-enterprise chart. The remaining tests use the set-file routines on temporary files: the
 * template restored into an empty database, a backup written and restored, restores that fail and
 * must leave the target unchanged, a written marker read back, a failed write that leaves no file,
 * and a database that merely has a kestrel_backup table.
 */
#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/schema/setfile.h"
#include "tests/core/schema/testdb.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace schema;

namespace {

// The set's file is named by its code alone inside the build's data folder.
QString setPath(const QString& set) {
    return QDir(QStringLiteral(KESTREL_DATA_DIR)).filePath(set);
}

// One row of iteminfo: zl and jhd as stored, level read from kmjc.
struct Account {
    int id = 0;
    int parent = 0;
    QString code;
    QString name;
    int zl = 0;
    int jhd = 0;
    int level = 0;
};

QList<Account> chartOf(const TestDb& db) {
    QList<Account> out;
    QSqlQuery q(db.db());
    q.exec(QStringLiteral("SELECT id, parent, itembm, itemmc, zl, jhd, kmjc FROM iteminfo ORDER BY itembm"));
    while (q.next())
        out << Account{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()};
    return out;
}

// The credit-balance level-1 accounts of the standard chart for small
// enterprises: the contra assets, every liability and equity account, and the
// income accounts. Every other level-1 account keeps a debit balance.
const QSet<QString>& creditAccounts() {
    static const QSet<QString> codes{"1407", "1602", "1622", "1702", "5001", "5051", "5111", "5301"};
    return codes;
}

} // namespace

class TestPreparedSets : public QObject {
    Q_OBJECT

    static void addSets() {
        QTest::addColumn<QString>("set");
        QTest::newRow("template") << "template";
        QTest::newRow("test") << "test";
    }

private slots:
    void carriesTheMarker_data() { addSets(); }
    void carriesTheMarker() {
        QFETCH(QString, set);
        QVERIFY(QFile::exists(setPath(set)));
        TestDb db(setPath(set));
        const auto marker = readBackupMarker(db.db());
        QVERIFY(marker);
        QCOMPARE(marker->format, QStringLiteral("kestrel-set-backup"));
        QCOMPARE(marker->formatVersion, 1);
        QCOMPARE(marker->programVersion, QStringLiteral(KESTREL_VERSION));
        QCOMPARE(marker->setCode, set);
        QVERIFY(marker->writtenAt.isValid());
    }

    void holdsEverySetTable_data() { addSets(); }
    void holdsEverySetTable() {
        QFETCH(QString, set);
        TestDb db(setPath(set));
        const QStringList tables = db.db().tables();
        for (const TableDef& t : setTables())
            QVERIFY2(tables.contains(t.name), qPrintable(t.name));
        // zwcl_ztmc is a table no set file may hold.
        QVERIFY(!tables.contains(QStringLiteral("zwcl_ztmc")));
    }

    void hasOneSettingsRow_data() { addSets(); }
    void hasOneSettingsRow() {
        QFETCH(QString, set);
        TestDb db(setPath(set));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ztxx")).toInt(), 1);
        // The six level lengths joined as text, 4, 3, 2, 2, 2, 2, which chartIsConsistent turns
        // into code lengths.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT kmcd1 || kmcd2 || kmcd3 || kmcd4 || kmcd5 || kmcd6 FROM ztxx"))
                .toString(),
            QStringLiteral("432222"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT bz1 + bz2 FROM ztxx")).toInt(), 0);
        // SQLite gives 1 when both comparisons hold, so the current year and month equal qykjnf
        // and qykjyf.
        QCOMPARE(db.scalar(QStringLiteral("SELECT qykjnf = kjnf AND qykjyf = kjyf FROM ztxx")).toInt(), 1);
        const int month = db.scalar(QStringLiteral("SELECT kjyf FROM ztxx")).toInt();
        QVERIFY(month >= 1 && month <= 12);
    }

    void hasTheAdministrator_data() { addSets(); }
    void hasTheAdministrator() {
        QFETCH(QString, set);
        TestDb db(setPath(set));
        QSqlQuery q(db.db());
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM czyxx ORDER BY id")));
        QVERIFY(q.next());
        // The first operator is id 1 with an empty mm, and the loop requires bz1 to bz30 all to be
        // 1.
        QCOMPARE(q.value("id").toInt(), 1);
        QCOMPARE(q.value("name").toString(), QString::fromUtf8("管理员"));
        QCOMPARE(q.value("mm").toString(), QString());
        for (int i = 1; i <= 30; ++i)
            QVERIFY2(q.value(QStringLiteral("bz%1").arg(i)).toInt() == 1, qPrintable(QString::number(i)));
        // Only one operator row.
        QVERIFY(!q.next());
    }

    // Level by the code's length under the ztxx lengths, parent by the code
    // without its last level, class and direction inherited down the tree.
    void chartIsConsistent_data() { addSets(); }
    void chartIsConsistent() {
        QFETCH(QString, set);
        TestDb db(setPath(set));
        QList<int> lengths;
        QSqlQuery q(db.db());
        QVERIFY(q.exec(QStringLiteral("SELECT kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6 FROM ztxx")) &&
                q.next());
        int sum = 0;
        for (int i = 0; i < 6; ++i)
            lengths << (sum += q.value(i).toInt());

        const QList<Account> chart = chartOf(db);
        QVERIFY(chart.size() > 60);
        // byCode finds an account by its code for the parent checks below.
        QHash<QString, Account> byCode;
        QSet<int> ids;
        for (const Account& a : chart) {
            // A duplicate code fails here; duplicate ids are caught by comparing the id set's size
            // with the chart's.
            QVERIFY2(!byCode.contains(a.code), qPrintable(a.code));
            byCode.insert(a.code, a);
            ids.insert(a.id);
        }
        QCOMPARE(ids.size(), chart.size());
        for (const Account& a : chart) {
            const QString what = a.code + u' ' + a.name;
            QVERIFY2(!a.name.isEmpty(), qPrintable(what));
            QVERIFY2(a.level >= 1 && a.level <= 2, qPrintable(what)); // levels 3..6 are chosen per set
            QVERIFY2(a.code.size() == lengths[a.level - 1], qPrintable(what));
            if (a.level == 1) {
                // Level-1 accounts have -1 as parent, and nothing further is checked for them.
                QVERIFY2(a.parent == -1, qPrintable(what));
                continue;
            }
            // The parent's code is the prefix of the previous level's length: 2221001 gives 2221.
            const QString parentCode = a.code.left(lengths[a.level - 2]);
            QVERIFY2(byCode.contains(parentCode), qPrintable(what));
            const Account& p = byCode[parentCode];
            QVERIFY2(a.parent == p.id, qPrintable(what));
            // Class and direction must equal the parent's, so they come down unchanged from the
            // level-1 account.
            QVERIFY2(a.zl == p.zl && a.jhd == p.jhd, qPrintable(what));
        }
    }

    void followsTheSmallEnterpriseChart_data() { addSets(); }
    void followsTheSmallEnterpriseChart() {
        QFETCH(QString, set);
        TestDb db(setPath(set));
        int levelOne = 0;
        for (const Account& a : chartOf(db)) {
            const QString what = a.code + u' ' + a.name;
            QVERIFY2(a.code.size() >= 4 && a.code[0] >= u'1' && a.code[0] <= u'5', qPrintable(what));
            // zl must be the code's first digit, so 1602 is class 1.
            QVERIFY2(a.zl == a.code[0].digitValue(), qPrintable(what));
            const QString top = a.code.left(4);
            // Class 2 and 3 accounts are credit by class alone; in other classes only the listed
            // level-1 codes and the accounts below them, by their first four characters, are
            // credit.
            const bool credit = a.zl == 2 || a.zl == 3 || creditAccounts().contains(top);
            QVERIFY2(a.jhd == (credit ? 0 : 1), qPrintable(what));
            levelOne += a.level == 1;
        }
        QCOMPARE(levelOne, 66);
    }

    void namesTheStandardAccounts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("cash") << "1001" << QString::fromUtf8("库存现金");
        QTest::newRow("bank") << "1002" << QString::fromUtf8("银行存款");
        QTest::newRow("receivables") << "1122" << QString::fromUtf8("应收账款");
        QTest::newRow("depreciation") << "1602" << QString::fromUtf8("累计折旧");
        QTest::newRow("taxes") << "2221" << QString::fromUtf8("应交税费");
        QTest::newRow("vat") << "2221001" << QString::fromUtf8("应交增值税");
        QTest::newRow("capital") << "3001" << QString::fromUtf8("实收资本");
        QTest::newRow("profit of the year") << "3103" << QString::fromUtf8("本年利润");
        QTest::newRow("production cost") << "4001" << QString::fromUtf8("生产成本");
        QTest::newRow("sales") << "5001" << QString::fromUtf8("主营业务收入");
        QTest::newRow("taxes and surcharges") << "5403" << QString::fromUtf8("税金及附加");
        QTest::newRow("income tax") << "5801" << QString::fromUtf8("所得税费用");
    }
    void namesTheStandardAccounts() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        // The names are checked on the template only.
        TestDb db(setPath(QStringLiteral("template")));
        QSqlQuery q(db.db());
        q.prepare(QStringLiteral("SELECT itemmc FROM iteminfo WHERE itembm = ?"));
        q.addBindValue(code);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), name);
    }

    void hasOneZeroBalanceRowPerAccount_data() { addSets(); }
    void hasOneZeroBalanceRowPerAccount() {
        QFETCH(QString, set);
        TestDb db(setPath(set));
        const int accounts = db.scalar(QStringLiteral("SELECT count(*) FROM iteminfo")).toInt();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM accountcount")).toInt(), accounts);
        // Every balance row joins an account and carries the year of ztxx.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM accountcount a JOIN iteminfo i ON i.itembm = "
                                          "a.itembm WHERE a.kjnf = (SELECT kjnf FROM ztxx)"))
                     .toInt(),
                 accounts);
        // Every Money column of accountcount, as the schema defines it, goes into one sum of
        // absolute values, which is zero only when each amount is zero or null.
        QStringList amounts;
        for (const ColumnDef& c : findTable(u"accountcount")->columns)
            if (c.kind == Kind::Money)
                amounts << QStringLiteral("abs(%1)").arg(c.name);
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(%1) FROM accountcount").arg(amounts.join(u'+')))
                     .toLongLong(),
                 0);
    }

    void sampleSetHoldsTheTemplate() {
        TestDb templ(setPath(QStringLiteral("template")));
        TestDb sample(setPath(QStringLiteral("test")));
        QSet<QString> sampleCodes;
        for (const Account& a : chartOf(sample))
            sampleCodes.insert(a.code);
        for (const Account& a : chartOf(templ))
            QVERIFY2(sampleCodes.contains(a.code), qPrintable(a.code));
        // The sample set must also hold at least one bmbm row.
        QVERIFY(sample.scalar(QStringLiteral("SELECT count(*) FROM bmbm")).toInt() > 0);
    }

    // A new set is the template restored into an empty database.
    void restoringTheTemplateMakesASet() {
        QTemporaryDir dir;
        TestDb target(dir.filePath(QStringLiteral("NEW.db")));
        QString error;
        QVERIFY2(restoreBackupFile(setPath(QStringLiteral("template")), target.db(), SqliteDialect(), &error),
                 qPrintable(error));
        TestDb templ(setPath(QStringLiteral("template")));
        for (const char* table : {"iteminfo", "accountcount", "czyxx", "ztxx"}) {
            const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table));
            QCOMPARE(target.scalar(count).toInt(), templ.scalar(count).toInt());
        }
        // The marker table is left out of the restored set.
        QVERIFY(!target.db().tables().contains(QStringLiteral("kestrel_backup")));
        // New accounts continue after the copied ids.
        QCOMPARE(target.exec(QStringLiteral("INSERT INTO iteminfo (itembm) VALUES ('9999')")), QString());
        QCOMPARE(target.scalar(QStringLiteral("SELECT id FROM iteminfo WHERE itembm = '9999'")).toInt(),
                 templ.scalar(QStringLiteral("SELECT max(id) FROM iteminfo")).toInt() + 1);
    }

    void backupAndRestoreRoundTrip() {
        QTemporaryDir dir;
        QString error;
        TestDb set(dir.filePath(QStringLiteral("ABC.db")));
        QVERIFY2(restoreBackupFile(setPath(QStringLiteral("template")), set.db(), SqliteDialect(), &error),
                 qPrintable(error));
        // The largest amount there is; a voucher as the save writes it.
        const qint64 cents = 999'999'999'999;
        // Two lines of one voucher, debit 1001 and credit 3001; the summary holds single quotes,
        // which must come back unchanged.
        QCOMPARE(
            set.exec(QStringLiteral("INSERT INTO account (kjnf, kjyf, pzbh, pzfl, itembm, jfje, dfje, pzzy, "
                                    "total, linecount) VALUES (2026, 1, 1, 1, '1001', ?, 0, ?, ?, 2), "
                                    "(2026, 1, 1, 2, '3001', 0, ?, ?, ?, 2)"),
                     {cents, QString::fromUtf8("收到'投资款'"), cents, cents,
                      QString::fromUtf8("收到'投资款'"), cents}),
            QString());
        const QString backup = dir.filePath(QStringLiteral("ABC-2026-1-5.bak"));
        QVERIFY2(writeBackupFile(set.db(), backup, QStringLiteral("ABC"), QStringLiteral("1.0"),
                                 QDateTime::currentDateTimeUtc(), &error),
                 qPrintable(error));
        {
            TestDb file(backup);
            QCOMPARE(readBackupMarker(file.db())->setCode, QStringLiteral("ABC"));
        }
        // Restoring replaces what the target held.
        QCOMPARE(set.exec(QStringLiteral("DELETE FROM iteminfo")), QString());
        QCOMPARE(set.exec(QStringLiteral("UPDATE account SET jfje = 0")), QString());
        QVERIFY2(restoreBackupFile(backup, set.db(), SqliteDialect(), &error), qPrintable(error));
        QCOMPARE(set.scalar(QStringLiteral("SELECT jfje FROM account WHERE pzfl = 1")).toLongLong(), cents);
        QCOMPARE(set.scalar(QStringLiteral("SELECT dfje FROM account WHERE pzfl = 2")).toLongLong(), cents);
        QCOMPARE(set.scalar(QStringLiteral("SELECT pzzy FROM account WHERE pzfl = 1")).toString(),
                 QString::fromUtf8("收到'投资款'"));
        // Exactly the two voucher rows, so the restore replaced rather than added.
        QCOMPARE(set.scalar(QStringLiteral("SELECT count(*) FROM account")).toInt(), 2);
        QVERIFY(set.scalar(QStringLiteral("SELECT count(*) FROM iteminfo")).toInt() > 60);
    }

    // What is refused, and a copy that fails half-way, leave the target as it was.
    void failedRestoreLeavesTheTarget_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a container") << "garbage"
                                         << "不是帐套备份文件";
        QTest::newRow("newer format") << "newer"
                                      << "格式版本 2 ";
        QTest::newRow("duplicate balance rows") << "duplicates"
                                                << "UNIQUE";
        QTest::newRow("missing file") << "missing"
                                      << "找不到备份文件";
    }
    void failedRestoreLeavesTheTarget() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.bak"));
        QString error;
        // garbage is a file of plain text; missing writes no file at all.
        if (kind == u"garbage") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database at all");
        } else if (kind != u"missing") {
            // For newer, a trivial seed whose marker is then raised to version 2; for duplicates,
            // the unique index on accountcount is dropped so two equal balance rows get in, and
            // restoring them breaks on UNIQUE part way through the copy.
            const QString seed =
                kind == u"newer"
                    ? QStringLiteral("SELECT 1")
                    : QStringLiteral("INSERT INTO ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, "
                                     "kmcd4, kmcd5, kmcd6) "
                                     "VALUES (2026, 1, 2026, 1, 4, 3, 2, 2, 2, 2);"
                                     "INSERT INTO czyxx (id, name) VALUES (1, '管理员');"
                                     "DROP INDEX accountcount_year_item;"
                                     "INSERT INTO accountcount (itembm, kjnf) VALUES ('1', 1), ('1', 1)");
            QVERIFY2(writeSetFile(path, QStringLiteral("X"), QStringLiteral("1"), {seed},
                                  QDateTime::currentDateTimeUtc(), &error),
                     qPrintable(error));
            if (kind == u"newer") {
                TestDb file(path);
                QCOMPARE(file.exec(QStringLiteral("UPDATE kestrel_backup SET format_version = 2")),
                         QString());
            }
        }
        TestDb target(dir.filePath(QStringLiteral("T.db")));
        // The target first receives the template, so it has balance rows for the failed restore to
        // keep.
        QVERIFY(restoreBackupFile(setPath(QStringLiteral("template")), target.db(), SqliteDialect(), &error));
        const int before = target.scalar(QStringLiteral("SELECT count(*) FROM accountcount")).toInt();
        error.clear();
        // The restore must fail and its error must contain the row's reason.
        QVERIFY(!restoreBackupFile(path, target.db(), SqliteDialect(), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // As many balance rows as before, so a copy that fails part way is undone.
        QCOMPARE(target.scalar(QStringLiteral("SELECT count(*) FROM accountcount")).toInt(), before);
        QVERIFY(before > 0);
    }

    void writtenMarkerReadsBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("set"));
        // A fixed UTC time, so the marker's written time can be compared exactly.
        const QDateTime when(QDate(2011, 3, 1), QTime(8, 30, 5), Qt::UTC);
        QString error;
        QVERIFY2(writeSetFile(path, QStringLiteral("ABC"), QStringLiteral("9.8.7"),
                              {QStringLiteral("INSERT INTO xmbm (xmbm, xmmc) VALUES ('01', 'x;y');")}, when,
                              &error),
                 qPrintable(error));
        TestDb db(path);
        const auto marker = readBackupMarker(db.db());
        QVERIFY(marker);
        QCOMPARE(marker->setCode, QStringLiteral("ABC"));
        QCOMPARE(marker->programVersion, QStringLiteral("9.8.7"));
        QCOMPARE(marker->writtenAt, when);
        QCOMPARE(db.scalar(QStringLiteral("SELECT xmmc FROM xmbm")).toString(), QStringLiteral("x;y"));
    }

    // A seed that fails must fail the build, not leave a half-filled set.
    void failedWriteLeavesNoFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("set"));
        // A stale file at the path is written first: the failed write removes it too, leaving no
        // file at all.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        QString error;
        QVERIFY(!writeSetFile(
            path, QStringLiteral("X"), QStringLiteral("1"),
            {QStringLiteral("INSERT INTO xmbm (xmbm) VALUES ('1');\nINSERT INTO nosuch VALUES (1);")},
            QDateTime::currentDateTimeUtc(), &error));
        // The error names the missing table.
        QVERIFY2(error.contains(QLatin1String("nosuch")), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }

    void anotherFileIsNotAContainer() {
        QTemporaryDir dir;
        TestDb db(dir.filePath(QStringLiteral("plain.db")));
        QCOMPARE(db.exec(QStringLiteral("CREATE TABLE kestrel_backup (format TEXT, format_version INTEGER, "
                                        "program_version TEXT, set_code TEXT, written_at TEXT)")),
                 QString());
        // An empty kestrel_backup table gives no marker, nor does a row with another format.
        QVERIFY(!readBackupMarker(db.db()));
        QCOMPARE(db.exec(QStringLiteral("INSERT INTO kestrel_backup VALUES ('other', 1, '', 'x', '')")),
                 QString());
        QVERIFY(!readBackupMarker(db.db()));
    }
};

QTEST_GUILESS_MAIN(TestPreparedSets)
#include "test_prepared_sets.moc"
