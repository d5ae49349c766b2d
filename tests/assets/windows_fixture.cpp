/*
 * Lets the window tests answer the print service and other long-lived windows without showing
 * them. answerPrint makes the Tprintform auto window once, then scripts its next exec to copy the
 * print key and parameters from sys() and the data set's row count into the caller's
 * PrintedRequest, and, for the built-in template only, to load and prepare it in the service's
 * report engine and collect each page's texts. Every path of that answer rejects the dialog.
 * standIn registers a plain QDialog under a class name and returns the instance made for it.
 */
#include "tests/assets/windows_fixture.h"

#include "core/formfactory.h"
#include "core/printform.h"
#include "core/syspublic.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

void answerPrint(dialogs::ScriptedResponder& answers, PrintedRequest* seen) {
    // Registered only when no such auto window exists yet, so later calls reuse the same service.
    if (!formfactory::autoWindow(QStringLiteral("Tprintform"))) {
        formfactory::registerWindow(
            QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
        formfactory::createAutoWindows();
    }
    auto* service = qobject_cast<Tprintform*>(formfactory::autoWindow(QStringLiteral("Tprintform")));
    // seen is kept by pointer and filled when the dialog runs, so it must outlive the answer.
    answers.answerExec([service, seen](QDialog*) {
        const SysPublic& s = sys();
        seen->formKey = s.print_form_key;
        seen->parameterNames.clear();
        seen->parameterValues.clear();
        for (int i = 0; i < s.print_param_count; ++i) {
            seen->parameterNames << s.print_param_name[i];
            seen->parameterValues << s.print_param_value[i];
        }
        seen->rows = service->RMDBDataSet1.rowCount();
        seen->texts.clear();
        seen->error.clear();
        if (service->templates()->asString(QStringLiteral("reportname")) != QStringLiteral("系统提供模板")) {
            seen->error = QStringLiteral("no built-in template");
            return int(QDialog::Rejected);
        }
        report::Report& engine = service->engine();
        if (!engine.load(service->templates()->asBytes(QStringLiteral("report")), &seen->error))
            return int(QDialog::Rejected);
        engine.clearVariables();
        engine.setVariable(QStringLiteral("帐套名称"), s.set_name);
        for (int i = 0; i < s.print_param_count; ++i)
            engine.setVariable(s.print_param_name[i], s.print_param_value[i]);
        engine.setDataSource(&service->RMDBDataSet1);
        const auto prepared = engine.prepare(&seen->error);
        // When prepare fails its reason is left in seen->error and texts stays empty.
        if (prepared)
            for (int p = 0; p < int(prepared->pages.size()); ++p)
                seen->texts << prepared->texts(p);
        return int(QDialog::Rejected);
    });
}

QDialog* standIn(const QString& className) {
    formfactory::registerWindow(
        className, [] { return new QDialog; }, true);
    formfactory::createAutoWindows();
    return qobject_cast<QDialog*>(formfactory::autoWindow(className));
}
