#include "bookwindows_fixture.h"

#include "bookpattern.h"
#include "dialogs.h"
#include "main.h"
#include "query.h"

#include <QApplication>

namespace bookwindows {

void startOfTest() {
    resetSys();
    SysPublic& s = sys();
    s.open_year = 2026;
    s.open_month = 1;
    s.setCurrentPeriod(2026, 3);
    s.code_len = {4, 2, 2, 0, 0, 0};
    s.set_name = QStringLiteral("实验帐套");
}

QDialog* standIn(const QString& className) {
    formfactory::registerWindow(
        className, [] { return new QDialog; }, true);
    formfactory::createAutoWindows();
    return qobject_cast<QDialog*>(formfactory::autoWindow(className));
}

Tprintform* printService() {
    formfactory::registerWindow(
        QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
    formfactory::createAutoWindows();
    return qobject_cast<Tprintform*>(formfactory::autoWindow(QStringLiteral("Tprintform")));
}

QStringList printedTexts(Tprintform& service, QString* error) {
    error->clear();
    if (service.templates()->asString(QStringLiteral("reportname")) != QStringLiteral("系统提供模板")) {
        *error = QStringLiteral("no built-in template");
        return {};
    }
    const SysPublic& s = sys();
    report::Report& engine = service.engine();
    if (!engine.load(service.templates()->asBytes(QStringLiteral("report")), error))
        return {};
    engine.clearVariables();
    engine.setVariable(QStringLiteral("帐套名称"), s.set_name);
    for (int i = 0; i < s.print_param_count; ++i)
        engine.setVariable(s.print_param_name[std::size_t(i)], s.print_param_value[std::size_t(i)]);
    engine.setDataSource(&service.RMDBDataSet1);
    const auto prepared = engine.prepare(error);
    QStringList out;
    if (prepared)
        for (int p = 0; p < int(prepared->pages.size()); ++p)
            out << prepared->texts(p);
    return out;
}

std::shared_ptr<PrintedRequest> capturePrint(dialogs::ScriptedResponder& answers, Tprintform& service) {
    auto printed = std::make_shared<PrintedRequest>();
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

void dropWindows() {
    for (const QString& cls : formfactory::autoCreationOrder())
        delete formfactory::autoWindow(cls);
    formfactory::unregisterAll();
}

} // namespace bookwindows
