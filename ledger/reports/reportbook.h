#pragma once
// The financial report workbooks: one .xlsx file per report, whose sheet
// "报表公式" mixes fixed texts with ASC("…") calls over the ledger. The
// ledger-to-report run copies that sheet to a sheet named after a period
// and replaces every call by its figure for that period, keeping every
// format of the sheet. Rules only: the window asks, this answers.

#include "core/syspublic.h"
#include "platform/money/money.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace ledger::reports {

inline const QString kFormulaSheet = QStringLiteral("报表公式");

// The 19 period items in the order the period dialog lists them.
const QStringList& period_items();
// The first and last month of a period item (trimmed), or nothing.
std::optional<std::pair<int, int>> months_of(const QString& item);
// The item of a month ("1月"), what the period dialog starts on.
QString month_item(int month);

// What a call may ask the ledger for.
struct AmountRequest {
    bool cashflow = false; // XJ, else ZW
    QString code;
    int year = 0;
    int firstMonth = 1;
    int lastMonth = 1;
    QString function; // a ZW function name, or "流入"/"流出"
};
using AmountSource = std::function<Money(const AmountRequest&)>;

struct CallContext {
    QString setName;
    int year = 0;
    QString period; // the trimmed period item
    int firstMonth = 1;
    int lastMonth = 1;
    AmountSource amounts;
    // Called by a run between loading the workbook and saving it (tests
    // make a second desktop meet the first one there).
    std::function<void()> beforeSave;
};

// The value of one call ("ASC(\"ZW,1001,年初余额\")", already upper-cased),
// or nothing when the call is malformed. The amount source may throw.
std::optional<QString> evaluate_call(const QString& call, const CallContext& context);

// A cell's text with every call replaced, left to right in one pass, and
// the arithmetic around them computed. `isFormulaCell` tells whether the
// text held a call at all (other cells stay as they are).
struct CellOutcome {
    bool isFormulaCell = false;
    bool ok = true;
    bool isNumber = false;
    QString value; // a decimal number text ("-1234.5") or a text
};
CellOutcome evaluate_cell(const QString& text, const CallContext& context);

// An amount as a call writes it: the shortest decimal form, "." as the
// point, no grouping, "-" for negatives ("1234.5", "0", "-3").
QString amount_text(Money amount);

// The lock file a run holds beside the workbook from loading it to saving
// it (".~kestrel.NAME#"): a second desktop's run on the same workbook is
// refused instead of saving over the first one's sheet.
QString run_lock_path(const QString& workbookPath);
// Why the workbook at `path` cannot be written now, or an empty text: a
// spreadsheet program holds it open, or another desktop's run holds it.
// Each message names the lock file, which a crash may have left behind.
QString busy_refusal(const QString& path);

// The run of one workbook for one period, reading the ledger over
// `connection`. The message is what the operator is shown: "帐转表完成     "
// when the workbook was saved, else why nothing was written.
struct RunOutcome {
    bool saved = false;
    QString message;
};
// Needs the right to the report workbooks (bz17) of `state`.
RunOutcome run_report(db::Connection& connection, const QString& path, const QString& setName, int year,
                      const QString& periodItem, const SysPublic& state = sys());

// "您没有使用授权！  " without the right to the report workbooks (bz17): the
// run, and every write of the report list.
QString report_right_refusal(const SysPublic& state);
// The same with the amounts from elsewhere (tests, and the run above).
RunOutcome run_report(const QString& path, const CallContext& context);

} // namespace ledger::reports
