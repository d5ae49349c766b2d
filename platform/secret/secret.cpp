/*
 * Encrypts short texts with a per-user key under the libsodium secretbox scheme and opens them
 * again, marking the result with kPrefix so a stored value shows which form it is in. protect and
 * unprotect both fetch the key through key(), which reads the key file on every call and creates
 * it on first use. readKey tightens loose file rights and insists on the exact key length.
 * createKey writes the key under a temporary name before renaming it into place. The constructor
 * initialises libsodium before any of this runs, and a key that cannot be read or written throws
 * std::runtime_error.
 */
#include "platform/secret/secret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <stdexcept>

namespace secret {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// sodium_init returns a negative value only on failure; a repeated call after success is harmless,
// so every Protector may call it.
void initSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

QByteArray readKey(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read key file %1").arg(path));
    // Another user must never be able to read the key; a looser file is
    // tightened before it is used.
    if ((f.permissions() & ~(kOwnerOnly | QFile::ReadUser | QFile::WriteUser)) != 0)
        f.setPermissions(kOwnerOnly);
    // One byte more than a key is asked for, so a longer file shows up as damaged: 33 bytes read
    // differs from 32 just as a short read does.
    const QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        fail(QStringLiteral("key file %1 is damaged").arg(path));
    return key;
}

QByteArray createKey(const QString& path) {
    const QFileInfo info(path);
    QDir dir(info.absolutePath());
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            fail(QStringLiteral("cannot create folder %1").arg(dir.path()));
        // A folder made here is closed to other users as well as the key inside it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // Written under a temporary name with owner-only rights first, so the key
    // is never readable by others, and a half-written key is never used.
    const QString temp = path + QStringLiteral(".new");
    // A leftover temporary file from an earlier failed attempt would make the NewOnly open below
    // fail.
    QFile::remove(temp);
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !f.setPermissions(kOwnerOnly) ||
        f.write(key) != key.size() || !f.flush()) {
        f.close();
        QFile::remove(temp);
        fail(QStringLiteral("cannot write key file %1").arg(path));
    }
    f.close();
    // QFile::rename does not overwrite an existing file, so it fails when the key appeared under
    // its final name in the meantime.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        // Another instance may have created it meanwhile.
        if (QFileInfo::exists(path))
            return readKey(path);
        fail(QStringLiteral("cannot write key file %1").arg(path));
    }
    return key;
}

} // namespace

QString defaultKeyFile() {
    // A non-empty KESTREL_SECRET_DIR takes the place of the configuration folder; the file name is
    // secret.key either way.
    QString folder = qEnvironmentVariable("KESTREL_SECRET_DIR");
    if (folder.isEmpty())
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                     .filePath(QStringLiteral("kestrel"));
    return QDir(folder).filePath(QStringLiteral("secret.key"));
}

Protector::Protector(const QString& keyFile) : m_keyFile(keyFile) {
    initSodium();
}

bool Protector::isProtected(const QString& text) {
    return text.startsWith(QLatin1String(kPrefix));
}

QByteArray Protector::key() const {
    // Nothing is cached: the file is read again on each protect or unprotect.
    return QFileInfo::exists(m_keyFile) ? readKey(m_keyFile) : createKey(m_keyFile);
}

QString Protector::protect(const QString& plain) const {
    const QByteArray k = key();
    const QByteArray message = plain.toUtf8();
    // The box holds the nonce first, then the MAC and ciphertext; with 24 nonce bytes and 16 MAC
    // bytes, a 5-byte message needs 45 bytes.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A fresh random nonce each time, so protecting the same text twice gives two different
    // results.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k.constData()));
    return QLatin1String(kPrefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> Protector::unprotect(const QString& text) const {
    if (!isProtected(text))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(int(qstrlen(kPrefix))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Anything shorter than nonce plus MAC cannot be a box, and this check keeps the message size
    // computed below from going negative.
    if (!decoded || decoded.decoded.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray& box = decoded.decoded;
    const QByteArray k = key();
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype cipherSize = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray message(cipherSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    // Decryption fails on a different key or any altered byte, and the value is then treated as
    // unreadable.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), cipher,
                                   static_cast<unsigned long long>(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char*>(k.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

QString Protector::reveal(const QString& stored, bool* wasPlain) const {
    if (wasPlain)
        *wasPlain = false;
    if (!isProtected(stored)) {
        // An empty stored value counts as neither plain nor protected, so a caller has nothing to
        // write back for it.
        if (wasPlain)
            *wasPlain = !stored.isEmpty();
        return stored;
    }
    return unprotect(stored).value_or(QString());
}

} // namespace secret
