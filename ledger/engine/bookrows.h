#pragma once
// The rows of a book as the engine builds them, kept compact in memory and
// never written to the database. A row is appended as a BookRow (typed cells
// that may be empty: an empty amount is not a zero amount) and kept as a few
// integers: the account's code and names once per account, amounts as
// cents, each summary and contra-account text once in a text pool. The row
// is made into a BookRow again, texts and all, only when it is shown or
// printed. A window shows one account's book at a time and prints one or all
// of them; both read the rows by account here instead of through a filter
// text.

#include "platform/db/rowset.h"
#include "platform/db/textpool.h"
#include "platform/money/money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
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

// The rows of one account's book: indices into its row set, in order.
// Valid until the row set changes.
class RowIndices {
public:
    struct Range {
        int first = 0;
        int count = 0;
    };
    class iterator {
    public:
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        iterator(const RowIndices* owner, int at) : m_owner(owner), m_at(at) {}
        int operator*() const { return (*m_owner)[m_at]; }
        iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator==(const iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const iterator& o) const { return m_at != o.m_at; }

    private:
        const RowIndices* m_owner;
        int m_at;
    };

    RowIndices() = default;
    explicit RowIndices(const std::vector<Range>* ranges);
    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    int operator[](int i) const;
    int front() const { return (*this)[0]; }
    int back() const { return (*this)[m_size - 1]; }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, m_size); }

private:
    const std::vector<Range>* m_ranges = nullptr;
    int m_size = 0;
};

class BookRowSet {
public:
    BookRowSet();
    ~BookRowSet();
    BookRowSet(BookRowSet&&) noexcept;
    BookRowSet& operator=(BookRowSet&&) noexcept;

    void clear();
    void append(const BookRow& row);

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The row made whole again.
    BookRow at(int index) const;
    BookRow last() const { return at(m_size - 1); }

    // Every row in order, each made whole as it is read.
    class Rows {
    public:
        class iterator {
        public:
            iterator(const BookRowSet* set, int at) : m_set(set), m_at(at) {}
            BookRow operator*() const { return m_set->at(m_at); }
            iterator& operator++() {
                ++m_at;
                return *this;
            }
            bool operator!=(const iterator& o) const { return m_at != o.m_at; }

        private:
            const BookRowSet* m_set;
            int m_at;
        };
        explicit Rows(const BookRowSet* set) : m_set(set) {}
        int size() const { return m_set->size(); }
        BookRow operator[](int i) const { return m_set->at(i); }
        iterator begin() const { return iterator(m_set, 0); }
        iterator end() const { return iterator(m_set, m_set->size()); }

    private:
        const BookRowSet* m_set;
    };
    Rows rows() const { return Rows(this); }

    // The rows of one account's book, in order (empty when the account got
    // no book).
    RowIndices rowsOf(const QString& code) const;
    // Accounts that got a book, in the order they were built.
    QStringList accounts() const { return m_accounts; }

    // One cell of a row as cellValue() gives it, without making the whole
    // row: `column` indexes bookColumns(), then d1..dN.
    QVariant value(int row, int column) const;
    // The largest number of analysis columns d1..dN of any row.
    int analysisColumns() const { return m_analysisColumns; }

    // What a row of a book keeps besides its cells: the account and the
    // book's own columns, once per run of rows that share them.
    struct Head {
        QString itembm, kmmc, kmmc_long, bmbm, xmbm;
        int kjnf = 0;
        int firstRow = 0;
        int rowCount = 0;
    };
    struct Compact;

private:
    const Compact& compact(int index) const;
    const Head& headOf(int index) const;
    std::optional<Money> amount(const Compact& c, int cell) const;
    std::optional<Money> analysis(const Compact& c, int column) const;

    std::vector<std::unique_ptr<Compact[]>> m_chunks;
    std::vector<std::unique_ptr<qint64[]>> m_poolChunks;
    std::size_t m_poolUsed = 0;
    std::vector<Head> m_heads;
    mutable std::size_t m_lastHead = 0;
    QHash<QString, std::vector<RowIndices::Range>> m_byAccount;
    std::vector<RowIndices::Range>* m_ranges = nullptr; // the account of the last row
    QStringList m_accounts;
    QHash<int, QString> m_otherDirections; // a direction text other than the four a book shows
    db::TextPool m_texts;
    int m_size = 0;
    int m_analysisColumns = 0;
};

// The rows of a book as a grid shows and a print lays them out: every row,
// or the rows of one account's book when `code` is given, in the columns of
// bookColumns() and d1..`analysisColumns` with their kinds, empty cells as
// nulls. A window shows them with db::Query::open(RowSet), never written.
db::RowSet shownBookRows(const BookRowSet& rows, int analysisColumns = 0, const QString& code = {});

} // namespace ledger
