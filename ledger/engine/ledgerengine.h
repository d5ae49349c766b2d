#pragma once
// The ledger and balance engine: builds the books of the general ledger
// (the detail ledger and journal, the department and project detail books
// and the multi-column book) into a book row set. A build reads the lines of
// its range once, ordered by account, and the chart and balance rows of that
// range once, and holds them only for the build: a new account or a new
// posting shows at the next build.

#include "ledger/engine/balances.h"
#include "ledger/engine/bookrows.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace db {
class Connection;
}

namespace ledger {

struct PeriodOptions {
    int year = 0;
    int firstMonth = 1;
    int lastMonth = 12;
    int minPosted = 0; // 1: posted lines only; 0: all lines
};

struct DetailOptions : PeriodOptions {
    bool expandContra = false; // one row per contra line where the line stands alone on its side
    bool showAlways = true;    // a book also without lines and with a zero opening balance
};

// One column of a multi-column definition: the account it analyses and the
// side, "借" or "贷".
struct AnalysisColumn {
    QString columnbm;
    QString fx;
};

// An account of a department or project book, with the direction the
// caller gives it.
struct DimensionAccount {
    QString code;
    Direction direction = Direction::Debit;
};

// Called after every account of a build: accounts done, accounts in all.
using Progress = std::function<void(int done, int total)>;

class LedgerEngine {
public:
    LedgerEngine(db::Connection& connection, const std::array<qint32, 6>& levelLengths);

    // The detail ledger of every account of `codes` (ascending code order),
    // appended one book after another. Returns the codes that got a book.
    QStringList build_detail_ledger(BookRowSet& rows, const QStringList& codes, const DetailOptions& options,
                                    const Progress& progress = {});
    // One account; true when its book was appended.
    bool build_detail_ledger(BookRowSet& rows, const QString& code, const DetailOptions& options);

    // Department (project) detail books of the accounts (ascending code
    // order) for one department (project). Returns the codes that got a book.
    QStringList build_dept_detail_ledger(BookRowSet& rows, const std::vector<DimensionAccount>& accounts,
                                         const QString& dept, const PeriodOptions& options);
    QStringList build_project_detail_ledger(BookRowSet& rows, const std::vector<DimensionAccount>& accounts,
                                            const QString& project, const PeriodOptions& options);
    bool build_dept_detail_ledger(BookRowSet& rows, const QString& code, Direction direction,
                                  const QString& dept, const PeriodOptions& options);
    bool build_project_detail_ledger(BookRowSet& rows, const QString& code, Direction direction,
                                     const QString& project, const PeriodOptions& options);

    // The multi-column book of a summary account; always appends.
    bool build_multicolumn_ledger(BookRowSet& rows, const std::vector<AnalysisColumn>& columns,
                                  const QString& code, const PeriodOptions& options);

private:
    enum class Dimension { Department, Project };
    QStringList buildDimension(BookRowSet& rows, Dimension dimension,
                               const std::vector<DimensionAccount>& accounts, const QString& dimCode,
                               const PeriodOptions& options);

    db::Connection& m_connection;
    std::array<qint32, 6> m_levels;
};

} // namespace ledger
