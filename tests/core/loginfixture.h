#pragma once
// A fresh "server" for the login tests: an empty data folder, INI file and
// key folder in a temporary directory, the program folder that holds the
// prepared sets the build wrote, and a data module connected to `master`.

#include "core/dm1pas.h"
#include "core/syspublic.h"
#include "tests/testengine.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class LoginFixture {
public:
    LoginFixture();
    ~LoginFixture();

    // On the PostgreSQL run, the INI file names the test server, so that the
    // connection dialog itself builds a server string: the register of this
    // fixture's own, the login of the test server (its password written in
    // clear, as by hand).
    void pointIniAtTheTestServer() {
        if (!testengine::onPostgres())
            return;
        const db::ConnectionString test(sys().base_conn_str);
        QSettings ini(iniFile(), QSettings::IniFormat);
        ini.setValue("servers/Provider", "postgresql");
        ini.setValue("servers/name", test.dataSource());
        ini.setValue("servers/fs", "0");
        ini.setValue("servers/user", test.value("User ID"));
        ini.setValue("servers/mm", test.value("Password"));
        ini.setValue("servers/Register", test.value("Database Prefix") + "kestrel_master");
        ini.sync();
        // The sets the dialog's string makes carry no prefix; this test is
        // the only one of its run that makes them.
    }

    QString dataDir() const { return m_dir.filePath("data"); }
    QString iniFile() const { return m_dir.filePath("kestrel.ini"); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    Tdm1& dm() { return *m_dm; }
    db::Connection& master() { return m_dm->ADOConnection2; }
    db::Connection& set() { return m_dm->ADOConnection1; }
    // True when the set's database file exists in the data folder.
    bool setExists(const QString& code) const;
    // The sample set restored as "test" and open on the set connection, the
    // administrator logged in with every right and the set's settings in the
    // login state; what the program writes beside itself goes below the
    // test's own folder.
    void logInToTheSampleSet();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm1> m_dm;
};
