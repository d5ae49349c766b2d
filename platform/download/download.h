#pragma once
// Blocking download of one address to one file. The caller's thread waits in a
// local event loop that takes no user input, so a window cannot start a second
// run while one is busy, yet sockets (and a test's local server) keep working.
//
// Only https is fetched from the outside; plain http is accepted for loopback
// addresses alone, which is what the tests serve from. Redirects are followed
// only to addresses that pass the same rule.

#include <QObject>
#include <QString>
#include <QUrl>

namespace download {

struct Options {
    // No byte moving for this long ends the download (also covers connecting).
    int stallTimeoutMs = 30000;
    // The whole download may take no longer than this.
    int totalTimeoutMs = 600000;
    // More bytes than this (announced or received) ends the download.
    qint64 maxBytes = 256LL * 1024 * 1024;
    int maxRedirects = 5;
};

struct Result {
    bool ok = false;
    QString error; // empty on success
    qint64 bytes = 0;
};

// Empty when the address may be fetched, else why not.
QString addressRefusal(const QUrl& address);

class Downloader : public QObject {
    Q_OBJECT
public:
    explicit Downloader(QObject* parent = nullptr);

    void setOptions(const Options& options) { m_options = options; }
    const Options& options() const { return m_options; }

    // Downloads address into file (created or truncated), flushed to disk on
    // success. On failure the file is removed, so no partial file is left.
    Result download(const QUrl& address, const QString& file);

signals:
    // total is -1 while the size is unknown.
    void progress(qint64 received, qint64 total);
    // Raised after every download, successful or not.
    void completed(const QString& source, const QString& dest, bool ok, const QString& error);

private:
    Options m_options;
};

} // namespace download
