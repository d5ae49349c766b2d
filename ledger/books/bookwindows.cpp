/*
 * Registers every book with the form factory twice, under T + its name and under T + its name with
 * a 1. It also registers each book's built-in print template with the print service, keyed by the
 * print key its window uses. The dimension books come from their table, so a book added there gets
 * its windows and template with no line here.
 */
#include "ledger/books/bookwindows.h"

#include "core/formfactory.h"
#include "core/printservice.h"
#include "ledger/books/booktemplates.h"
#include "ledger/books/dimensionwindows.h"
#include "ledger/books/dlz.h"
#include "ledger/books/dlz1.h"
#include "ledger/books/kmhz.h"
#include "ledger/books/kmhz1.h"
#include "ledger/books/mxz.h"
#include "ledger/books/mxz1.h"
#include "ledger/books/phb.h"
#include "ledger/books/phb1.h"
#include "ledger/books/pzcx.h"
#include "ledger/books/pzcx1.h"
#include "ledger/books/rjz.h"
#include "ledger/books/rjz1.h"
#include "ledger/books/zflz.h"
#include "ledger/books/zflz1.h"

void register_book_windows() {
    formfactory::registerWindow(QStringLiteral("Tmxz1"), [] { return new Tmxz1; });
    formfactory::registerWindow(QStringLiteral("Tmxz"), [] { return new Tmxz; });
    // Both detail ledger keys print with the same template.
    registerDefaultTemplate(QStringLiteral("mxz"), [] { return books::detailLedgerTemplate(); });
    registerDefaultTemplate(QStringLiteral("mxz1"), [] { return books::detailLedgerTemplate(); });
    formfactory::registerWindow(QStringLiteral("Tpzcx1"), [] { return new Tpzcx1; });
    formfactory::registerWindow(QStringLiteral("Tpzcx"), [] { return new Tpzcx; });
    formfactory::registerWindow(QStringLiteral("Trjz1"), [] { return new Trjz1; });
    formfactory::registerWindow(QStringLiteral("Trjz"), [] { return new Trjz; });
    formfactory::registerWindow(QStringLiteral("Tkmhz1"), [] { return new Tkmhz1; });
    formfactory::registerWindow(QStringLiteral("Tkmhz"), [] { return new Tkmhz; });
    registerDefaultTemplate(QStringLiteral("pzcx"), [] { return books::voucherQueryTemplate(); });
    registerDefaultTemplate(QStringLiteral("rjz"), [] { return books::journalTemplate(); });
    registerDefaultTemplate(QStringLiteral("kmhz"), [] { return books::accountSummaryTemplate(); });
    // For each dimension book, the dialog is registered under its dialogName, the window under its
    // name, and the template under the name as well. The lambdas capture name by value, so each
    // keeps its own copy after the loop moves on.
    for (const books::DimensionBook& book : books::dimensionBooks()) {
        const QString name = book.name;
        formfactory::registerWindow(QStringLiteral("T") + book.dialogName(),
                                    [name] { return makeDimensionDialog(name); });
        formfactory::registerWindow(QStringLiteral("T") + name, [name] { return makeDimensionWindow(name); });
        registerDefaultTemplate(name,
                                [name] { return books::dimensionBookTemplate(books::dimensionBook(name)); });
    }
    formfactory::registerWindow(QStringLiteral("Tzflz1"), [] { return new Tzflz1; });
    formfactory::registerWindow(QStringLiteral("Tzflz"), [] { return new Tzflz; });
    registerDefaultTemplate(QStringLiteral("zflz"), [] { return books::generalLedgerTemplate(); });
    formfactory::registerWindow(QStringLiteral("Tphb1"), [] { return new Tphb1; });
    formfactory::registerWindow(QStringLiteral("Tphb"), [] { return new Tphb; });
    registerDefaultTemplate(QStringLiteral("phb"), [] { return books::trialBalanceTemplate(); });
    formfactory::registerWindow(QStringLiteral("Tdlz1"), [] { return new Tdlz1; });
    formfactory::registerWindow(QStringLiteral("Tdlz"), [] { return new Tdlz; });
    // This one hands over the builder itself and not a fixed template, because the multi-column
    // layout is computed from the columns it is given.
    registerLaidOutTemplate(QStringLiteral("dlz"), books::multiColumnTemplate);
}
