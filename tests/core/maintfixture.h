#pragma once
// The sample set restored as "test" on a fresh "server" and open on the set
// connection, logged in as the administrator, for the maintenance tests.

#include "accountsets.h"
#include "dialogs.h"
#include "loginfixture.h"
#include "syspublic.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

class MaintFixture : public LoginFixture {
    // Answers whatever a test did not expect, so that nothing waits for a click.
    dialogs::ScriptedResponder m_fallback;

public:
    MaintFixture() {
        accountsets::firstRunSetup(master(), sys().exe_dir);
        set().setConnectionString(sys().base_conn_str + QStringLiteral("test"));
        set().open();
        SysPublic& s = sys();
        // Backups go below the test's own folder, not the build's program folder.
        s.exe_dir = path(QStringLiteral("program"));
        s.set_code = QStringLiteral("test");
        s.set_name = QStringLiteral("实验帐套");
        s.operator_id = 1;
        s.operator_name = QStringLiteral("管理员");
        s.right_entry = QStringLiteral("1");
        s.rights = right_flag::all;
        s.setCurrentPeriod(2026, 1);
    }

    int count(const QString& sql, const QVariantList& values = {}) {
        return set().scalar(sql, values).toInt();
    }

    // Every row of a table as text, in a fixed order, to compare contents.
    QStringList rows(const QString& table) {
        QStringList out;
        QSqlQuery q(set().database());
        q.exec(QStringLiteral("select * from ") + table);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
};
