#include "core/accountsets.h"

#include "core/schema/dialect.h"
#include "core/schema/schema.h"
#include "core/schema/setfile.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace accountsets {

namespace {

const schema::TableDef& registerTable() {
    const schema::TableDef* t = schema::findTable(QString::fromLatin1(kRegister));
    Q_ASSERT(t);
    return *t;
}

// The schema's DDL for the engine behind a connection.
QStringList createSql(db::Connection& connection, const schema::TableDef& table) {
    try {
        return schema::createTableSql(table, schema::dialectFor(connection.database()));
    } catch (const std::invalid_argument& e) {
        throw db::Error(QString::fromStdString(e.what()));
    }
}

// A database of this name that no register row names: left over from an
// earlier attempt when it is empty, unusable or holds a set's tables; any
// other database of the server is not ours to replace.
void removeStale(db::Connection& master, const QString& code) {
    const db::Engine& engine = master.engine();
    if (!engine.databaseExists(master, code))
        return;
    bool ours = true;
    try {
        db::Connection old(master.parsed().withCatalog(code));
        old.setConnectTimeout(master.connectTimeout());
        old.open();
        ours = old.database().tables().isEmpty() || engine.tableExists(old, QStringLiteral("ztxx"));
    } catch (const db::Error&) {
    }
    if (!ours)
        throw db::Error(QStringLiteral("a database %1 that is not an account set is in the way").arg(code));
    engine.dropDatabase(master, code);
}

} // namespace

QString normaliseCode(const QString& typed) {
    return typed.trimmed().toUpper();
}

bool startsWithDigit(const QString& code) {
    return !code.isEmpty() && code.at(0).isDigit();
}

bool isValidCode(const QString& code) {
    static const QRegularExpression valid(QStringLiteral("^[A-Z_][A-Z0-9_]{0,%1}$").arg(kMaxCodeLength - 1));
    return valid.match(code).hasMatch();
}

QString preparedSet(const QString& exeDir, const QString& name) {
    return QDir(QDir(exeDir).filePath(QStringLiteral("data"))).filePath(name);
}

bool registerExists(db::Connection& master) {
    return master.engine().tableExists(master, QLatin1String(kRegister));
}

bool firstRunSetup(db::Connection& master, const QString& exeDir) {
    try {
        for (const QString& sql : createSql(master, registerTable()))
            master.exec(sql);
        restoreSet(master, QLatin1String(kSampleCode), preparedSet(exeDir, QLatin1String(kSampleCode)));
    } catch (const db::Error&) {
        return false;
    }
    master.exec(QStringLiteral("insert into zwcl_ztmc (id, code, ztmc) values (1, ?, ?)"),
                {QString::fromLatin1(kSampleCode), QStringLiteral("实验帐套")});
    return true;
}

bool codeInUse(db::Connection& master, const QString& code) {
    return master
               .scalar(QStringLiteral("select count(*) from zwcl_ztmc where upper(code) = ?"),
                       {code.toUpper()})
               .toInt() > 0;
}

int nextId(db::Connection& master) {
    const QVariant top = master.scalar(QStringLiteral("select max(id) from zwcl_ztmc"));
    return top.isNull() ? 1 : top.toInt() + 1;
}

void registerSet(db::Connection& master, const QString& code, const QString& name) {
    master.exec(QStringLiteral("insert into zwcl_ztmc (id, code, ztmc) values (?, ?, ?)"),
                {nextId(master), code, name});
}

void restoreSet(db::Connection& master, const QString& code, const QString& file) {
    // The file is checked before anything of the server is touched.
    {
        schema::SqliteFile container(file, true);
        if (!QFileInfo::exists(file) || !container.db().isOpen() || !schema::readBackupMarker(container.db()))
            throw db::Error(QStringLiteral("not a prepared set: %1").arg(file));
    }
    const db::Engine& engine = master.engine();
    removeStale(master, code);
    engine.createDatabase(master, code);
    QString error;
    bool ok = false;
    {
        db::Connection set(master.parsed().withCatalog(code));
        set.setConnectTimeout(master.connectTimeout());
        try {
            set.open();
            ok = schema::restoreBackupFile(file, set.database(), &error);
            // A set made from a file is a bulk load: its first statements
            // are planned from statistics of its own rows.
            if (ok)
                set.engine().refreshStatistics(set);
        } catch (const db::Error& e) {
            error = e.message();
        }
    }
    if (!ok) {
        // Nothing half-made stays behind under the set's name.
        try {
            engine.dropDatabase(master, code);
        } catch (const db::Error&) {
        }
        throw db::Error(QStringLiteral("cannot make set %1: %2").arg(code, error));
    }
}

void restoreTemplate(db::Connection& master, const QString& code, const QString& exeDir) {
    restoreSet(master, code, preparedSet(exeDir, QStringLiteral("template")));
}

void writeOpening(db::Connection& set, const Opening& o) {
    // Unticked options keep the template's value.
    QString sql =
        QStringLiteral("update ztxx set qykjnf = ?, kjnf = ?, qykjyf = ?, kjyf = ?, kmcd1 = ?, kmcd2 = ?, "
                       "kmcd3 = ?, kmcd4 = ?, kmcd5 = ?, kmcd6 = ?");
    if (o.sameReviewer)
        sql += QStringLiteral(", bz1 = 1");
    if (o.editOthers)
        sql += QStringLiteral(", bz2 = 1");
    QVariantList values{o.year, o.year, o.month, o.month};
    for (int len : o.lengths)
        values << len;
    // Both or neither: settings of one year over balance rows of another
    // would leave every balance of the new set unfindable.
    db::Transaction t(set);
    set.exec(sql, values);
    set.exec(QStringLiteral("update accountcount set kjnf = ?"), {o.year});
    t.commit();
}

void dropSet(db::Connection& master, const QString& code) {
    master.engine().dropDatabase(master, code);
    master.exec(QStringLiteral("delete from zwcl_ztmc where code = ?"), {code});
}

} // namespace accountsets
