/*
 * Shared setup for the book window tests. startOfTest resets the global login state to a fixed
 * period, and printService makes the real print service as an auto window. capturePrint queues an
 * answer that records what the service holds when it is shown. openedTwiceFromMenu runs a menu
 * item twice and collects the top-level windows with the given name.
 */
#include "tests/ledger/books/bookwindows_fixture.h"

#include "core/main.h"
#include "ledger/books/bookpattern.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>

namespace bookwindows {

void startOfTest() {
    resetSys();
    SysPublic& s = sys();
    s.open_year = 2026;
    s.open_month = 1;
    s.setCurrentPeriod(2026, 3);
    // Account code levels of 4, 2 and 2 digits, so 1002 is level 1 and 100201 is level 2.
    s.code_len = {4, 2, 2, 0, 0, 0};
    s.set_name = QStringLiteral("实验帐套");
}

Tprintform* printService() {
    formfactory::registerWindow(
        QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
    formfactory::createAutoWindows();
    return qobject_cast<Tprintform*>(formfactory::autoWindow(QStringLiteral("Tprintform")));
}

std::shared_ptr<PrintedRequest> capturePrint(dialogs::ScriptedResponder& answers, Tprintform& service) {
    auto printed = std::make_shared<PrintedRequest>();
    // The shared pointer keeps the record alive for the queued answer. `service` is captured by
    // reference, so it must outlive the answer. Rejecting closes the print window without
    // printing.
    answers.answerExec([printed, &service](QDialog*) {
        printed->request = sys();
        printed->rows = service.RMDBDataSet1.rowCount();
        printed->texts = printedTexts(service, &printed->error);
        return int(QDialog::Rejected);
    });
    return printed;
}

QList<QWidget*> openedTwiceFromMenu(const QString& component, const QString& name) {
    Tmainform main;
    main.runFunction(component, false);
    main.runFunction(component, false);
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            out << w;
    return out;
}

} // namespace bookwindows
