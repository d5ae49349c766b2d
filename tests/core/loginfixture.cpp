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
    sys().base_conn_str = QStringLiteral("Provider=sqlite;Data Source=%1;Initial Catalog=").arg(dataDir());
    m_dm = std::make_unique<Tdm1>();
    master().setConnectionString(sys().base_conn_str + QStringLiteral("master"));
    master().open();
}

LoginFixture::~LoginFixture() {
    m_dm.reset();
    resetSys();
}

bool LoginFixture::setExists(const QString& code) const {
    return QFileInfo::exists(QDir(dataDir()).filePath(code + ".db"));
}
