// update-sign: the release maker's tool for the updater's signed manifests.
//
//   update-sign keygen KEY_FILE          makes a key pair; the secret half goes
//                                        to KEY_FILE (owner-only), the public
//                                        half is printed as the update.ini line
//   update-sign sign KEY_FILE FOLDER     writes FOLDER/update.manifest naming
//                                        every file below FOLDER, signed
//
// It is not shipped with the program: the secret key never leaves the
// release maker's machine.

#include "updater/manifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "update-sign: %s\n", qPrintable(text));
    return 1;
}

int keygen(const QString& keyFile) {
    if (QFile::exists(keyFile))
        return fail(QStringLiteral("%1 exists already; not overwritten").arg(keyFile));
    const manifest::KeyPair keys = manifest::generate_keys();
    if (keys.secretKey.isEmpty())
        return fail(QStringLiteral("cannot make a key pair"));
    QFile out(keyFile);
    // Owner-only from the first byte on.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("cannot write %1: %2").arg(keyFile, out.errorString()));
    out.write(keys.secretKey.toBase64() + '\n');
    if (!out.flush())
        return fail(QStringLiteral("cannot write %1").arg(keyFile));
    std::printf("PublicKey=%s\n", keys.publicKey.toBase64().constData());
    return 0;
}

int sign(const QString& keyFile, const QString& folder) {
    QFile in(keyFile);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(keyFile));
    const QByteArray secretKey = QByteArray::fromBase64(in.readAll().trimmed());
    const QDir root(folder);
    if (!root.exists())
        return fail(QStringLiteral("no folder %1").arg(folder));

    QList<manifest::Entry> entries;
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = root.relativeFilePath(path);
        if (name == manifest::kFileName)
            continue;
        const auto entry = manifest::describe_file(path, name);
        if (!entry)
            return fail(QStringLiteral("cannot read %1").arg(path));
        entries << *entry;
    }
    std::sort(entries.begin(), entries.end(),
              [](const manifest::Entry& a, const manifest::Entry& b) { return a.name < b.name; });
    const QByteArray text = manifest::sign(entries, secretKey);
    if (text.isEmpty())
        return fail(QStringLiteral("cannot sign: not a secret key, or a file name with a line break"));
    QSaveFile out(root.filePath(manifest::kFileName));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    std::printf("%lld files signed in %s\n", static_cast<long long>(entries.size()),
                qPrintable(out.fileName()));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("keygen"))
        return keygen(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("sign"))
        return sign(args[1], args[2]);
    std::fprintf(stderr,
                 "usage: update-sign keygen KEY_FILE\n       update-sign sign KEY_FILE RELEASE_FOLDER\n");
    return 2;
}
