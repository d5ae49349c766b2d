#include "core/schema/schema.h"

#include <QHash>
#include <QSet>

namespace schema {

namespace {

ColumnDef col(const QString& name, Kind kind, int width = 0) {
    ColumnDef c;
    c.name = name;
    c.kind = kind;
    c.width = width;
    return c;
}
ColumnDef col(const char* name, Kind kind, int width = 0) {
    return col(QString::fromLatin1(name), kind, width);
}

ColumnDef text(const char* name, int width) {
    return col(name, Kind::Text, width);
}
ColumnDef small(const char* name) {
    return col(name, Kind::Small);
}
ColumnDef integer(const char* name) {
    return col(name, Kind::Int);
}
ColumnDef rate(const char* name) {
    return col(name, Kind::Rate);
}
ColumnDef date(const char* name) {
    return col(name, Kind::Date);
}
ColumnDef dateTime(const char* name) {
    return col(name, Kind::DateTime);
}
ColumnDef blob(const char* name) {
    return col(name, Kind::Blob);
}
ColumnDef identity(const char* name) {
    return col(name, Kind::Identity).key();
}
// An amount that may be left empty (it then shows blank), 0 when not given.
ColumnDef moneyOrNull(const QString& name) {
    return col(name, Kind::Money).byDefault(0);
}
ColumnDef moneyOrNull(const char* name) {
    return moneyOrNull(QString::fromLatin1(name));
}
// Amounts and flags the program adds or tests without checking for null.
ColumnDef money(const QString& name) {
    return moneyOrNull(name).notNull();
}
ColumnDef money(const char* name) {
    return money(QString::fromLatin1(name));
}
ColumnDef flag(const QString& name) {
    return col(name, Kind::Small).notNull().byDefault(0).within(0, 1);
}
ColumnDef flag(const char* name) {
    return flag(QString::fromLatin1(name));
}
// An accounting month of a period.
ColumnDef month(const char* name, Kind kind) {
    return col(name, kind).within(1, 12);
}
ColumnDef code(const char* name) {
    return text(name, kCodeWidth);
}
ColumnDef operatorName(const char* name) {
    return text(name, kOperatorNameWidth);
}

// prefix1 .. prefixN, each made by `make`.
template <typename Make> QList<ColumnDef> numbered(const char* prefix, int count, Make make) {
    QList<ColumnDef> out;
    for (int i = 1; i <= count; ++i)
        out << make(QString::fromLatin1(prefix) + QString::number(i));
    return out;
}

IndexDef index(const char* name, QStringList columns, bool unique = false) {
    return {QString::fromLatin1(name), std::move(columns), unique};
}

QList<TableDef> makeSetTables() {
    QList<TableDef> t;

    t << TableDef{"ztxx",
                  {integer("qykjnf"), month("qykjyf", Kind::Int), integer("kjnf"), month("kjyf", Kind::Int),
                   integer("kmcd1"), integer("kmcd2"), integer("kmcd3"), integer("kmcd4"), integer("kmcd5"),
                   integer("kmcd6"), flag("bz1"), flag("bz2")},
                  {}};

    // `id` is assigned by the engine when an account is added.
    t << TableDef{"iteminfo",
                  {identity("id"), integer("parent"), code("itembm").notNull(), text("itemmc", 60),
                   small("zl"), small("jhd"), small("kmjc"), flag("bmhs"), flag("xmhs"), flag("wbhs"),
                   text("wbmc", 10), flag("xjyh"), flag("xjll"), flag("gdzc"), flag("ljzj"), flag("grwl"),
                   flag("dwwl")},
                  {index("iteminfo_itembm", {"itembm"}), index("iteminfo_zl", {"zl", "itembm"})}};

    // `dfkm` receives any account code, so it is as wide as `itembm`; the
    // operator columns are as wide as an operator's name.
    t << TableDef{"account",
                  {small("kjnf").notNull(),
                   month("kjyf", Kind::Small).notNull(),
                   small("pzbh").notNull(),
                   small("pzfl"),
                   dateTime("rq"),
                   code("itembm"),
                   text("pzzy", 100),
                   money("jfje"),
                   money("dfje"),
                   money("wbjf"),
                   money("wbdf"),
                   rate("hl").byDefault(0),
                   operatorName("zd"),
                   operatorName("fh"),
                   operatorName("jz"),
                   flag("fhbz"),
                   flag("jzbz"),
                   code("dfkm"),
                   small("fjs").byDefault(0),
                   text("pzly", 15),
                   flag("xjllcf"),
                   text("bmbm", 6),
                   text("xmbm", 6),
                   text("grwlbm", 6),
                   text("dwwlbm", 6),
                   money("total"),
                   small("linecount"),
                   identity("id")},
                  // One line per place in a voucher: two desktops saving at once
                  // can never merge two vouchers under one number.
                  {index("account_voucher", {"kjnf", "kjyf", "pzbh", "pzfl"}, true),
                   index("account_item", {"itembm", "kjnf", "kjyf"}),
                   // The books read a year's lines of a code range, and find
                   // the vouchers of those lines, from this one alone.
                   index("account_year_item", {"kjnf", "itembm", "kjyf", "pzbh"}),
                   // The voucher query and the account summary select by
                   // date; the summary totals each account from this one
                   // (a review or posting condition reads the line too: no
                   // index holds the flags, so that reviewing and posting a
                   // month rewrite its lines without touching the indexes).
                   index("account_date", {"rq"}),
                   index("account_item_date", {"itembm", "rq", "jfje", "dfje", "pzbh"}),
                   index("account_bmbm", {"bmbm"}), index("account_xmbm", {"xmbm"})}};
    // A line is written once and rewritten about twice a month: reviewed,
    // then posted (and back when un-posted), a whole month at a time. Half
    // of each page stays free on a server engine, so those flags are
    // rewritten in place instead of through every index of the table.
    t.back().rewriteRoom = 50;

    {
        QList<ColumnDef> c{code("itembm").notNull(), small("kjnf").notNull(), money("ncye"), money("ljjf"),
                           money("ljdf")};
        c << numbered("jf", 12, [](const QString& n) { return money(n); });
        c << numbered("df", 12, [](const QString& n) { return money(n); });
        c << money("wbncye") << money("wbljjf") << money("wbljdf");
        c << numbered("wbjf", 12, [](const QString& n) { return money(n); });
        c << numbered("wbdf", 12, [](const QString& n) { return money(n); });
        // A second row for the same account and year would be counted twice in
        // every balance, so the pair is unique.
        t << TableDef{"accountcount", c, {index("accountcount_year_item", {"kjnf", "itembm"}, true)}};
    }

    t << TableDef{"bmbm",
                  {identity("id"), integer("parent"), text("bmbm", 12).notNull(), text("bmmc", 40)},
                  {index("bmbm_bmbm", {"bmbm"})}};
    t << TableDef{"xmbm", {text("xmbm", 6).notNull(), text("xmmc", 30)}, {index("xmbm_xmbm", {"xmbm"})}};

    {
        QList<ColumnDef> c{integer("id").key(), operatorName("name"), text("mm", kPasswordWidth)};
        c << numbered("bz", 30, [](const QString& n) { return flag(n); });
        t << TableDef{"czyxx", c, {}};
    }

    t << TableDef{"sjlog", {integer("id").key(), operatorName("czy"), text("title", 50), dateTime("rq")}, {}};
    t << TableDef{"report",
                  {text("form", 50).notNull(), integer("id"), text("reportname", 50), blob("report")},
                  {index("report_form", {"form", "id"})}};

    t << TableDef{"moneyhl", {text("name", 10).notNull(), rate("hl").byDefault(0)}, {}};
    t << TableDef{"account_zy", {identity("id"), integer("parent"), text("info", 80)}, {}};
    t << TableDef{
        "bmqc",
        {small("kjnf").notNull(), code("itembm").notNull(), text("bmbm", 6).notNull(), moneyOrNull("qcye")},
        {index("bmqc_key", {"kjnf", "itembm", "bmbm"})}};
    t << TableDef{
        "xmqc",
        {small("kjnf").notNull(), code("itembm").notNull(), text("xmbm", 6).notNull(), moneyOrNull("qcye")},
        {index("xmqc_key", {"kjnf", "itembm", "xmbm"})}};
    t << TableDef{
        "dlzzd",
        {text("name", 30).notNull(), code("itembm"), code("columnbm"), text("columnmc", 60), text("fx", 2)},
        {index("dlzzd_name", {"name", "columnbm"})}};
    t << TableDef{
        "xjll_code",
        {identity("id"), integer("parent"), text("bm", 12).notNull(), text("mc", 40), text("fx", 4)},
        {index("xjll_code_bm", {"bm"})}};
    t << TableDef{"xjll_gzdg",
                  {integer("kjnf").notNull(), month("kjyf", Kind::Int).notNull(), integer("pzbh").notNull(),
                   text("bm", 12).notNull(), moneyOrNull("lrje"), moneyOrNull("lcje")},
                  {index("xjll_gzdg_voucher", {"kjnf", "kjyf", "pzbh"}), index("xjll_gzdg_bm", {"bm"})}};
    t << TableDef{"bbmc", {text("bm", 20).notNull(), text("name", 60)}, {}};

    // The payroll tables name their rows by a hidden identity `rid`, so a
    // batch that changes an employee's number or swaps the order of two
    // items writes each row where it was; the keys the program keeps are
    // declared unique, so two desktops can never store one twice.
    t << TableDef{"gz_ygzd",
                  {text("ygbh", 10).notNull(), text("name", 10), text("sex", 2), text("bmbm", 6),
                   text("zw", 16), text("ph2", 20), text("sl", 8), small("zz"), dateTime("rzdate"),
                   text("email", 40), text("sfzh", 20), dateTime("csdate"), text("jg", 20), text("zip", 8),
                   text("ph1", 20), text("addr", 60), text("bz", 60), identity("rid")},
                  {index("gz_ygzd_ygbh", {"ygbh"}, true)}};
    t << TableDef{"gz_xm",
                  {integer("id"), text("xmmc", 20), small("field_id").notNull(), small("sybz"),
                   text("exp", 600), text("zjbz", 4), identity("rid")},
                  {index("gz_xm_field_id", {"field_id"}, true)}};
    {
        // Amounts never entered or computed stay empty (shown blank). One row
        // per employee and month.
        QList<ColumnDef> c{small("nian").key(), small("yue").key(), text("ygbh", 10).key(), text("bmbm", 6)};
        c << numbered("je", 100, [](const QString& n) { return col(n, Kind::Money); });
        t << TableDef{"gz_data", c, {index("gz_data_employee", {"ygbh"})}};
    }
    t << TableDef{"gz_ftxm",
                  {integer("id"), text("bmbm", 6), text("exp", 600), code("jfkm"), code("dfkm"),
                   moneyOrNull("je"), identity("rid")},
                  {}};

    // The asset tables' keys are declared: a code, a card number, a card's
    // disposal and a card's row of a period each exist once, so two desktops
    // cannot add the same one twice.
    t << TableDef{"gdzc_zclb",
                  {text("lbbm", 6).notNull(), text("lbmc", 30)},
                  {index("gdzc_zclb_lbbm", {"lbbm"}, true)}};
    t << TableDef{"gdzc_zjfs",
                  {text("zjbm", 6).notNull(), text("zjmc", 30), text("fs", 4)},
                  {index("gdzc_zjfs_zjbm", {"zjbm"}, true)}};
    t << TableDef{"gdzc_syzk",
                  {text("zkbm", 6).notNull(), text("zkmc", 30), text("zjbz", 10)},
                  {index("gdzc_syzk_zkbm", {"zkbm"}, true)}};
    t << TableDef{"gdzc_kp",
                  {text("gzbh", 10).notNull(),
                   text("gzmc", 30),
                   text("ggxh", 30),
                   text("lbbm", 6),
                   text("bmbm", 6),
                   text("zjbm", 6),
                   text("zkbm", 6),
                   text("cfwz", 30),
                   moneyOrNull("gzyz"),
                   moneyOrNull("ljzj"),
                   dateTime("rq"),
                   integer("rzyf"),
                   text("zjff", 30),
                   rate("yjczl"),
                   integer("yjyf"),
                   integer("ytyf"),
                   rate("yzjl"),
                   moneyOrNull("yzje"),
                   code("dykm"),
                   small("zxyf").byDefault(0),
                   integer("yjgzl"),
                   integer("ytgzl")},
                  {index("gdzc_kp_gzbh", {"gzbh"}, true)}};
    t << TableDef{"gdzc_kpfj",
                  {text("gzbh", 10).notNull(), integer("id"), text("sbmc", 30), text("fjggxh", 30),
                   text("jldw", 10), rate("sl"), moneyOrNull("je"), date("syrq"), text("bz", 60)},
                  {index("gdzc_kpfj_card", {"gzbh", "id"})}};
    t << TableDef{"gdzc_jc",
                  {text("gzbh", 10).notNull(), dateTime("rq"), text("zjbm", 6), moneyOrNull("qlsr"),
                   moneyOrNull("qlfy"), text("bz", 60)},
                  {index("gdzc_jc_gzbh", {"gzbh"}, true)}};
    t << TableDef{
        "gdzc_gzl",
        {integer("yue").notNull(), text("gzbh", 10).notNull(), integer("gzl").byDefault(0), integer("qcgzl")},
        {index("gdzc_gzl_key", {"yue", "gzbh"}, true)}};
    t << TableDef{"gdzc_zjjl",
                  {integer("yue").notNull(), text("gzbh", 10).notNull(), text("lbbm", 6), text("bmbm", 6),
                   code("dykm"), rate("yzjl"), moneyOrNull("yzje"), moneyOrNull("ljzj"), integer("ytyf"),
                   moneyOrNull("y_ljzj"), integer("y_ytyf"), rate("y_yzjl"), moneyOrNull("y_yzje")},
                  {index("gdzc_zjjl_key", {"yue", "gzbh"}, true)}};
    return t;
}

QList<TableDef> makeMasterTables() {
    return {
        TableDef{"zwcl_ztmc",
                 {integer("id").key(), text("code", kSetCodeWidth).notNull(), text("ztmc", kSetNameWidth)},
                 {}}};
}

QString folded(QStringView s) {
    return s.toString().toLower();
}

struct KindRegistry {
    QHash<QString, ValueKind> byTableColumn; // "table.column"
    QHash<QString, ValueKind> byName;        // only names with one kind everywhere
    QStringList ambiguous;

