/*
 * Reads and changes the salary item list in gz_xm, and checks formula texts typed for items. Reads
 * go through items_of, which turns a query's rows into SalaryItem values. Each change needs the
 * payroll right and runs its check inside ledger::apply_checked with the list's pending rows, so
 * the check sees the table as it is when the change is written. Fields 1 to 3 belong to the three
 * totals made by create_reserved_items; any other item takes the lowest free field up to
 * kMaxItems.
 */
#include "payroll/salaryitems.h"

#include "ledger/base/batch.h"
#include "ledger/rules/ledgerdb.h"

#include <QRegularExpression>

#include <algorithm>

namespace payroll {

QString item_text::nameOverlap(const QString& otherName) {
    return QStringLiteral("该项目名称与'") + otherName +
           QStringLiteral("'重复或是名称的一部分,请重新输入。  ");
}

QList<SalaryItem> items_of(const db::Query& items) {
    QList<SalaryItem> out;
    // Each column is found by its name, so the query may be kItemsInUseSql or select * over gz_xm.
    for (int r = 0; r < items.recordCount(); ++r) {
        const auto at = [&](const char* field) {
            return items.valueAt(r, items.fieldIndex(QLatin1String(field)));
        };
        SalaryItem i;
        i.id = at("id").toInt();
        i.xmmc = at("xmmc").toString();
        i.field_id = at("field_id").toInt();
        i.sybz = at("sybz").toInt();
        i.exp = at("exp").toString();
        i.zjbz = at("zjbz").toString();
        out << i;
    }
    return out;
}

QList<SalaryItem> items_in_use(db::Connection& connection) {
    db::Query q(&connection);
    q.setSql(kItemsInUseSql);
    q.open();
    return items_of(q);
}

QStringList item_names(const QList<SalaryItem>& items) {
    QStringList out;
    for (const SalaryItem& i : items)
        out << i.xmmc;
    return out;
}

QList<SalaryColumn> salary_columns(const QList<SalaryItem>& items, const std::function<bool(int)>& shown) {
    QList<SalaryColumn> out;
    // Appends, in item order, the items of one kind with ids past the reserved ones. `shown`
    // receives the item's index in `items`, not its id, and when it is empty every item is kept. A
    // column counts as having a formula when the trimmed formula is not empty.
    const auto kind = [&](const QString& zjbz) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].id > kReservedItems && items[i].zjbz == zjbz && (!shown || shown(i)))
                out << SalaryColumn{items[i].xmmc, items[i].field_id, false,
                                    !items[i].exp.trimmed().isEmpty(), i};
    };
    // Totals carry item -1 and count as computed; their fields 1, 2 and 3 are the reserved ones.
    const auto total = [&](const char* caption, int field) {
        out << SalaryColumn{QString::fromUtf8(caption), field, true, true, -1};
    };
    kind(kAddition);
    total("应发合计", 1);
    kind(kDeduction);
    total("应扣合计", 2);
    total("实发合计", 3);
    return out;
}

bool create_reserved_items(db::Connection& connection, const SysPublic& state) {
    // Either payroll right is enough here, while every other change needs bz7.
    if (!state.hasRight(right_flag::payroll) && !state.hasRight(right_flag::payrollQuery))
        return false;
    db::Transaction transaction(connection);
    // Two desktops opening a new set at once make them once.
    ledger::lock_for_write(connection);
    // The count is read after the lock is taken. A second desktop therefore sees the rows the
    // first one made and returns false without inserting anything.
    if (connection.scalar(QStringLiteral("select count(*) from gz_xm")).toLongLong() > 0)
        return false;
    const QStringList names{QStringLiteral("应发合计"), QStringLiteral("应扣合计"),
                            QStringLiteral("实发合计")};
    // Ids and fields both run 1 to 3 in the order of the names, and each item starts in use.
    for (int i = 0; i < kReservedItems; ++i)
        connection.exec(QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz) values (?, ?, ?, 1)"),
                        {i + 1, names[i], i + 1});
    transaction.commit();
    return true;
}

