#pragma once
// The rows of a book as the engine builds them: typed cells that may be
// empty (an empty amount is not a zero amount), kept in memory and never
// written to the database. A window shows one account's book at a time and
// prints one or all of them; both read the rows by account here instead of
// through a filter text.

#include "money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace db {
class Query;
}

namespace ledger {

// What a row stands for; only line rows carry a voucher key.
enum class RowKind { Opening, Line, MonthTotal, YearTotal };

struct BookRow {
    RowKind kind = RowKind::Line;
    int kjnf = 0;
    std::optional<int> kjyf;
    QDate rq;
    std::optional<int> pzbh;
    QString pzzy;
    QString itembm; // the book's account, also on the rows of its sub-accounts' lines
    QString dfkm;   // contra account; null when empty
    std::optional<Money> jfje, dfje, wbjf, wbdf;
    std::optional<Rate> hl;
    QString kmmc;
    QString kmmc_long;
    std::optional<Money> ye, wbye;
    QString jhdmc;                       // null on year-total rows
    QString bmbm;                        // department books: the department asked for
    QString xmbm;                        // project books: the project asked for
    std::vector<std::optional<Money>> d; // multi-column book: d1..dN

    bool hasVoucher() const { return kind == RowKind::Line && kjyf && pzbh; }
};

// The value of one column of a row as a data set holds it: Money, Rate,
// int, QDate or QString, or a null QVariant for an empty cell. Column names
// as the book row set has them ("jfje", "kmmc_long", "d3"); case-insensitive.
QVariant cellValue(const BookRow& row, const QString& column);

// The columns every book row set has, in the order of the detail ledger.
QStringList bookColumns();

class BookRowSet {
public:
    void clear();
    void append(BookRow row);

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const BookRow& at(int index) const { return m_rows.at(std::size_t(index)); }
    const std::vector<BookRow>& rows() const { return m_rows; }
    const BookRow& last() const { return m_rows.back(); }

    // Indices of the rows of one account's book, in order (empty when the
    // account got no book).
    const std::vector<int>& rowsOf(const QString& code) const;
    // Accounts that got a book, in the order they were built.
    QStringList accounts() const { return m_accounts; }

private:
    std::vector<BookRow> m_rows;
    QHash<QString, std::vector<int>> m_byAccount;
    QStringList m_accounts;
};

// Opens `query` as an empty in-memory row set with the book's columns and
// their kinds (plus d1..dN), on a statement that returns no row; it is
// never written.
void openBookQuery(db::Query& query, int analysisColumns = 0);
// Appends rows to an open in-memory row set: every row, or the rows of one
// account's book when `code` is given. Every column the set has is set,
// empty cells to null.
void appendToQuery(db::Query& query, const BookRowSet& rows, const QString& code = {});

} // namespace ledger
