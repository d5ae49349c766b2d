#include "loginfixture.h"

#include "password.h"
#include "syspublic.h"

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

bool LoginFixture::setExists(const QString& code) const {
    return testengine::databaseExists(sys().base_conn_str, code);
}
