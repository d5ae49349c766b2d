#pragma once
// The server connection's rules: the INI file beside the program, where the
// embedded engine keeps its databases, and the base connection string that
// every connection extends by a database name.

#include <QString>

#include <optional>

namespace secret {
class Protector;
}

namespace serverlink {

inline constexpr char kLocal[] = "#local#";
inline constexpr char kSection[] = "servers";
// The embedded engine, used when the INI file names no provider.
inline constexpr char kDefaultProvider[] = "sqlite";

// The answers of the connection dialog, as kept in section "servers".
struct Entries {
    QString server = QString::fromLatin1(kLocal);
    QString user = QStringLiteral("sa");
    QString password; // in clear here; protected in the file
    bool windowsAuth = true;
};

// The INI file the program keeps the connection dialog's answers in
// (KESTREL_INI_FILE overrides it): iniPathFor the program's path and the
// user's own folder of the program, the one whose "data" the databases go
// to when the program's folder is not writable.
QString iniPath();
// The program's path with ".ini" appended, when that file can be written or
// made; else the file of that name in `userFolder`, beside the user's data
// folder.
QString iniPathFor(const QString& programFile, const QString& userFolder);
// The INI file an installation puts beside the program (KESTREL_INI_FILE
// overrides it). A key that the file at `path` given to the readers below
// does not hold is read from it: an installation's server, provider and
// register hold for every user.
QString installedIniPath();

// Reads section "servers"; `passwordWasPlain` tells that "mm" held a value
// written in clear, which the next successful connection writes protected.
Entries readIni(const QString& path, const secret::Protector& protector, bool* passwordWasPlain = nullptr);
// "Provider" (never written by the program).
QString readProvider(const QString& path);
// "Register": on a server engine, the database that holds the register of
// the sets (the engine's default when empty); never written by the program.
QString readRegister(const QString& path);
// Writes "name", "user", "mm" (protected) and "fs" ("1"/"0"); false when
// the file could not be written. Throws std::runtime_error, with nothing
// written, when the password cannot be protected.
bool writeIni(const QString& path, const Entries& entries, const secret::Protector& protector);

// This computer's name as the system reports it.
QString computerName();
// True for this computer's name, "#local#", "localhost", "." and loop-back addresses.
bool isThisComputer(const QString& server);

// Where the embedded engine keeps master and the sets: KESTREL_DATA_DIR when
// set, else `exeDir`/data when that folder is writable, else a per-user data
// folder. The folder is created when missing.
QString dataFolder(const QString& exeDir);

// The base connection string, ending in "Initial Catalog=", or nothing when
// the entries cannot reach a server: on the embedded engine a server other
// than this computer; on any engine a login name or password holding ";",
// which would split the string and could change where it connects.
// On a server engine a non-empty `registerName` names the register database.
std::optional<QString> baseConnectionString(const QString& provider, const Entries& entries,
                                            const QString& dataFolder, const QString& registerName = {});

} // namespace serverlink
