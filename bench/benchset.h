#pragma once
// The database every benchmark runs on: a fresh embedded set in a folder of
// its own.

#include "connection.h"

#include <QString>

// Makes the set database "BENCH" in `folder` and opens `set` on it.
inline void openBenchSet(db::Connection& set, const QString& folder) {
    const QString base = QStringLiteral("Provider=sqlite;Data Source=%1;Initial Catalog=").arg(folder);
    {
        db::Connection master(base + QStringLiteral("master"));
        master.open();
        master.engine().createDatabase(master, QStringLiteral("BENCH"));
    }
    set.setConnectionString(base + QStringLiteral("BENCH"));
    set.open();
}
