#include "bookwindows.h"

#include "booktemplates.h"
#include "formfactory.h"
#include "mxz.h"
#include "mxz1.h"
#include "printservice.h"

void register_book_windows() {
    formfactory::registerWindow(QStringLiteral("Tmxz1"), [] { return new Tmxz1; });
    formfactory::registerWindow(QStringLiteral("Tmxz"), [] { return new Tmxz; });
    registerDefaultTemplate(QStringLiteral("mxz"), [] { return books::detailLedgerTemplate(); });
    registerDefaultTemplate(QStringLiteral("mxz1"), [] { return books::detailLedgerTemplate(); });
}
