#pragma once
// The updater's inputs: the list file "Update.txt" beside the program, which
// names the files to delete and to download, and the settings file
// "update.ini", which holds the update server's base address and the public
// key that release manifests are checked against.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace updater {

inline const QString kListFile = QStringLiteral("Update.txt");
inline const QString kListSection = QStringLiteral("Set");
inline const QString kDeleteKey = QStringLiteral("DeleteFileList");
inline const QString kUpdateKey = QStringLiteral("UpdateFileList");
inline const QString kSettingsFile = QStringLiteral("update.ini");
inline const QString kDefaultBaseAddress = QStringLiteral("https://update.quorvane.example");

// Splits at every ","; an empty value gives no names, a trailing "," an empty
// last name, ",," an empty name between. Names are not trimmed.
QStringList split_list(const QString& value);

// Reads one key of an INI file the way the list file has always been read:
// sections and keys match without regard to case, the value is trimmed and
// loses one pair of surrounding quotes; a missing key reads as empty.
// nullopt when the file does not exist (or cannot be read).
std::optional<QString> read_ini_value(const QString& path, const QString& section, const QString& key);

struct UpdateSettings {
    QString baseAddress = kDefaultBaseAddress;
    QByteArray publicKey; // raw Ed25519 public key; empty: nothing can be verified
};

// Section "Update", keys "BaseAddress" and "PublicKey" (base64) of
// update.ini in folder; a missing file or key keeps the default.
UpdateSettings read_settings(const QString& folder);

} // namespace updater
