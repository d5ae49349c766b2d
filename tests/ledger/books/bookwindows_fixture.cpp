#include "bookwindows_fixture.h"

#include "query.h"

namespace bookwindows {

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

void dropWindows() {
    for (const QString& cls : formfactory::autoCreationOrder())
        delete formfactory::autoWindow(cls);
    formfactory::unregisterAll();
}

} // namespace bookwindows
