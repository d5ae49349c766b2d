#pragma once
// Forward-only reads of voucher lines and of small result sets for the
// engine: one statement, values bound by position, each row handed over as
// it arrives, so a book over a whole year of lines never holds more of them
// than it needs.

#include "money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace db {
class Connection;
}

namespace ledger {

// One voucher line as the books read it.
struct Line {
    int kjyf = 0;
    int pzbh = 0;
    int pzfl = 0;
    QDate rq;
    qint64 rqOrder = 0; // the stored date with its time as one number, for the book order
    QString itembm;
    QString pzzy;
    Money jfje, dfje;
    Money wb; // the line's foreign amount, on whichever side the line is
    std::optional<Rate> hl;
    QString dfkm;

    // A line is a debit line when its debit is not zero, otherwise a credit
    // line (a line with both amounts zero is a credit line of zero).
    bool isDebit() const { return !jfje.isZero(); }
};

// Book order: date, voucher number, line number (month last, to keep two
// vouchers of one number and date in different months apart).
bool bookOrderLess(const Line& a, const Line& b);

// A statement run forward-only on the connection, values converted for the
// engine as the data layer does.
class Reader {
public:
    Reader(db::Connection& connection, const QString& sql, const QVariantList& values);
    bool next();
    QVariant value(int column) const { return m_query.value(column); }
    QString text(int column) const;
    int integer(int column) const { return m_query.value(column).toInt(); }
    // A money column; empty counts as zero.
    Money money(int column) const;
    std::optional<Money> moneyOrEmpty(int column) const;
    std::optional<Rate> rate(int column) const;
    QDateTime dateTime(int column) const;

private:
    QString m_sql;
    QSqlQuery m_query;
};

// The columns the books read from `account`, in the order `readLine` takes
// them, and the line at the reader's current row.
QString lineColumns(const QString& alias = {});
Line readLine(const Reader& reader);

// The first text after every text that begins with `prefix`: a code prefix
// is the range [prefix, successor(prefix)) in byte order.
QString prefixSuccessor(const QString& prefix);

} // namespace ledger
