/*
 * SetFixture makes a fresh server in its temporary folder, opens ADOConnection2 on master to
 * create the database test, then opens ADOConnection1 on test and runs the given statements in
 * order. The other helpers count through a scalar query, give the statements for the core and
 * report tables, and count top-level windows by object name.
 */
#include "tests/core/fixture.h"

#include "platform/db/engine.h"
#include "tests/testengine.h"

#include <QApplication>
#include <QWidget>

SetFixture::SetFixture(const QStringList& ddl) : m_dm(std::make_unique<Tdm1>()) {
    const QString base = testengine::freshServer(m_dir.path());
    m_dm->ADOConnection2.setConnectionString(base + QStringLiteral("master"));
    m_dm->ADOConnection2.open();
    m_dm->ADOConnection2.engine().createDatabase(m_dm->ADOConnection2, QStringLiteral("test"));
    m_dm->ADOConnection1.setConnectionString(base + QStringLiteral("test"));
    m_dm->ADOConnection1.open();
    for (const QString& s : ddl)
        m_dm->ADOConnection1.exec(s);
}

// Members are destroyed in reverse order of declaration, so the data module and its connections go
// before the temporary folder is removed.
SetFixture::~SetFixture() = default;

int SetFixture::count(const QString& sql) {
    return m_dm->ADOConnection1.scalar(sql).toInt();
}

QStringList coreTablesDdl() {
    return {
        testengine::ddl(QStringLiteral("create table sjlog (id int not null primary key, czy varchar(20), "
                                       "title varchar(50), rq timestamp)")),
        testengine::ddl(QStringLiteral("create table bmbm (id int, parent int, bmbm varchar(12) not null "
                                       "primary key, bmmc varchar(40))")),
    };
}

QStringList reportDdl() {
    return {testengine::ddl(QStringLiteral(
        "create table report (form varchar(50) not null, id int, reportname varchar(50), report blob)"))};
}

int windowsNamed(const QString& name) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            ++n;
    return n;
}
