/*
 * Helpers for the book tests. standIn and dropWindows bracket a test's long-lived windows through
 * the form factory, and gridCaptions reads a grid's column captions. printedTexts renders the
 * print service's current template, with the login's set name and print parameters, over the
 * service's bound data set and returns every page's text.
 */
#include "tests/ledger/books/bookcheck.h"

#include "core/formfactory.h"
#include "core/printform.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/query.h"

#include <QDialog>

// Registers a factory for a bare QDialog as an auto-created window, has the factory create its
// auto windows, and returns the one for that class, or null if it is not a QDialog.
QDialog* standIn(const QString& className) {
    formfactory::registerWindow(
        className, [] { return new QDialog; }, true);
    formfactory::createAutoWindows();
    return qobject_cast<QDialog*>(formfactory::autoWindow(className));
}

// Deletes each auto window in creation order, then forgets every registration, so nothing carries
// into the next test.
void dropWindows() {
    for (const QString& cls : formfactory::autoCreationOrder())
        delete formfactory::autoWindow(cls);
    formfactory::unregisterAll();
}

QStringList gridCaptions(const controls::DBGrid& grid) {
    QStringList out;
    for (int c = 0; c < grid.columnCount(); ++c)
        out << grid.column(c).caption;
    return out;
}

QStringList printedTexts(Tprintform& service, QString* error) {
    error->clear();
    // Any template other than the built-in one sets the error and yields an empty list.
    if (service.templates()->asString("reportname") != QString("系统提供模板")) {
        *error = "no built-in template";
        return {};
    }
    const SysPublic& s = sys();
    report::Report& engine = service.engine();
    if (!engine.load(service.templates()->asBytes("report"), error))
        return {};
    engine.clearVariables();
    engine.setVariable("帐套名称", s.set_name);
    for (int i = 0; i < s.print_param_count; ++i)
        engine.setVariable(s.print_param_name[i], s.print_param_value[i]);
    engine.setDataSource(&service.RMDBDataSet1);
    const auto prepared = engine.prepare(error);
    QStringList out;
    // When preparation gives no result, the list stays empty and `error` holds whatever prepare
    // reported.
    if (prepared)
        for (int p = 0; p < int(prepared->pages.size()); ++p)
            out << prepared->texts(p);
    return out;
}
