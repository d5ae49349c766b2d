#pragma once
// Built-in print templates of the books: the list of the print service
// with the period parameters under the title and, per account, a heading
// with the account's full name, so one template serves the shown account
// and all accounts alike.

#include "printservice.h"

namespace books {

report::Template bookTemplate(const QString& title, const QList<ListColumn>& columns);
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

} // namespace books
