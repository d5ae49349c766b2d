/*
 * Builds one SQLite file from the generated schema and checks it against fixed expectations. The
 * schema is setTables plus masterTables, turned into SQL by createTablesSql with SqliteDialect.
 * The checks cover column lists and their order, zero defaults, integer money, text widths,
 * byte-order codes, ids that are never reused, the value-kind registry, identifier quoting and
 * script splitting. Each data-driven check pairs an _xxx_data slot that adds rows with a
 * same-named slot that reads them through QFETCH. Slots that write to the shared database delete
 * their rows at the end, so later slots start from empty tables.
 */
#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "tests/core/schema/testdb.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace schema;

namespace {

// "jf1..12" stands for jf1, jf2, ..., jf12.
QStringList expand(const QString& pattern) {
    // Each space-separated item is either copied as is or, when it holds "..", expanded over the
    // number range. For example "kmcd1..6" has dots at 5, so the prefix is "kmcd" and it yields
    // kmcd1 through kmcd6.
    QStringList out;
    for (const QString& item : pattern.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype dots = item.indexOf(QLatin1String(".."));
        // An item without ".." is an ordinary column name and passes through unchanged.
        if (dots < 0) {
            out << item;
            continue;
        }
        // Walk back from the dots over the digits, so digits ends up as the start of the lower
        // bound and everything before it is the name prefix.
        qsizetype digits = dots;
        while (digits > 0 && item[digits - 1].isDigit())
            --digits;
        // With no digits before "..", mid returns an empty string and toInt gives 0, so the range
        // starts at 0.
        const int from = item.mid(digits, dots - digits).toInt();
        const int to = item.mid(dots + 2).toInt();
        // If the upper bound is below the lower bound, the item adds nothing to the list.
        for (int i = from; i <= to; ++i)
            out << item.left(digits) + QString::number(i);
    }
    return out;
}

} // namespace

// Qt Test runs these private slots in declaration order, and they all share the single database
// opened in initTestCase.
class TestSchema : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The connection to set.db used by most slots. It is created only after createAll has built
    // the file.
    std::unique_ptr<TestDb> m_db;

    // A fresh database file with the whole generated schema in it.
    QString createAll(const QString& file) {
        // TestDb::exec returns an error text, which is empty on success; the callers here compare
        // it with QString().
        TestDb db(m_dir.filePath(file));
        QList<TableDef> tables = setTables();
        tables << masterTables();
        // The loop stops at the first failing statement and returns its error followed by the SQL
        // that caused it, so the test failure shows which DDL broke.
        for (const QString& sql : createTablesSql(tables, SqliteDialect())) {
            const QString error = db.exec(sql);
            if (!error.isEmpty())
                return error + QLatin1String(" in ") + sql;
        }
        return {};
    }

