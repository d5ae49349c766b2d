// Build-time tool: writes a prepared account set from the readable seed
// sources in resources/sets.
//   kestrel_mkset OUTPUT SET_CODE PROGRAM_VERSION SEED.sql...
// The written time is SOURCE_DATE_EPOCH when set, so that builds repeat.

#include "core/schema/setfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 5) {
        err << "usage: kestrel_mkset OUTPUT SET_CODE PROGRAM_VERSION SEED.sql...\n";
        return 2;
    }
    QStringList scripts;
    for (qsizetype i = 4; i < args.size(); ++i) {
        QFile f(args[i]);
        if (!f.open(QIODevice::ReadOnly)) {
            err << "cannot read " << args[i] << "\n";
            return 1;
        }
        scripts << QString::fromUtf8(f.readAll());
    }
    bool epochOk = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&epochOk);
    const QDateTime written =
        epochOk ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC) : QDateTime::currentDateTimeUtc();
    QString error;
    if (!schema::writeSetFile(args[1], args[2], args[3], scripts, written, &error)) {
        err << "kestrel_mkset: " << args[1] << ": " << error << "\n";
        return 1;
    }
    return 0;
}