int next_item_id(db::Connection& connection) {
    // Deleted ids are not reused, and because items are ordered by id, a new item goes last.
    return connection.scalar(QStringLiteral("select coalesce(max(id), 0) + 1 from gz_xm")).toInt();
}

int next_field_id(db::Connection& connection) {
    // taken is indexed by field number; a stored number outside 0..kMaxItems is skipped.
    QList<bool> taken(kMaxItems + 1, false);
    db::Query q(&connection);
    q.setSql(QStringLiteral("select field_id from gz_xm"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int f = q.asInt(QStringLiteral("field_id"));
        if (f >= 0 && f <= kMaxItems)
            taken[f] = true;
    }
    // The search starts past the reserved fields. With 1 to 5 and 7 taken, it returns 6. If all of
    // 4 to 100 are taken it returns 0, which save_items reports as too many items.
    for (int f = kReservedItems + 1; f <= kMaxItems; ++f)
        if (!taken[f])
            return f;
    return 0;
}

namespace {

// Every item's name and formula, in item order.
QList<SalaryItem> allItems(db::Connection& connection) {
    db::Query q(&connection);
    q.setSql(kItemListSql);
    q.open();
    return items_of(q);
}

bool isNumberLike(const QString& name) {
    // Matches 12.5 and also 1..2, but not 1a.
    static const QRegularExpression digitsAndPoints(QStringLiteral("^[0-9.]+$"));
    return digitsAndPoints.match(name).hasMatch();
}

} // namespace

bool item_named_in_formula(db::Connection& connection, const QString& name) {
    if (name.isEmpty())
        return false;
    // This reads every item, in use or not. Because the test is a plain substring, a name that is
    // part of a longer name found in a formula also counts as named.
    for (const SalaryItem& i : allItems(connection))
        if (i.exp.contains(name))
            return true;
    return false;
}

QString item_name_refusal(db::Connection& connection, const QString& typed, const QString& formerName) {
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return item_text::noName;
    if (isNumberLike(name))
        return item_text::numericName;
    for (const SalaryItem& i : allItems(connection)) {
        // When renaming, the row still carrying the former name is skipped, so keeping the name
        // unchanged is no overlap.
        if (!formerName.isEmpty() && i.xmmc == formerName)
            continue;
        // The overlap runs both ways: the name AB is refused when A or ABC exists.
        if (!i.xmmc.isEmpty() && (i.xmmc.contains(name) || name.contains(i.xmmc)))
            return item_text::nameOverlap(i.xmmc);
    }
    return QString();
}

QString save_items(db::Connection& connection, db::Query& list, bool adding, bool checkName,
                   const QString& formerName, const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return kNoRightText;
    const QString name = list.asString(QStringLiteral("xmmc"));
    const QString formula = list.asString(QStringLiteral("exp"));
    return ledger::apply_checked(connection, {&list}, [&]() -> QString {
        // The names of all items are passed, so a longer name of another item that contains this
        // one is set aside first.
        if (formula_names_item(formula, name, item_names(allItems(connection))))
            return item_text::ownItemInFormula;
        if (checkName) {
            const QString refusal = item_name_refusal(connection, name, adding ? QString() : formerName);
            if (!refusal.isEmpty())
                return refusal;
        }
        if (adding) {
            // What was free when the dialog opened may be taken by now.
            const int field = next_field_id(connection);
            if (field == 0)
                return item_text::tooMany;
            // The id and field are taken inside the check, so an item another desktop added first
            // is already counted.
            list.setValue(QStringLiteral("id"), next_item_id(connection));
            list.setValue(QStringLiteral("field_id"), field);
        }
        return QString();
    });
}

QString item_delete_refusal(db::Connection& connection, const db::Query& list) {
    // Ids 1 to 3 are the reserved totals.
    if (list.asInt(QStringLiteral("id")) <= kReservedItems)
        return item_text::reservedDelete;
    if (item_named_in_formula(connection, list.asString(QStringLiteral("xmmc"))))
        return item_text::usedDelete;
    return QString();
}

QString delete_item(db::Connection& connection, db::Query& list, const QString& name,
                    const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return kNoRightText;
    return ledger::apply_checked(connection, {&list}, [&]() -> QString {
        // Only the use in a formula is checked again here; the reserved-id check happens before,
        // in item_delete_refusal.
        return item_named_in_formula(connection, name) ? item_text::usedDelete : QString();
    });
}

MoveOutcome move_item(db::Connection& connection, db::Query& list, bool up, const SysPublic& state) {
    if (!state.hasRight(right_flag::payroll))
        return MoveOutcome::NoRight;
    // Row numbers start at 1 and rows 1 to 3 hold the totals. With 6 rows, row 4 may move down but
    // not up, and row 6 may move up but not down.
    const int row = list.recNo();
    if (list.isEmpty() || (up && row <= kReservedItems + 1) ||
        (!up && (row <= kReservedItems || row >= list.recordCount())))
        return MoveOutcome::Nothing;
    // rid identifies each row while their ids are exchanged.
    const QVariant moved = list.value(QStringLiteral("rid"));
    const int ownId = list.asInt(QStringLiteral("id"));
    list.setRecNo(up ? row - 1 : row + 1);
    const QVariant neighbour = list.value(QStringLiteral("rid"));
    const int otherId = list.asInt(QStringLiteral("id"));
    // The exchange is posted to the list first; apply_checked then writes both rows together.
    list.setValue(QStringLiteral("id"), ownId);
    list.post();
    list.setRecNo(row);
    list.setValue(QStringLiteral("id"), otherId);
    list.post();
    const QString refused = ledger::apply_checked(connection, {&list}, [&]() -> QString {
        // Both rows must still hold the ids they were shown with.
        const auto holds = [&](const QVariant& rid, int id) {
            const QVariant now =
                connection.scalar(QStringLiteral("select id from gz_xm where rid = ?"), {rid});
            return !now.isNull() && now.toInt() == id;
        };
        if (!holds(moved, ownId) || !holds(neighbour, otherId))
            return item_text::changedMeanwhile;
        return QString();
    });
    // The list is reopened either way, to show the order as stored. After a move, locate puts the
    // cursor back on the moved row.
    if (!refused.isEmpty()) {
        list.close();
        list.open();
        return MoveOutcome::Refused;
    }
    list.close();
    list.open();
    list.locate(QStringLiteral("rid"), moved);
    return MoveOutcome::Moved;
}

bool formula_names_item(const QString& formula, const QString& item, const QStringList& names) {
    const QString own = item.trimmed();
    if (own.isEmpty())
        return false;
    // As the formula is read, the longest name at a place is the one meant:
    // longer names of other items go out first.
    QStringList longestFirst = names;
    // The item's own name must not be blanked, and empty names would match everywhere.
    longestFirst.removeAll(own);
    longestFirst.removeAll(QString());
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString rest = formula;
    // Once names are no longer than the item's name, none can contain it. With the item A and the
    // names AB and C, AB+C becomes a blank plus C and gives false, while AB+A still contains A.
    for (const QString& name : std::as_const(longestFirst)) {
        if (name.size() <= own.size())
            break;
        rest.replace(name, QStringLiteral(" "));
    }
    return rest.contains(own);
}

FormulaCheck check_formula(const QString& formula, const QStringList& names, const QString& ownItem) {
    // The check text: every name replaced by its position in the list, with
    // a blank on either side. `fromItem` marks the characters that stand for
    // an item, so that a division by an item is not taken for one by zero.
    QString text = formula;
    // fromItem stays as long as text, because the flags of the name are dropped and one flag is
    // inserted for each replacement character.
    QList<bool> fromItem(text.size(), false);
    for (int n = 0; n < names.size(); ++n) {
        const QString& name = names[n];
        if (name.isEmpty())
            continue;
        // Name n becomes " n ". With the names A and B, B/A becomes " 1 / 0 ", and the 0 is marked
        // as an item, so it is not read as a division by zero.
        const QString with = QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ');
        // The search resumes past the inserted text, so the replacement itself is never searched
        // again.
        for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + with.size())) {
            text.replace(at, name.size(), with);
            fromItem.remove(at, name.size());
            for (qsizetype k = 0; k < with.size(); ++k)
                fromItem.insert(at + k, true);
        }
    }
    FormulaCheck out;
    // A blank formula returns with ok false and an empty message.
    if (text.trimmed().isEmpty())
        return out;

    const auto fail = [&out](const char* message) {
        out.message = QString::fromUtf8(message);
        return out;
    };
    const auto isOperator = [](QChar c) { return QStringView(u"*+-./").contains(c); };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype n = text.size();
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if ((i == 0 || i == n - 1) && isOperator(c))
            return fail("算式不合法,请重新输入公式。  ");
        // '.' counts as an operator here, so 1..2 is refused as two operators in a row.
        if (i > 0 && isOperator(c) && isOperator(text[i - 1]))
            return fail("两个运算符相邻出错,请重新输入公式。");
        // At the first digit of a run, blanks are skipped backwards to find the previous visible
        // character.
        if (isDigit(c) && (i == 0 || !isDigit(text[i - 1]))) {
            qsizetype j = i - 1;
            while (j >= 0 && text[j] == u' ')
                --j;
            if (j >= 0) {
                // Only a literal made of zeros and points fails. The scan stops at the first item
                // character, so A/0.5 passes.
                if (text[j] == u'/' && !fromItem[i]) {
                    // Only a number that is zero itself: 0, 0.0, 00.
                    bool zero = true;
                    for (qsizetype k = i; k < n && !fromItem[k] && (isDigit(text[k]) || text[k] == u'.'); ++k)
                        zero = zero && (text[k] == u'0' || text[k] == u'.');
                    if (zero)
                        return fail("被零除错误,请重新输入公式。");
                }
                // Names become numbers set off by blanks, so two items, or an item and a number,
                // in a row show up as digits separated by blanks.
                if (isDigit(text[j]))
                    return fail("两个项目相邻出错,请重新输入公式。");
            }
        }
        // Anything left over is a name that matched no item, or a stray character.
        if (!isDigit(c) && c != u' ' && !QStringView(u"()*+-./").contains(c))
            return fail("含有非法字符,请重新输入公式。");
        if (c == u'(') {
            // The recalculation parses no deeper than this.
            if (++depth > kFormulaNesting) {
                out.message = item_text::nestedTooDeep;
                return out;
            }
            // '(' may come only at the start, after '(' or after an operator other than '.'. A
            // blank before it means an item stands directly before the parenthesis.
            if (i > 0 && !QStringView(u"(*+-/").contains(text[i - 1]))
                return fail("括号前后不匹配,请重新输入公式。");
            if (i + 1 < n && QStringView(u")*+-/").contains(text[i + 1]))
                return fail("算式不合法,请重新输入公式。");
        }
        if (c == u')') {
            // A negative depth means a ')' came before its '(' was opened.
            --depth;
            if (i > 0 && QStringView(u"*+-/").contains(text[i - 1]))
                return fail("括号前后不匹配,请重新输入公式。");
            if (i + 1 < n && !QStringView(u")*+-/").contains(text[i + 1]))
                return fail("算式不合法,请重新输入公式。");
            if (depth < 0)
                return fail("括号前后不匹配,请重新输入公式。");
        }
    }
    // An open parenthesis left unclosed, as in (A, leaves the depth at 1.
    if (depth != 0)
        return fail("括号前后不匹配,请重新输入公式。");
    // It would feed on its own value at every recalculation.
    if (formula_names_item(formula, ownItem, names)) {
        out.message = item_text::ownItemInFormula;
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace payroll
