#pragma once
// Built-in print templates of the books: the list of the print service
// with the period parameters under the title and, for the books of one
// account after another, a heading per account with the account's full
// name, so one template serves the shown account and all accounts alike.

#include "core/printservice.h"

namespace books {

// The print service's list with the period parameters under the title.
report::Template periodTemplate(const QString& title, const QList<ListColumn>& columns,
                                bool landscape = true);
// The same with a heading per account.
report::Template bookTemplate(const QString& title, const QList<ListColumn>& columns);
// A heading before the rows of each `group` (an account), its texts side by
// side, printed again at the top of every page that continues the account.
void addAccountHeading(report::Template& t, const QString& group, const QStringList& texts);
// The detail ledger in its amount layout ("mxz", "mxz1").
report::Template detailLedgerTemplate();
// The journal in its amount layout ("rjz").
report::Template journalTemplate();
// The voucher query's lines ("pzcx").
report::Template voucherQueryTemplate();
// The account summary with its totals ("kmhz").
report::Template accountSummaryTemplate();
// A landscape list with one more line of parameters under the title.
report::Template listWithHeader(const QString& title, const QList<ListColumn>& columns,
                                const QString& header);
// The general ledger ("zflz"): a heading per account with its code and name.
report::Template generalLedgerTemplate();
// The trial balance ("phb"): its four bands of debit and credit columns.
report::Template trialBalanceTemplate();
// The multi-column ledger ("dlz"), laid out from the columns it shows,
// their widths in proportion, filling the page.
report::Template multiColumnTemplate(const QList<ListColumn>& shown);

} // namespace books
