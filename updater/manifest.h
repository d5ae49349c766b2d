#pragma once
// The release manifest: one readable text file on the update server, beside
// the program files, that names every file of a release with its size and
// SHA-256 and is signed as a whole with the release key (Ed25519). The
// updater puts a downloaded file in place only when it matches an entry of
// a manifest whose signature checks out against the installation's key.
//
//   kestrel-update-manifest 1
//   <sha-256 hex> <size> <x or -> <name>      one line per file; x: executable
//   signature <base64 Ed25519 signature of every byte above this line>

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace manifest {

inline const QString kFileName = QStringLiteral("update.manifest");
inline constexpr qint64 kMaxSize = 4 * 1024 * 1024;

struct Entry {
    QString name; // relative, "/"-separated
    qint64 size = 0;
    QByteArray sha256; // raw 32 bytes
    bool executable = false;
};

struct KeyPair {
    QByteArray publicKey; // raw 32 bytes
    QByteArray secretKey; // raw 64 bytes
};

KeyPair generate_keys();

// Size and digest of a file on disk; nullopt when it cannot be read.
std::optional<Entry> describe_file(const QString& path, const QString& name);

// The signed manifest text for entries; empty when a name cannot be written
// into the format (line breaks) or the key is not a secret key.
QByteArray sign(const QList<Entry>& entries, const QByteArray& secretKey);

// The entries of a manifest whose signature verifies against publicKey;
// otherwise nullopt and the reason in why.
std::optional<QList<Entry>> verify(const QByteArray& text, const QByteArray& publicKey, QString* why);

} // namespace manifest