    KindRegistry() {
        QHash<QString, QSet<int>> kindsOfName;
        auto add = [&](const TableDef& table) {
            for (const ColumnDef& c : table.columns) {
                ValueKind k = c.kind == Kind::Money  ? ValueKind::Money
                              : c.kind == Kind::Rate ? ValueKind::Rate
                                                     : ValueKind::Plain;
                byTableColumn.insert(folded(table.name) + u'.' + folded(c.name), k);
                kindsOfName[folded(c.name)].insert(int(k));
            }
        };
        for (const TableDef& table : setTables())
            add(table);
        for (const TableDef& table : masterTables())
            add(table);
        add(backupMarkerTable());
        for (auto it = kindsOfName.cbegin(); it != kindsOfName.cend(); ++it) {
            if (it.value().size() == 1)
                byName.insert(it.key(), ValueKind(*it.value().cbegin()));
            else
                ambiguous << it.key();
        }
        ambiguous.sort();
    }
};

const KindRegistry& registry() {
    static const KindRegistry r;
    return r;
}

} // namespace

const ColumnDef* TableDef::column(QStringView name) const {
    for (const ColumnDef& c : columns)
        if (QStringView(c.name).compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TableDef::columnNames() const {
    QStringList out;
    for (const ColumnDef& c : columns)
        out << c.name;
    return out;
}

const QList<TableDef>& setTables() {
    static const QList<TableDef> tables = makeSetTables();
    return tables;
}

const QList<TableDef>& masterTables() {
    static const QList<TableDef> tables = makeMasterTables();
    return tables;
}

const TableDef* findTable(QStringView name) {
    for (const QList<TableDef>* list : {&setTables(), &masterTables()})
        for (const TableDef& t : *list)
            if (QStringView(t.name).compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    if (name.compare(QLatin1String(kBackupMarkerTable), Qt::CaseInsensitive) == 0)
        return &backupMarkerTable();
    return nullptr;
}

const TableDef& backupMarkerTable() {
    static const TableDef table{QString::fromLatin1(kBackupMarkerTable),
                                {text("format", 40).notNull(), integer("format_version").notNull(),
                                 text("program_version", 20), text("set_code", kSetCodeWidth).notNull(),
                                 dateTime("written_at")},
                                {}};
    return table;
}

std::optional<Kind> columnKind(QStringView table, QStringView column) {
    const TableDef* t = findTable(table);
    const ColumnDef* c = t ? t->column(column) : nullptr;
    if (!c)
        return std::nullopt;
    return c->kind;
}

ValueKind valueKind(QStringView table, QStringView column) {
    const KindRegistry& r = registry();
    auto it = r.byTableColumn.constFind(folded(table) + u'.' + folded(column));
    if (it != r.byTableColumn.cend())
        return it.value();
    return valueKind(column);
}

ValueKind valueKind(QStringView column) {
    return registry().byName.value(folded(column), ValueKind::Plain);
}

QStringList ambiguousColumnNames() {
    return registry().ambiguous;
}

QStringList splitSqlScript(QStringView script) {
    QStringList out;
    QString current;
    auto finish = [&] {
        QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (c == u'-' && next == u'-') { // line comment
            while (i < n && script[i] != u'\n')
                ++i;
            current += u'\n';
        } else if (c == u'/' && next == u'*') { // block comment
            i += 2;
            while (i + 1 < n && !(script[i] == u'*' && script[i + 1] == u'/'))
                ++i;
            ++i;
            current += u' ';
        } else if (c == u'\'' || c == u'"') { // literal or quoted identifier; doubled quotes stay inside
            current += c;
            for (++i; i < n; ++i) {
                current += script[i];
                if (script[i] == c) {
                    if (i + 1 < n && script[i + 1] == c)
                        current += script[++i];
                    else
                        break;
                }
            }
        } else if (c == u';') {
            finish();
        } else {
            current += c;
        }
    }
    finish();
    return out;
}

} // namespace schema
