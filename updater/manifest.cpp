/*
 * Builds, signs and checks the release manifest with libsodium Ed25519 detached signatures. sign
 * writes one line per entry after the header and appends a signature line over every byte before
 * it. verify splits that line off again and checks the signature before it parses any entry.
 * describe_file hashes a file on disk, both for signing and for comparing a download with its
 * entry.
 */
#include "updater/manifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sodium.h>

namespace manifest {

namespace {

const QByteArray kHeader = "kestrel-update-manifest 1\n";
const QByteArray kSignature = "signature ";

bool ready() {
    // sodium_init returns 0 on first success and 1 when already initialised, so only a negative
    // value means failure.
    return sodium_init() >= 0;
}

} // namespace

KeyPair generate_keys() {
    KeyPair k;
    // On failure both keys stay empty, which the caller detects through an empty secret key.
    if (!ready())
        return k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

std::optional<Entry> describe_file(const QString& path, const QString& name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    Entry e;
    e.name = name;
    e.size = file.size();
    e.sha256 = hash.result();
    e.executable = QFileInfo(path).isExecutable();
    return e;
}

QByteArray sign(const QList<Entry>& entries, const QByteArray& secretKey) {
    if (!ready() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray body = kHeader;
    for (const Entry& e : entries) {
        // A line break in a name would start a new manifest line, and a digest other than 32 bytes
        // would not give the 64 hex digits verify demands, so either empties the whole result.
        if (e.name.contains(u'\n') || e.name.contains(u'\r') || e.sha256.size() != 32)
            return {};
        // A 10-byte executable named bin/tool gives its 64 hex digits, then " 10 x bin/tool" and a
        // newline.
        body += e.sha256.toHex() + ' ' + QByteArray::number(e.size) + ' ' + (e.executable ? "x " : "- ") +
                e.name.toUtf8() + '\n';
    }
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(body.constData()), body.size(),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return body + kSignature + signature.toBase64() + '\n';
}

std::optional<QList<Entry>> verify(const QByteArray& text, const QByteArray& publicKey, QString* why) {
    auto refuse = [why](const QString& reason) -> std::optional<QList<Entry>> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!ready())
        return refuse(QStringLiteral("签名库无法初始化"));
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return refuse(QStringLiteral("未设置有效的升级公钥"));
    if (text.size() > kMaxSize)
        return refuse(QStringLiteral("签名清单过大"));

    // The last occurrence is used; body keeps everything up to and including that newline, the
    // exact bytes sign signed.
    const qsizetype at = text.lastIndexOf("\n" + kSignature);
    if (at < 0)
        return refuse(QStringLiteral("签名清单没有签名"));
    const QByteArray body = text.left(at + 1);
    // Strict decoding turns malformed base64 into an empty array, which then fails the length
    // check; trimmed drops the final newline.
    const QByteArray signature = QByteArray::fromBase64(text.mid(at + 1 + kSignature.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (signature.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                    reinterpret_cast<const unsigned char*>(body.constData()), body.size(),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return refuse(QStringLiteral("签名清单的签名不符"));

    // Signed by the release key from here on; still parsed strictly.
    if (!body.startsWith(kHeader))
        return refuse(QStringLiteral("签名清单格式不符"));
    QList<Entry> entries;
    QSet<QString> names;
    const QList<QByteArray> lines = body.mid(kHeader.size()).split('\n');
    // A body ending in a newline splits into one empty piece more than it has lines, so two
    // entries give three pieces and two are read.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) { // the last piece is after the final line break
        const QList<QByteArray> f = lines[i].split(' ');
        if (f.size() < 4)
            return refuse(QStringLiteral("签名清单格式不符"));
        Entry e;
        bool sizeOk = false;
        e.sha256 = QByteArray::fromHex(f[0]);
        e.size = f[1].toLongLong(&sizeOk);
        e.executable = f[2] == "x";
        // The name is the rest of the line after three fields and three spaces, so a name with
        // spaces stays whole.
        e.name = QString::fromUtf8(lines[i].mid(f[0].size() + f[1].size() + f[2].size() + 3));
        // Any bad field refuses the whole manifest, as does a name seen on an earlier line.
        if (!sizeOk || e.size < 0 || f[0].size() != 64 || e.sha256.size() != 32 ||
            (f[2] != "x" && f[2] != "-") || e.name.isEmpty() || names.contains(e.name))
            return refuse(QStringLiteral("签名清单格式不符"));
        names.insert(e.name);
        entries << e;
    }
    return entries;
}

} // namespace manifest
