/*
 * Reads, checks, saves and deletes asset cards in `gdzc_kp`, with their accessory lines in
 * `gdzc_kpfj`. A single table of column descriptors drives the select list, row reading, the
 * insert and the update of changed columns, so the column order of reads and inserts always
 * matches. `card_refusal` checks a card field by field and fills in its entry month. `save_card`
 * and `delete_card` check rights, then take a write lock inside a transaction before checking the
 * number or records. Cards with depreciation records in `gdzc_zjjl` cannot be deleted, and their
 * valuation columns cannot change.
 */
#include "assets/cards.h"

#include "ledger/rules/ledgerdb.h"
#include "platform/db/statement.h"
#include "platform/money/moneysum.h"

#include <QStringList>

#include <utility>

namespace assets {

namespace {

// The card's columns in the order they are read and inserted, with what the
// save may no longer change once the card has depreciation records.
struct CardColumn {
    const char* name;
    // Turns the card's member into the value bound to a statement. `save_card` also compares these
    // values to find changed columns.
    QVariant (*get)(const AssetCard&);
    // Reads the member from the given result column into the card.
    void (*read)(AssetCard&, const db::Reader&, int column);
    // Marks a column that `save_card` refuses to change once the card has records in `gdzc_zjjl`.
    bool valuation;
};

QVariant stored(const QString& s) {
    return s;
}
QVariant stored(Money m) {
    return QVariant::fromValue(m);
}
QVariant stored(Rate r) {
    return QVariant::fromValue(r);
}
QVariant stored(const QDate& d) {
    // A date is stored as midnight of that day, and an invalid date is stored as null.
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}
QVariant stored(int n) {
    return n;
}

void readInto(QString& s, const db::Reader& r, int column) {
    s = r.text(column);
}
void readInto(Money& m, const db::Reader& r, int column) {
    m = r.money(column);
}
void readInto(Rate& rate, const db::Reader& r, int column) {
    // An unreadable rate becomes a default `Rate`.
    rate = r.rate(column).value_or(Rate());
}
void readInto(QDate& d, const db::Reader& r, int column) {
    // Only the date part of the stored date-time is kept.
    d = r.dateTime(column).date();
}
void readInto(int& n, const db::Reader& r, int column) {
    n = r.integer(column);
}

template <auto member> CardColumn column(const char* name, bool valuation) {
    // Makes one descriptor per member pointer. Both lambdas capture nothing, so they convert to
    // the plain function pointers of `CardColumn`.
    return {name, [](const AssetCard& c) { return stored(c.*member); },
            [](AssetCard& c, const db::Reader& r, int i) { readInto(c.*member, r, i); }, valuation};
}

const QList<CardColumn>& cardColumns() {
    // Built once, on first use. `read_card_row` reads the columns in this order, so any select
    // must list them through `card_select_list`.
    static const QList<CardColumn> columns{
        column<&AssetCard::gzbh>("gzbh", false), column<&AssetCard::gzmc>("gzmc", false),
        column<&AssetCard::ggxh>("ggxh", false), column<&AssetCard::lbbm>("lbbm", false),
        column<&AssetCard::bmbm>("bmbm", false), column<&AssetCard::zjbm>("zjbm", false),
        column<&AssetCard::zkbm>("zkbm", false), column<&AssetCard::cfwz>("cfwz", false),
        column<&AssetCard::gzyz>("gzyz", true),  column<&AssetCard::ljzj>("ljzj", true),
        column<&AssetCard::rq>("rq", true),      column<&AssetCard::rzyf>("rzyf", true),
        column<&AssetCard::zjff>("zjff", true),  column<&AssetCard::yjczl>("yjczl", true),
        column<&AssetCard::yjyf>("yjyf", true),  column<&AssetCard::ytyf>("ytyf", true),
        column<&AssetCard::yzjl>("yzjl", true),  column<&AssetCard::yzje>("yzje", true),
        column<&AssetCard::dykm>("dykm", false), column<&AssetCard::zxyf>("zxyf", false),
    };
    return columns;
}

// True when a card other than `except` (none when empty) has the number.
bool numberInUse(db::Connection& connection, const QString& number, const QString& except) {
    // Counts cards that have the number but not the number `except`. When `except` is empty, any
    // existing card with the number counts.
    return connection
               .scalar(QStringLiteral("select count(*) from gdzc_kp where gzbh = ? and gzbh <> ?"),
                       {number, except.isEmpty() ? QStringLiteral("") : except})
               .toLongLong() > 0;
}

void writeAccessories(db::Connection& connection, const QString& gzbh, const QList<Accessory>& lines) {
    db::PreparedStatement insert(
        connection, QStringLiteral("insert into gdzc_kpfj (gzbh, id, sbmc, fjggxh, jldw, sl, je, "
                                   "syrq, bz) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Lines with a blank name are skipped, and ids count from 1 over the kept lines only. Three
    // lines whose second name is blank are stored with ids 1 and 2.
    int id = 0;
    for (const Accessory& a : lines) {
        if (a.sbmc.trimmed().isEmpty())
            continue;
        // An unset quantity or amount, or an invalid date, is stored as null.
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

QString card_select_list(const QString& alias) {
    QStringList names;
    for (const CardColumn& c : cardColumns())
        names << (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QString::fromLatin1(c.name);
    return names.join(QLatin1String(", "));
}

int card_column_count() {
    return int(cardColumns().size());
}

// Starts at column `first`, so a query may put other columns before the card's columns. It reads
// `card_column_count()` columns.
AssetCard read_card_row(const db::Reader& reader, int first) {
    AssetCard card;
    int column = first;
    for (const CardColumn& c : cardColumns())
        c.read(card, reader, column++);
    return card;
}

std::optional<AssetCard> read_card(db::Connection& connection, const QString& gzbh) {
    db::Reader r(connection, QStringLiteral("select %1 from gdzc_kp where gzbh = ?").arg(card_select_list()),
                 {gzbh});
    // No row with the number gives nothing. Only the first row is read.
    if (!r.next())
        return std::nullopt;
    return read_card_row(r);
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
    // Proposes the card count plus one, padded to four digits, so 41 cards give "0042". If a card
    // already has that number, the result is empty and no other number is tried.
    const qint64 cards = connection.scalar(QStringLiteral("select count(*) from gdzc_kp")).toLongLong();
    const QString number = QStringLiteral("%1").arg(cards + 1, 4, 10, QLatin1Char('0'));
    return numberInUse(connection, number, QString()) ? QString() : number;
}

bool card_has_records(db::Connection& connection, const QString& gzbh) {
    return connection.scalar(QStringLiteral("select count(*) from gdzc_zjjl where gzbh = ?"), {gzbh})
               .toLongLong() > 0;
}

namespace {

// The first amount of a card that lies past the range of an amount, named
// as the card labels it.
std::optional<CardRefusal> pastRange(const AssetCard& c) {
    // Checks cost, accumulated depreciation and monthly amount in that order. The refusal names
    // the failing amount but always points to the cost field.
    for (const auto& [amount, field] :
         {std::pair{c.gzyz, "原值"}, std::pair{c.ljzj, "累计折旧"}, std::pair{c.yzje, "月折旧额"}})
        if (!amount.inAmountRange())
            return CardRefusal{amountPastRangeText(QString::fromUtf8(field)), CardField::Cost};
    return std::nullopt;
}

std::optional<QString> pastRange(const QList<Accessory>& accessories) {
    // Only amounts that are set are checked. The text names the row counted from 1, so the third
    // line gives 第3行.
    for (qsizetype i = 0; i < accessories.size(); ++i)
        if (accessories[i].je && !accessories[i].je->inAmountRange())
            return QStringLiteral("附属设备第%1行的").arg(i + 1) +
                   amountPastRangeText(QStringLiteral("金额"));
    return std::nullopt;
}

} // namespace

// Checks in the order the form is filled and returns the first failure with the field to focus. An
// empty refusal means the card passes. It also sets `rzyf` from the entry date once that date is
// known to be valid, so the card passed in is changed.
CardRefusal card_refusal(db::Connection& connection, AssetCard& c, const QString& oldNumber) {
    using namespace card_text;
    // Only this local copy is trimmed; `c.gzbh` keeps its text.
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
    if (const auto past = pastRange(c))
        return *past;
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
    // When every expected month is done, the residual must equal the net value exactly.
    if (c.ytyf == c.yjyf && c.residual() != c.netValue())
        return {residualMismatch, CardField::MonthsDone};
    return {};
}

// Checks the right, the amount ranges and the uniqueness of the number, but not the other rules of
// `card_refusal`. A new card, with no `loaded`, is inserted with every column. A loaded card
// updates only the columns whose stored values differ from `loaded`.
QString save_card(db::Connection& connection, AssetCard card, const std::optional<AssetCard>& loaded,
                  const QList<Accessory>& accessories, bool accessoriesChanged, const SysPublic& state) {
    if (!state.hasRight(right_flag::assets))
        return kNoRightText;
    card.gzbh = card.gzbh.trimmed();
    if (const auto past = pastRange(card))
        return past->text;
    if (const auto past = pastRange(accessories))
        return *past;
    const QString oldNumber = loaded ? loaded->gzbh.trimmed() : QString();
    db::Transaction tx(connection);
    ledger::lock_for_write(connection);
    // The number is checked after the lock, inside the transaction.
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
                            .arg(card_select_list(), marks.join(QLatin1Char(','))),
                        values);
    } else {
        // A card that no longer exists under its old number gives the `gone` text.
        if (!read_card(connection, oldNumber))
            return card_text::gone;
        const bool locked = card_has_records(connection, oldNumber);
        QStringList sets;
        QVariantList values;
        for (const CardColumn& c : cardColumns()) {
            // Unchanged columns are skipped, so an edit to the name alone goes through even when
            // the card has depreciation records.
            if (c.get(card) == c.get(*loaded))
                continue;
            if (locked && c.valuation)
                return card_text::depreciated;
            sets << QStringLiteral("%1 = ?").arg(QString::fromLatin1(c.name));
            values << c.get(card);
        }
        if (!sets.isEmpty()) {
            // The old number is bound last, for the where clause; a new `gzbh` is itself one of
            // the set columns.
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
    // Accessories are replaced as a whole under the current number, with ids renumbered from 1.
    // After a change of number, the old lines have already moved to the new number above, so this
    // delete removes them.
    if (accessoriesChanged) {
        connection.exec(QStringLiteral("delete from gdzc_kpfj where gzbh = ?"), {card.gzbh});
        writeAccessories(connection, card.gzbh, accessories);
    }
    tx.commit();
    return QString();
}

// Deletes the card with its `gdzc_kpfj`, `gdzc_gzl` and `gdzc_jc` rows in one transaction. It
// refuses when depreciation records exist.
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
