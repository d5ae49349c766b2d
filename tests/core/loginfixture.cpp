/*
 * LoginFixture starts from a reset sys(), points the program's data, INI and secret folders at its
 * temporary directory through environment variables, starts a fresh server there and opens the
 * master connection. logInToTheSampleSet then runs the first-run setup, opens the set test and
 * fills sys() as for the administrator with every right and the set's stored settings. The
 * destructor drops the data module before resetting sys() again.
 */
#include "tests/core/loginfixture.h"

#include "core/accountsets.h"
#include "core/password.h"
#include "core/setsettings.h"
#include "core/syspublic.h"

#include <QDir>
#include <QFileInfo>

LoginFixture::LoginFixture() {
    resetSys();
    password::setLimits(password::Limits::Minimum);
    QDir().mkpath(dataDir());
    qputenv("KESTREL_DATA_DIR", dataDir().toUtf8());
    qputenv("KESTREL_INI_FILE", iniFile().toUtf8());
    qputenv("KESTREL_SECRET_DIR", m_dir.filePath("secret").toUtf8());
    sys().exe_dir = QStringLiteral(KESTREL_BIN_DIR);
    sys().base_conn_str = testengine::freshServer(dataDir());
    m_dm = std::make_unique<Tdm1>();
    master().setConnectionString(sys().base_conn_str + QStringLiteral("master"));
    master().open();
}

LoginFixture::~LoginFixture() {
    m_dm.reset();
    resetSys();
}

void LoginFixture::logInToTheSampleSet() {
    accountsets::firstRunSetup(master(), sys().exe_dir);
    set().setConnectionString(sys().base_conn_str + QStringLiteral("test"));
    set().open();
    SysPublic& s = sys();
    // firstRunSetup reads the build's program folder first; only afterwards is exe_dir moved below
    // the test's folder.
    s.exe_dir = path(QStringLiteral("program"));
    s.set_code = QStringLiteral("test");
    s.set_name = QStringLiteral("实验帐套");
    s.operator_id = 1;
    s.operator_name = QStringLiteral("管理员");
    s.right_entry = QStringLiteral("1");
    s.rights = right_flag::all;
    apply_set_settings(*read_set_settings(set()), s);
}

bool LoginFixture::setExists(const QString& code) const {
    return testengine::databaseExists(sys().base_conn_str, code);
}
