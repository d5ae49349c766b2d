/*
 * Registers the review and posting windows with the form factory by class name. It also registers
 * the menu action "N4", which runs the review reversal, and the review list's print template. The
 * reversal checks the review right, asks for confirmation, runs the rule on dm1's connection and
 * shows any message the rule returns.
 */
#include "ledger/review/reviewwindows.h"

#include "core/dm1pas.h"
#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/review/fjz.h"
#include "ledger/review/pzjz.h"
#include "ledger/review/pzsh.h"
#include "ledger/review/pzsh1.h"
#include "ledger/rules/review.h"

void unreview_current_period() {
    // Without the data module there is no connection to work on.
    if (!dm1)
        return;
    // Refused before the question; the rule refuses on its own as well.
    if (!sys().hasRight(right_flag::review)) {
        show_info(kNoRightText);
        return;
    }
    if (!ask_yes_no(ledger::review_text::confirmUnreview))
        return;
    // The rule writes the usage-log row once the reversal has succeeded.
    const ledger::ReviewOutcome outcome = ledger::unreview_period(dm1->ADOConnection1, sys());
    // An empty message means the rule had nothing to report, and nothing is shown.
    if (!outcome.message.isEmpty())
        show_info(outcome.message);
}

void register_review_windows() {
    formfactory::registerWindow(QStringLiteral("Tpzsh1"), [] { return new Tpzsh1; });
    formfactory::registerWindow(QStringLiteral("Tpzsh"), [] { return new Tpzsh; });
    formfactory::registerWindow(QStringLiteral("Tpzjz"), [] { return new Tpzjz; });
    formfactory::registerWindow(QStringLiteral("Tfjz"), [] { return new Tfjz; });
    formfactory::registerAction(QStringLiteral("N4"), [] { unreview_current_period(); });
    registerReviewListTemplate();
}
