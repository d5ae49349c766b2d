#pragma once
// The opening figures of a year: for every account its balance row's year
// opening (`ncye`) and, for a set that starts within the year, the debit
// and credit of the months before (`ljjf`, `ljdf`), with their foreign
// twins; the opening balances of accounts with department or project
// accounting split over departments (`bmqc`) and projects (`xmqc`); which
// of them may be typed in for a year; and the check that they add up, made
// by the walk that month-end closing makes.

#include "core/syspublic.h"
#include "ledger/engine/balancewalk.h"
#include "ledger/rules/accountcode.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/money/money.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace ledger {

namespace opening_text {
inline const QString yearBeforeOpening = QStringLiteral("年份不能小于开帐年份");
inline const QString yearAfterCurrent = QStringLiteral("年份不能大于当前会计年份");
inline const QString childrenDiffer = QStringLiteral("科目期初余额与下一级科目期初余额汇总不符,相差");
inline const QString unbalanced = QStringLiteral("期初余额不平,相差");
inline const QString balanced = QStringLiteral("期初余额已经平衡");
// Our own: the year may no longer be typed in, since another desktop moved
// the set's period (a year-end closing) after the window was opened.
inline const QString yearClosed = QStringLiteral("该年度已结转，期初数据不能再修改。   ");
} // namespace opening_text

// Why the opening figures of `year` cannot be shown, or an empty text.
QString opening_year_refusal(const SysPublic& state, int year);

// Which stored figures of a year may be typed in: the year opening, and the
// debit and credit before the set's first month. The current year takes
// both, except that a set opened in January of it has no months before;
// an earlier year, carried by year-end closing, takes neither.
struct OpeningRights {
    bool yearOpening = false;
    bool accumulated = false;
};
OpeningRights opening_rights(const SysPublic& state, int year);

// Why the figures of `year` may not be written as they were typed, asked
// inside the save's locked transaction against the set's period as it
// stands then (another desktop may have closed the year since the window
// opened): the right to the opening balances (bz13), the year, then the
// columns changed (`yearOpening`: a year opening, `accumulated`: a debit or
// credit of the months before). Empty when they may.
QString opening_write_refusal(db::Connection& connection, const SysPublic& state, int year,
                              const OpeningRights& changed);

// The opening balance in the account's own direction: for a debit account
// (`jhd` 1) start + debit − credit, for any other start − debit + credit.
Money opening_balance(int jhd, Money start, Money debit, Money credit);

// The outcome of the trial check ("平衡").
struct OpeningCheck {
    WalkResult::Kind kind = WalkResult::Balanced;
    int row = -1; // ChildrenDiffer: the 0-based row of the account that differs
    QString text; // the message to show
};

// The balance rows of one year in code order, as the grid shows and edits
// them: the stored columns, the account's name, direction, class and flags
// looked up from the chart (`kmmc`, `jhd`, `zl`, `wbhs`, `bmhs`, `xmhs`),
// and computed `jhdmc` ("借"/"贷"), `qcye`, `wbqcye` and `fzhsmc`. Edits are
// held until write(), which the window calls whenever a row is posted.
class OpeningRows : public QObject {
    Q_OBJECT
public:
    explicit OpeningRows(db::Connection& connection, QObject* parent = nullptr);

    db::Query& rows() const { return *m_rows; }
    db::Query& chart() const { return *m_chart; }
    db::Connection& connection() const { return m_connection; }

    // Reads the chart and the year's rows again.
    void open(int year);
    void close();
    bool isOpen() const;
    int year() const { return m_year; }

    // Writes the edited rows, each compared with what it held when read
    // (another desktop's change of the same figures makes it fail), in one
    // transaction under the set's write lock after opening_write_refusal.
    // Returns the refusal (an amount past the range among them) with
    // nothing written and the edits pending; on a database error nothing is
    // written, the edits stay pending and
    // db::Error is thrown.
    QString write(const SysPublic& state = sys());
    // The first pending figure past the range of an amount ("科目1001的年初余额
    // 超出金额的范围"), which write() refuses first; empty when there is none.
    QString pastRange() const;

    // The trial check over the rows as they stand (pending edits included).
    OpeningCheck check(const CodeLevels& levels) const;

private:
    // Which kinds of figure the pending rows change against what was read.
    OpeningRights changedFigures() const;

    db::Connection& m_connection;
    db::Query* m_chart;
    db::Query* m_rows;
    int m_year = 0;
    // The six stored figures of every row as read or last written, by code.
    QHash<QString, std::array<Money, 6>> m_read;
};

// The department or project opening balances of one account and year: the
// stored rows and a row of 0 for every detail department (every project)
// that has none, named by `mc`, typed into `qcye`. save() keeps only what
// holds an amount: a row set to 0 is deleted, a new row left at 0 is never
// stored.
class OpeningBreakdown : public QObject {
    Q_OBJECT
public:
    enum Kind { Departments, Projects };

    OpeningBreakdown(db::Connection& connection, Kind kind, int year, const QString& account,
                     QObject* parent = nullptr);

    db::Query& rows() const { return *m_rows; }
    QString codeColumn() const;
    void open();

    // Writes the rows whose amount differs from what is stored, in one
    // transaction under the set's write lock, once opening_write_refusal
    // lets a year opening be written: each such row is replaced by its key,
    // so another desktop's rows of other departments (projects) stay; a
    // department (project) whose stored rows another desktop changed since
    // they were read is not written over: db::Error (RowChanged), nothing
    // written. Returns the refusal with nothing written; on failure nothing
    // is written, the rows stay as typed and db::Error is thrown.
    QString save(const SysPublic& state = sys());

private:
    db::Connection& m_connection;
    Kind m_kind;
    int m_year;
    QString m_account;
    db::Query* m_rows;
    QHash<QString, QString> m_names;
    QHash<QString, Money> m_stored;       // the amounts as read, by code
    QHash<QString, QList<qint64>> m_read; // every stored row's cents as read, by code, sorted
};

} // namespace ledger