private slots:
    void initTestCase() {
        // Without a usable temporary directory, none of the database files can be created.
        QVERIFY(m_dir.isValid());
        // An empty result means every CREATE statement ran. Otherwise the whole run aborts here,
        // before any slot uses m_db.
        QCOMPARE(createAll(QStringLiteral("set.db")), QString());
        m_db = std::make_unique<TestDb>(m_dir.filePath(QStringLiteral("set.db")));
    }
    // Drops the shared connection at the end of the run.
    void cleanupTestCase() { m_db.reset(); }

    // The tables of a set and of the register, each with all its columns in order.
    void everyTableExists_data() {
        // The columns are compared in order, so inserting a column into the middle of a TableDef
        // changes the expected list below.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("zwcl_ztmc") << "zwcl_ztmc"
                                   << "id code ztmc";
        QTest::newRow("ztxx") << "ztxx"
                              << "qykjnf qykjyf kjnf kjyf kmcd1..6 bz1..2";
        QTest::newRow("iteminfo")
            << "iteminfo"
            << "id parent itembm itemmc zl jhd kmjc bmhs xmhs wbhs wbmc xjyh xjll gdzc ljzj "
               "grwl dwwl";
        QTest::newRow("account")
            << "account"
            << "kjnf kjyf pzbh pzfl rq itembm pzzy jfje dfje wbjf wbdf hl zd fh jz fhbz jzbz "
               "dfkm fjs pzly xjllcf bmbm xmbm grwlbm dwwlbm total linecount id";
        // With expand, "jf1..12 df1..12" stands for jf1 through jf12 followed by df1 through df12,
        // matching how the schema lists them.
        QTest::newRow("accountcount") << "accountcount"
                                      << "itembm kjnf ncye ljjf ljdf jf1..12 df1..12 wbncye wbljjf wbljdf "
                                         "wbjf1..12 wbdf1..12";
        QTest::newRow("bmbm") << "bmbm"
                              << "id parent bmbm bmmc";
        QTest::newRow("xmbm") << "xmbm"
                              << "xmbm xmmc";
        QTest::newRow("czyxx") << "czyxx"
                               << "id name mm bz1..30";
        QTest::newRow("sjlog") << "sjlog"
                               << "id czy title rq";
        QTest::newRow("report") << "report"
                                << "form id reportname report";
        QTest::newRow("moneyhl") << "moneyhl"
                                 << "name hl";
        QTest::newRow("account_zy") << "account_zy"
                                    << "id parent info";
        QTest::newRow("bmqc") << "bmqc"
                              << "kjnf itembm bmbm qcye";
        QTest::newRow("xmqc") << "xmqc"
                              << "kjnf itembm xmbm qcye";
        QTest::newRow("dlzzd") << "dlzzd"
                               << "name itembm columnbm columnmc fx";
        QTest::newRow("xjll_code") << "xjll_code"
                                   << "id parent bm mc fx";
        QTest::newRow("xjll_gzdg") << "xjll_gzdg"
                                   << "kjnf kjyf pzbh bm lrje lcje";
        QTest::newRow("bbmc") << "bbmc"
                              << "bm name";
        QTest::newRow("gz_ygzd")
            << "gz_ygzd"
            << "ygbh name sex bmbm zw ph2 sl zz rzdate email sfzh csdate jg zip ph1 addr bz rid";
        QTest::newRow("gz_xm") << "gz_xm"
                               << "id xmmc field_id sybz exp zjbz rid";
        QTest::newRow("gz_data") << "gz_data"
                                 << "nian yue ygbh bmbm je1..100";
        QTest::newRow("gz_ftxm") << "gz_ftxm"
                                 << "id bmbm exp jfkm dfkm je rid";
        QTest::newRow("gdzc_zclb") << "gdzc_zclb"
                                   << "lbbm lbmc";
        QTest::newRow("gdzc_zjfs") << "gdzc_zjfs"
                                   << "zjbm zjmc fs";
        QTest::newRow("gdzc_syzk") << "gdzc_syzk"
                                   << "zkbm zkmc zjbz";
        QTest::newRow("gdzc_kp")
            << "gdzc_kp"
            << "gzbh gzmc ggxh lbbm bmbm zjbm zkbm cfwz gzyz ljzj rq rzyf zjff yjczl yjyf ytyf "
               "yzjl yzje dykm zxyf yjgzl ytgzl";
        QTest::newRow("gdzc_kpfj") << "gdzc_kpfj"
                                   << "gzbh id sbmc fjggxh jldw sl je syrq bz";
        QTest::newRow("gdzc_jc") << "gdzc_jc"
                                 << "gzbh rq zjbm qlsr qlfy bz";
        QTest::newRow("gdzc_gzl") << "gdzc_gzl"
                                  << "yue gzbh gzl qcgzl";
        QTest::newRow("gdzc_zjjl")
            << "gdzc_zjjl"
            << "yue gzbh lbbm bmbm dykm yzjl yzje ljzj ytyf y_ljzj y_ytyf y_yzjl y_yzje";
    }
    void everyTableExists() {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        // columnsOf reads the table as it exists in the file, so this checks the generated DDL and
        // not just the TableDef.
        QCOMPARE(m_db->columnsOf(table), expand(columns));
    }

    // Covers setTables only, not masterTables; adding or removing a set table changes this number.
    void theSetHasTwentyNineTables() { QCOMPARE(setTables().size(), 29); }

    // Reviewing and posting rewrite a whole month's flags: an index of the
    // lines holding them would be written again for every line.
    void noIndexOfTheLinesHoldsTheirReviewOrPostingFlags() {
        // The counter guards against a vacuous pass. If account had no indexes, or were renamed,
        // the flag checks inside would never run.
        int indexes = 0;
        for (const TableDef& t : setTables())
            if (t.name == QLatin1String("account"))
                for (const IndexDef& i : t.indexes) {
                    ++indexes;
                    for (const char* flag : {"fhbz", "fh", "jzbz", "jz"})
                        QVERIFY2(!i.columns.contains(QLatin1String(flag)), qPrintable(i.name));
                }
        QVERIFY(indexes > 0);
    }

    void amountsAndFlagsDefaultToZero_data() {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("table");
        // Each insert supplies only the columns it needs, so every other column takes its schema
        // default.
        QTest::newRow("balance row") << "INSERT INTO accountcount (itembm, kjnf) VALUES ('1001', 2026)"
                                     << "accountcount";
        QTest::newRow("voucher line") << "INSERT INTO account (kjnf, kjyf, pzbh) VALUES (2026, 1, 1)"
                                      << "account";
        QTest::newRow("operator") << "INSERT INTO czyxx (id, name) VALUES (7, 'x')"
                                  << "czyxx";
    }
    void amountsAndFlagsDefaultToZero() {
        QFETCH(QString, insert);
        QFETCH(QString, table);
        // Only one row exists while each data row runs, because the slot deletes it at the end.
        QCOMPARE(m_db->exec(insert), QString());
        const TableDef* def = findTable(table);
        QVERIFY(def);
        int checked = 0;
        for (const ColumnDef& c : def->columns) {
            // A flag column is taken to be a non-nullable Small column with a default. Money
            // columns are checked whatever their default.
            const bool flagColumn = c.kind == Kind::Small && !c.nullable && c.defaultValue.isValid();
            if (c.kind != Kind::Money && !flagColumn)
                continue;
            // typeof together with the value separates an integer 0 from a real 0.0, which would
            // read back as "real:0.0" and fail the comparison.
            const QString sql = QStringLiteral("SELECT typeof(%1) || ':' || %1 FROM %2").arg(c.name, table);
            // A nullable money or flag column would fail here even if its default were zero.
            QVERIFY2(!c.nullable, qPrintable(table + u'.' + c.name));
            QCOMPARE(m_db->scalar(sql).toString(), QStringLiteral("integer:0"));
            ++checked;
        }
        // Each table listed in the data must have at least one such column, or the row proves
        // nothing.
        QVERIFY(checked > 0);
        QCOMPARE(m_db->exec(QStringLiteral("DELETE FROM %1").arg(table)), QString());
    }

    // Beyond 2^53 a double would lose the last cent.
    void amountsHoldInt64CentsExactly_data() {
        QTest::addColumn<qint64>("cents");
        // 2^53 + 1 = 9007199254740993 has no exact double, so it would come back as ...992 if it
        // passed through a floating value.
        QTest::newRow("2^53 + 1") << qint64(9007199254740993);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        // Negates max rather than using min, so the value is -(2^63 - 1).
        QTest::newRow("most negative") << -std::numeric_limits<qint64>::max();
        QTest::newRow("one cent") << qint64(1);
    }
    void amountsHoldInt64CentsExactly() {
        QFETCH(qint64, cents);
        // The same value goes into jfje and into the rate column hl, through bound parameters
        // rather than SQL text.
        QCOMPARE(m_db->exec(QStringLiteral(
                                "INSERT INTO account (kjnf, kjyf, pzbh, jfje, hl) VALUES (1, 1, 1, ?, ?)"),
                            {cents, cents}),
                 QString());
        QSqlQuery q(m_db->db());
        // typeof(jfje) must be "integer"; a REAL column affinity would store the large values as
        // doubles.
        QVERIFY(q.exec(QStringLiteral("SELECT jfje, hl, typeof(jfje) FROM account")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), cents);
        QCOMPARE(q.value(1).toLongLong(), cents);
        QCOMPARE(q.value(2).toString(), QStringLiteral("integer"));
        QCOMPARE(m_db->exec(QStringLiteral("DELETE FROM account")), QString());
    }

    void textWidthsAreEnforced_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        const QString code20 = QStringLiteral("12345678901234567890");
        // Ten characters that take 30 bytes in UTF-8. Accepting them shows the limit counts
        // characters, not bytes.
        const QString name10 = QString::fromUtf8("一二三四五六七八九十");
        QTest::newRow("contra account holds 20") << "account"
                                                 << "dfkm" << code20 << true;
        QTest::newRow("contra account refuses 21") << "account"
                                                   << "dfkm" << code20 + u'1' << false;
        QTest::newRow("account code holds 20") << "iteminfo"
                                               << "itembm" << code20 << true;
        QTest::newRow("preparer holds 10 Chinese") << "account"
                                                   << "zd" << name10 << true;
        QTest::newRow("operator name refuses 11") << "czyxx"
                                                  << "name" << name10 + u'x' << false;
        QTest::newRow("set code refuses 21") << "zwcl_ztmc"
                                             << "code" << code20 + u'A' << false;
        // A 128-character value is expected to fit the password column.
        QTest::newRow("password holds a hash string") << "czyxx"
                                                      << "mm" << QString(128, u'$') << true;
    }
    void textWidthsAreEnforced() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        // Key and NOT NULL columns get fillers so that only the width decides.
        const QString extra = table == u"account"     ? QStringLiteral(", kjnf, kjyf, pzbh")
                              : table == u"czyxx"     ? QStringLiteral(", id")
                              : table == u"zwcl_ztmc" ? QStringLiteral(", id")
                                                      : QString();
        const QString fillers = table == u"account" ? QStringLiteral(", 1, 1, 1")
                                : extra.isEmpty()   ? QString()
                                                    : QStringLiteral(", 99");
        const QString error = m_db->exec(
            QStringLiteral("INSERT INTO %1 (%2%3) VALUES (?%4)").arg(table, column, extra, fillers), {value});
        // Any error counts as a refusal, so a failure from a missing filler would look like a
        // width rejection.
        QCOMPARE(error.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(m_db->scalar(QStringLiteral("SELECT %1 FROM %2").arg(column, table)).toString(), value);
        QCOMPARE(m_db->exec(QStringLiteral("DELETE FROM %1").arg(table)), QString());
    }

    // An operator name is copied into the voucher and log columns; a code into
    // every code column.
    void copiedColumnsAreAsWideAsTheirSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("preparer") << "czyxx.name"
                                  << "account.zd";
        QTest::newRow("reviewer") << "czyxx.name"
                                  << "account.fh";
        QTest::newRow("poster") << "czyxx.name"
                                << "account.jz";
        QTest::newRow("log") << "czyxx.name"
                             << "sjlog.czy";
        QTest::newRow("contra account") << "iteminfo.itembm"
                                        << "account.dfkm";
        QTest::newRow("line account") << "iteminfo.itembm"
                                      << "account.itembm";
        QTest::newRow("balance account") << "iteminfo.itembm"
                                         << "accountcount.itembm";
    }
    void copiedColumnsAreAsWideAsTheirSource() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        // Resolves "table.column" through the TableDefs and returns -1 when either part is
        // unknown.
        auto width = [](const QString& tc) {
            const QStringList p = tc.split(u'.');
            const TableDef* t = findTable(p[0]);
            const ColumnDef* c = t ? t->column(p[1]) : nullptr;
            return c ? c->width : -1;
        };
        // Requiring a positive source width keeps two unknown names from passing as -1 == -1.
        QVERIFY(width(source) > 0);
        QCOMPARE(width(target), width(source));
    }

    // Codes compare and sort by their bytes: a parent before its children, and
    // no folding of case.
    void codesCompareByBytes() {
        // Codes are bound as parameters and include a parent 1002 with children 10021 and 1002001,
        // plus two codes that differ only in case.
        for (const char* c : {"1002", "10021", "1001", "a1", "A1", "1002001"})
            QCOMPARE(m_db->exec(QStringLiteral("INSERT INTO iteminfo (itembm) VALUES (?)"),
                                {QString::fromLatin1(c)}),
                     QString());
        QVariantList sorted = m_db->column(QStringLiteral("SELECT itembm FROM iteminfo ORDER BY itembm"));
        // Byte order puts "1002001" before "10021" because '0' sorts before '1' at the fifth byte.
        // It puts "A1" before "a1" because 'A' (0x41) sorts before 'a' (0x61).
        QCOMPARE(sorted, (QVariantList{"1001", "1002", "1002001", "10021", "A1", "a1"}));
        // Exactly one match shows that '=' does not fold case, so 'A1' is not found.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM iteminfo WHERE itembm = 'a1'")).toInt(),
                 1);
        QCOMPARE(m_db->exec(QStringLiteral("DELETE FROM iteminfo")), QString());
    }

    void identityIdsAreNotReused() {
        // Inserts codes '00' and '01', which get ids 1 and 2. This relies on no earlier slot
        // having inserted into bmbm.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(m_db->exec(QStringLiteral("INSERT INTO bmbm (parent, bmbm) VALUES (-1, '0%1')").arg(i)),
                     QString());
        // Deleting the highest id is the case where a plain SQLite rowid would hand out that id
        // again, since it takes the current maximum plus one.
        QCOMPARE(m_db->exec(QStringLiteral("DELETE FROM bmbm WHERE id = 2")), QString());
        QCOMPARE(m_db->exec(QStringLiteral("INSERT INTO bmbm (parent, bmbm) VALUES (-1, '09')")), QString());
        // The new row must get 3, not 2.
        QCOMPARE(m_db->column(QStringLiteral("SELECT id FROM bmbm ORDER BY id")), (QVariantList{1, 3}));
        QCOMPARE(m_db->exec(QStringLiteral("DELETE FROM bmbm")), QString());
    }

    void valueKinds_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("kind");
        // Kinds travel as int, because the data columns are typed and the enum is converted on
        // both sides.
        const int plain = int(ValueKind::Plain), money = int(ValueKind::Money), rate = int(ValueKind::Rate);
        QTest::newRow("debit") << "account"
                               << "jfje" << money;
        // Table and column names are matched without regard to case.
        QTest::newRow("any case") << "ACCOUNT"
                                  << "JFJE" << money;
        QTest::newRow("voucher rate") << "account"
                                      << "hl" << rate;
        QTest::newRow("currency rate") << "moneyhl"
                                       << "hl" << rate;
        QTest::newRow("code") << "account"
                              << "itembm" << plain;
        // The same column name maps to different kinds in different tables: ljzj is plain in
        // iteminfo but money in gdzc_kp. Likewise sl is plain in gz_ygzd but a rate in gdzc_kpfj.
        QTest::newRow("chart flag ljzj") << "iteminfo"
                                         << "ljzj" << plain;
        QTest::newRow("card depreciation ljzj") << "gdzc_kp"
                                                << "ljzj" << money;
        QTest::newRow("education sl") << "gz_ygzd"
                                      << "sl" << plain;
        QTest::newRow("quantity sl") << "gdzc_kpfj"
                                     << "sl" << rate;
        QTest::newRow("salary amount") << "gz_data"
                                       << "je100" << money;
        // An empty table selects the overload that looks up the column name alone.
        QTest::newRow("bare money name") << ""
                                         << "qcye" << money;
        // book_rows is not a schema table, so the kind comes from the column name alone. Names
        // that map to more than one kind, and unknown names, come back plain.
        QTest::newRow("book row set, money name") << "book_rows"
                                                  << "jf12" << money;
        QTest::newRow("book row set, ambiguous name") << "book_rows"
                                                      << "ljzj" << plain;
        QTest::newRow("unknown name") << "book_rows"
                                      << "ye" << plain;
    }
    void valueKinds() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, kind);
        // Dispatches to the one-argument overload when the data row leaves the table empty.
        QCOMPARE(int(table.isEmpty() ? valueKind(column) : valueKind(table, column)), kind);
    }

    // Must list exactly the two names seen above with different kinds per table, in this order.
    void ambiguousNamesAreKnown() { QCOMPARE(ambiguousColumnNames(), (QStringList{"ljzj", "sl"})); }

    void registryFollowsEveryColumn() {
        for (const TableDef& t : setTables())
            for (const ColumnDef& c : t.columns) {
                // Money maps to Money and Rate maps to Rate; every other Kind must be Plain in the
                // registry. Only setTables columns are walked.
                const ValueKind expected = c.kind == Kind::Money  ? ValueKind::Money
                                           : c.kind == Kind::Rate ? ValueKind::Rate
                                                                  : ValueKind::Plain;
                QVERIFY2(valueKind(t.name, c.name) == expected, qPrintable(t.name + u'.' + c.name));
            }
    }

    void ddlQuotesIdentifiers() {
        // The table and column names each contain a double quote, which the DDL must escape by
        // doubling it.
        const TableDef t{"we\"ird",
                         {[] {
                             ColumnDef c;
                             c.name = "a\"b";
                             c.width = 3;
                             return c;
                         }()},
                         {}};
        // A table without indexes is expected to produce a single statement.
        const QStringList sql = createTableSql(t, SqliteDialect());
        QCOMPARE(sql.size(), 1);
        QVERIFY(sql[0].startsWith(QLatin1String("CREATE TABLE \"we\"\"ird\"")));
        // A default-constructed column with width 3 comes out as TEXT with a length check that
        // uses the same quoted name.
        QVERIFY(sql[0].contains(QLatin1String("\"a\"\"b\" TEXT CHECK (length(\"a\"\"b\") <= 3)")));
        // Uses a separate file so the shared set.db is untouched.
        TestDb db(m_dir.filePath(QStringLiteral("quoted.db")));
        QCOMPARE(db.exec(sql[0]), QString());
        // Reading the column back proves SQLite parsed the quoted names into the original strings.
        QCOMPARE(db.columnsOf(QStringLiteral("we\"ird")), QStringList{"a\"b"});
    }

    void splitsScripts_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // Statements come back trimmed and without their ending semicolon.
        QTest::newRow("two") << "select 1; select 2;" << QStringList{"select 1", "select 2"};
        QTest::newRow("semicolon in literal")
            << "insert into t values ('a;b'); x" << QStringList{"insert into t values ('a;b')", "x"};
        // A doubled quote stays inside the literal, so the semicolon after it does not end the
        // statement.
        QTest::newRow("doubled quote") << "select 'it''s; ok'" << QStringList{"select 'it''s; ok'"};
        // A line comment runs to the newline, hiding its semicolon. The lone ';' on the last line
        // ends "select 1".
        QTest::newRow("line comment") << "-- a; b\nselect 1 -- c;\n;" << QStringList{"select 1"};
        QTest::newRow("block comment") << "/* x; y */ select 1;" << QStringList{"select 1"};
        // A script that is only comments yields no statements, not an empty one.
        QTest::newRow("only comments") << "-- nothing here;\n" << QStringList{};
    }
    void splitsScripts() {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(splitSqlScript(script), statements);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
