#include "cards.h"

#include "ledgerdb.h"
#include "statement.h"

#include <QStringList>

namespace assets {

namespace {

// The card's columns in the order they are read and inserted, with what the
// save may no longer change once the card has depreciation records.
struct CardColumn {
    const char* name;
    QVariant (*get)(const AssetCard&);
    bool valuation;
};

QVariant text(const QString& s) {
    return s;
}
QVariant money(Money m) {
    return QVariant::fromValue(m);
}
QVariant rate(Rate r) {
    return QVariant::fromValue(r);
}
QVariant date(const QDate& d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

const QList<CardColumn>& cardColumns() {
    static const QList<CardColumn> columns{
        {"gzbh", [](const AssetCard& c) { return text(c.gzbh); }, false},
        {"gzmc", [](const AssetCard& c) { return text(c.gzmc); }, false},
        {"ggxh", [](const AssetCard& c) { return text(c.ggxh); }, false},
        {"lbbm", [](const AssetCard& c) { return text(c.lbbm); }, false},
        {"bmbm", [](const AssetCard& c) { return text(c.bmbm); }, false},
        {"zjbm", [](const AssetCard& c) { return text(c.zjbm); }, false},
        {"zkbm", [](const AssetCard& c) { return text(c.zkbm); }, false},
        {"cfwz", [](const AssetCard& c) { return text(c.cfwz); }, false},
        {"gzyz", [](const AssetCard& c) { return money(c.gzyz); }, true},
        {"ljzj", [](const AssetCard& c) { return money(c.ljzj); }, true},
        {"rq", [](const AssetCard& c) { return date(c.rq); }, true},
        {"rzyf", [](const AssetCard& c) { return QVariant(c.rzyf); }, true},
        {"zjff", [](const AssetCard& c) { return text(c.zjff); }, true},
        {"yjczl", [](const AssetCard& c) { return rate(c.yjczl); }, true},
        {"yjyf", [](const AssetCard& c) { return QVariant(c.yjyf); }, true},
        {"ytyf", [](const AssetCard& c) { return QVariant(c.ytyf); }, true},
        {"yzjl", [](const AssetCard& c) { return rate(c.yzjl); }, true},
        {"yzje", [](const AssetCard& c) { return money(c.yzje); }, true},
        {"dykm", [](const AssetCard& c) { return text(c.dykm); }, false},
        {"zxyf", [](const AssetCard& c) { return QVariant(c.zxyf); }, false},
    };
    return columns;
}

QString columnList() {
    QStringList names;
    for (const CardColumn& c : cardColumns())
        names << QString::fromLatin1(c.name);
    return names.join(QLatin1String(", "));
}

AssetCard readRow(const db::Reader& r) {
    AssetCard c;
    c.gzbh = r.text(0);
    c.gzmc = r.text(1);
    c.ggxh = r.text(2);
    c.lbbm = r.text(3);
    c.bmbm = r.text(4);
    c.zjbm = r.text(5);
    c.zkbm = r.text(6);
    c.cfwz = r.text(7);
    c.gzyz = r.money(8);
    c.ljzj = r.money(9);
    c.rq = r.dateTime(10).date();
    c.rzyf = r.integer(11);
    c.zjff = r.text(12);
    c.yjczl = r.rate(13).value_or(Rate());
    c.yjyf = r.integer(14);
    c.ytyf = r.integer(15);
    c.yzjl = r.rate(16).value_or(Rate());
    c.yzje = r.money(17);
    c.dykm = r.text(18);
    c.zxyf = r.integer(19);
    return c;
}

// True when a card other than `except` (none when empty) has the number.
bool numberInUse(db::Connection& connection, const QString& number, const QString& except) {
    return connection
               .scalar(QStringLiteral("select count(*) from gdzc_kp where gzbh = ? and gzbh <> ?"),
                       {number, except.isEmpty() ? QStringLiteral("") : except})
               .toLongLong() > 0;
}

void writeAccessories(db::Connection& connection, const QString& gzbh, const QList<Accessory>& lines) {
    db::PreparedStatement insert(
        connection, QStringLiteral("insert into gdzc_kpfj (gzbh, id, sbmc, fjggxh, jldw, sl, je, "
                                   "syrq, bz) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int id = 0;
    for (const Accessory& a : lines) {
        if (a.sbmc.trimmed().isEmpty())
            continue;
        insert.run({gzbh, ++id, a.sbmc, a.fjggxh, a.jldw, a.sl ? QVariant::fromValue(*a.sl) : QVariant(),
                    a.je ? QVariant::fromValue(*a.je) : QVariant(),
                    a.syrq.isValid() ? QVariant(a.syrq) : QVariant(), a.bz});
    }
}

} // namespace

AssetCard new_card(const QDate& today) {
    AssetCard c;
    c.rq = today;
    return c;
}

std::optional<AssetCard> read_card(db::Connection& connection, const QString& gzbh) {
    db::Reader r(connection, QStringLiteral("select %1 from gdzc_kp where gzbh = ?").arg(columnList()),
                 {gzbh});
    if (!r.next())
        return std::nullopt;
    return readRow(r);
}

QList<Accessory> read_accessories(db::Connection& connection, const QString& gzbh) {
    db::Reader r(connection,
                 QStringLiteral("select sbmc, fjggxh, jldw, sl, je, syrq, bz from gdzc_kpfj where gzbh = ? "
                                "order by id"),
                 {gzbh});
    QList<Accessory> out;
    while (r.next())
        out.append(
            {r.text(0), r.text(1), r.text(2), r.rate(3), r.moneyOrEmpty(4), r.dateTime(5).date(), r.text(6)});
    return out;
}

QString propose_card_number(db::Connection& connection) {
    const qint64 cards = connection.scalar(QStringLiteral("select count(*) from gdzc_kp")).toLongLong();
    const QString number = QStringLiteral("%1").arg(cards + 1, 4, 10, QLatin1Char('0'));
    return numberInUse(connection, number, QString()) ? QString() : number;
}

bool card_has_records(db::Connection& connection, const QString& gzbh) {
    return connection.scalar(QStringLiteral("select count(*) from gdzc_zjjl where gzbh = ?"), {gzbh})
               .toLongLong() > 0;
}

CardRefusal card_refusal(db::Connection& connection, AssetCard& c, const QString& oldNumber) {
    using namespace card_text;
    const QString number = c.gzbh.trimmed();
    if (number.isEmpty())
        return {noNumber, CardField::Number};
    if (numberInUse(connection, number, oldNumber))
        return {numberTaken, CardField::Number};
    if (c.gzmc.isEmpty())
        return {noName, CardField::Name};
    if (c.lbbm.isEmpty())
        return {noClass, CardField::Class};
    if (c.bmbm.isEmpty())
        return {noDepartment, CardField::Department};
    if (c.zjbm.isEmpty())
        return {noIncreaseMethod, CardField::IncreaseMethod};
    if (c.zkbm.isEmpty())
        return {noState, CardField::State};
    if (c.gzyz <= Money())
        return {noCost, CardField::Cost};
    if (c.netValue().isNegative())
        return {negativeNet, CardField::Cost};
    if (!c.rq.isValid())
        return {noEntryDate, CardField::EntryDate};
    c.rzyf = period_index(c.rq.year(), c.rq.month());
    if (c.zjff.isEmpty())
        return {noMethod, CardField::Method};
    if (c.yjyf <= 0)
        return {noExpectedMonths, CardField::ExpectedMonths};
    if (c.ytyf > c.yjyf)
        return {tooManyMonths, CardField::MonthsDone};
    if (c.dykm.isEmpty())
        return {noExpenseAccount, CardField::ExpenseAccount};
    if (c.ytyf == c.yjyf && c.residual() != c.netValue())
        return {residualMismatch, CardField::MonthsDone};
    return {};
}

QString save_card(db::Connection& connection, AssetCard card, const std::optional<AssetCard>& loaded,
                  const QList<Accessory>& accessories, bool accessoriesChanged, const SysPublic& state) {
    if (!state.hasRight(right_flag::assets))
        return kNoRightText;
    card.gzbh = card.gzbh.trimmed();
    const QString oldNumber = loaded ? loaded->gzbh.trimmed() : QString();
    db::Transaction tx(connection);
    ledger::lock_for_write(connection);
    if (numberInUse(connection, card.gzbh, oldNumber))
        return card_text::numberTaken;
    if (!loaded) {
        QStringList marks;
        QVariantList values;
        for (const CardColumn& c : cardColumns()) {
            marks << QStringLiteral("?");
            values << c.get(card);
        }
        connection.exec(QStringLiteral("insert into gdzc_kp (%1) values (%2)")
                            .arg(columnList(), marks.join(QLatin1Char(','))),
                        values);
    } else {
        if (!read_card(connection, oldNumber))
            return card_text::gone;
        const bool locked = card_has_records(connection, oldNumber);
        QStringList sets;
        QVariantList values;
        for (const CardColumn& c : cardColumns()) {
            if (c.get(card) == c.get(*loaded))
                continue;
            if (locked && c.valuation)
                return card_text::depreciated;
            sets << QStringLiteral("%1 = ?").arg(QString::fromLatin1(c.name));
            values << c.get(card);
        }
        if (!sets.isEmpty()) {
            values << oldNumber;
            connection.exec(
                QStringLiteral("update gdzc_kp set %1 where gzbh = ?").arg(sets.join(QLatin1String(", "))),
                values);
        }
        if (card.gzbh != oldNumber) {
            // What the card's number names elsewhere goes with it.
            for (const char* table : {"gdzc_zjjl", "gdzc_gzl", "gdzc_jc", "gdzc_kpfj"})
                connection.exec(
                    QStringLiteral("update %1 set gzbh = ? where gzbh = ?").arg(QString::fromLatin1(table)),
                    {card.gzbh, oldNumber});
        }
    }
    if (accessoriesChanged) {
        connection.exec(QStringLiteral("delete from gdzc_kpfj where gzbh = ?"), {card.gzbh});
        writeAccessories(connection, card.gzbh, accessories);
    }
    tx.commit();
    return QString();
}

QString delete_card(db::Connection& connection, const QString& gzbh, const SysPublic& state) {
    if (!state.hasRight(right_flag::assets))
        return kNoRightText;
    db::Transaction tx(connection);
    ledger::lock_for_write(connection);
    if (card_has_records(connection, gzbh))
        return card_text::inUse;
    for (const char* table : {"gdzc_kp", "gdzc_kpfj", "gdzc_gzl", "gdzc_jc"})
        connection.exec(QStringLiteral("delete from %1 where gzbh = ?").arg(QString::fromLatin1(table)),
                        {gzbh});
    tx.commit();
    return QString();
}

} // namespace assets
