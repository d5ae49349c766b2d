#pragma once
// A fresh "server" for the login tests: an empty data folder, INI file and
// key folder in a temporary directory, the program folder that holds the
// prepared sets the build wrote, and a data module connected to `master`.

#include "dm1pas.h"

#include <QTemporaryDir>

#include <memory>

class LoginFixture {
public:
    LoginFixture();
    ~LoginFixture();

    QString dataDir() const { return m_dir.filePath("data"); }
    QString iniFile() const { return m_dir.filePath("kestrel.ini"); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    Tdm1& dm() { return *m_dm; }
    db::Connection& master() { return m_dm->ADOConnection2; }
    db::Connection& set() { return m_dm->ADOConnection1; }
    // True when the set's database file exists in the data folder.
    bool setExists(const QString& code) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm1> m_dm;
};
