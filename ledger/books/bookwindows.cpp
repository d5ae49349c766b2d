#include "bookwindows.h"

#include "booktemplates.h"
#include "dlz.h"
#include "dlz1.h"
#include "formfactory.h"
#include "mxz.h"
#include "mxz1.h"
#include "phb.h"
#include "phb1.h"
#include "printservice.h"
#include "zflz.h"
#include "zflz1.h"

void register_book_windows() {
    formfactory::registerWindow(QStringLiteral("Tmxz1"), [] { return new Tmxz1; });
    formfactory::registerWindow(QStringLiteral("Tmxz"), [] { return new Tmxz; });
    registerDefaultTemplate(QStringLiteral("mxz"), [] { return books::detailLedgerTemplate(); });
    registerDefaultTemplate(QStringLiteral("mxz1"), [] { return books::detailLedgerTemplate(); });
    formfactory::registerWindow(QStringLiteral("Tzflz1"), [] { return new Tzflz1; });
    formfactory::registerWindow(QStringLiteral("Tzflz"), [] { return new Tzflz; });
    registerDefaultTemplate(QStringLiteral("zflz"), [] { return books::generalLedgerTemplate(); });
    formfactory::registerWindow(QStringLiteral("Tphb1"), [] { return new Tphb1; });
    formfactory::registerWindow(QStringLiteral("Tphb"), [] { return new Tphb; });
    registerDefaultTemplate(QStringLiteral("phb"), [] { return books::trialBalanceTemplate(); });
    formfactory::registerWindow(QStringLiteral("Tdlz1"), [] { return new Tdlz1; });
    formfactory::registerWindow(QStringLiteral("Tdlz"), [] { return new Tdlz; });
    registerLaidOutTemplate(QStringLiteral("dlz"), books::multiColumnTemplate);
}
