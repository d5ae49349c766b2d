#pragma once
// The print service of a payroll window test: registered as at start, it
// answers the next print with the form key and the rows it was given.

#include "core/formfactory.h"
#include "core/printform.h"
#include "core/syspublic.h"
#include "payroll/payrollwindows.h"
#include "platform/dialogs/dialogs.h"

#include <QStringList>

#include <functional>

// The print service as at start, answering with the data set it was given.
class PrintService {
public:
    PrintService() {
        formfactory::unregisterAll();
        formfactory::registerWindow(
            QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
        register_payroll_windows();
        formfactory::createAutoWindows();
    }
    ~PrintService() {
        delete formfactory::autoWindow(QStringLiteral("Tprintform"));
        formfactory::unregisterAll();
    }
    // Answers the next print with a copy of its rows as text, and with what
    // `print` makes of them (the texts of the key's built-in template).
    void capture(dialogs::ScriptedResponder& answers,
                 std::function<QStringList(Tprintform&, QString*)> print = {}) {
        answers.answerExec([this, print](QDialog* d) {
            auto* form = qobject_cast<Tprintform*>(d);
            m_key = sys().print_form_key;
            m_parameter = sys().print_param_count == 1
                              ? sys().print_param_name[0] + u'=' + sys().print_param_value[0]
                              : QString();
            m_text = rowsOf(*form->RMDBDataSet1.query());
            m_printed = print ? print(*form, &m_printError) : QStringList();
            return int(QDialog::Rejected);
        });
    }
    // Every row, its fields joined by tabs.
    static QString rowsOf(db::Query& q) {
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList fields;
            for (int f = 0; f < q.fieldCount(); ++f)
                fields << q.value(f).toString();
            rows << fields.join(u'\t');
        }
        return rows.join(u'\n');
    }
    QString key() const { return m_key; }
    QString text() const { return m_text; }
    // "name=value" of the one parameter, empty without one.
    QString parameter() const { return m_parameter; }
    QStringList printed() const { return m_printed; }
    QString printError() const { return m_printError; }

private:
    QStringList m_printed;
    QString m_printError;
    QString m_key;
    QString m_text;
    QString m_parameter;
};
