#pragma once
// A data module connected to a fresh account-set database in a temporary
// folder, for tests of the core routines.

#include "core/dm1pas.h"
#include "tests/testengine.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class SetFixture {
public:
    // Creates the database "test" and runs `ddl` on it.
    explicit SetFixture(const QStringList& ddl = {});
    ~SetFixture();

    Tdm1& dm() { return *m_dm; }
    db::Connection& conn() { return m_dm->ADOConnection1; }
    QString dataDir() const { return m_dir.path(); }
    int count(const QString& sql);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm1> m_dm;
};

// Top-level windows of the application with that object name.
int windowsNamed(const QString& name);

// The tables the core routines read, in the shape the program stores them.
QStringList coreTablesDdl();
// The print templates table.
QStringList reportDdl();
