#pragma once
// The sample set restored as "test" on a fresh "server" and open on the set
// connection, logged in as the administrator, for the maintenance tests.

#include "core/accountsets.h"
#include "core/syspublic.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/loginfixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

class MaintFixture : public LoginFixture {
    // Answers whatever a test did not expect, so that nothing waits for a click.
    dialogs::ScriptedResponder m_fallback;

public:
    MaintFixture() {
        // Backups go below the test's own folder, not the build's program folder.
        logInToTheSampleSet();
        sys().setCurrentPeriod(2026, 1);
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
