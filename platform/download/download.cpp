/*
 * Downloads one address into a file and blocks until it is done. Only https is accepted, or plain
 * http to a literal loopback address, and each redirect is checked the same way. The transfer runs
 * in a local event loop that ignores user input, and each chunk is written as soon as it arrives.
 * A byte cap, a stall timeout and an overall deadline can each abort it. Every outcome passes
 * through one finish step, which removes the file on failure and emits completed.
 */
#include "platform/download/download.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <unistd.h>

namespace download {

namespace {

bool isLoopback(const QUrl& address) {
    // Only literal addresses: a name could be made to resolve elsewhere.
    const QHostAddress host(address.host());
    // A host name such as "localhost" gives a null address here, so it never counts as loopback.
    return !host.isNull() && host.isLoopback();
}

// A redirect must pass the address rule and may not step down from an
// outside address to a plain-http one.
QString redirectRefusal(const QUrl& from, const QUrl& to) {
    const QString why = addressRefusal(to);
    if (!why.isEmpty())
        return why;
    // Only a loopback origin may redirect to plain http, and addressRefusal has already limited
    // such a target to another loopback address.
    if (to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 && !isLoopback(from))
        return QStringLiteral("不允许转向非 https 地址");
    return QString();
}

} // namespace

QString addressRefusal(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty())
        return QStringLiteral("地址无效");
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http") && isLoopback(address))
        return QString();
    return QStringLiteral("只允许 https 地址");
}

Downloader::Downloader(QObject* parent) : QObject(parent) {}

Result Downloader::download(const QUrl& address, const QString& file) {
    Result result;
    // Runs for refusals before the file is opened too, so a failure removes any file already at
    // that path.
    auto finish = [&](const QString& error) {
        result.ok = error.isEmpty();
        result.error = error;
        if (!result.ok)
            QFile::remove(file);
        emit completed(address.toString(), file, result.ok, result.error);
        return result;
    };

    const QString refusal = addressRefusal(address);
    if (!refusal.isEmpty())
        return finish(refusal);

    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return finish(QStringLiteral("无法写入文件：") + out.errorString());

    QNetworkAccessManager manager;
    // A proxy is never asked for a local address.
    if (isLoopback(address))
        manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(address);
    // With this policy a redirect waits until redirectAllowed is emitted, and a refused one is
    // aborted by fail instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_options.maxRedirects);
    request.setTransferTimeout(m_options.stallTimeoutMs);

    QNetworkReply* reply = manager.get(request);
    QString error;
    QUrl current = address;
    // Keeps the first reason: the abort may cause further failures whose reasons are dropped.
    auto fail = [&](const QString& why) {
        if (error.isEmpty())
            error = why;
        reply->abort();
    };
    auto take = [&] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || !error.isEmpty())
            return;
        // Checked before writing. With maxBytes 1000, 900 bytes written and a 200-byte chunk, the
        // download fails and nothing from that chunk is written.
        if (result.bytes + chunk.size() > m_options.maxBytes)
            return fail(QStringLiteral("文件超过大小上限"));
        if (out.write(chunk) != chunk.size())
            return fail(QStringLiteral("写入文件失败：") + out.errorString());
        result.bytes += chunk.size();
    };

    QEventLoop loop;
    connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& to) {
        const QString why = redirectRefusal(current, to);
        if (!why.isEmpty())
            return fail(why);
        current = to;
        emit reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::readyRead, reply, take);
    connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        // total is -1 when the server declares no size, so only a declared size over the cap fails
        // here.
        if (total > m_options.maxBytes)
            return fail(QStringLiteral("文件超过大小上限"));
        emit progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, [&] { fail(QStringLiteral("下载超时")); });
    deadline.start(m_options.totalTimeoutMs);

    // A reply already finished would never emit finished again, so the loop is skipped.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    if (error.isEmpty()) {
        // With error still empty, a cancel can only come from the stall timeout, since fail sets
        // error before it aborts.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            error = QStringLiteral("下载超时");
        else if (reply->error() != QNetworkReply::NoError)
            error = QStringLiteral("下载失败：") + reply->errorString();
    }
    if (error.isEmpty()) {
        // Drains bytes that arrived after the last readyRead.
        take();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A missing status reads as 0 and is refused as "服务器回答 0".
        if (error.isEmpty() && (status < 200 || status > 299))
            error = QStringLiteral("服务器回答 %1").arg(status);
    }
    // A file reported as downloaded must be on disk, not only in a cache.
    if (error.isEmpty() && (!out.flush() || ::fsync(out.handle()) != 0))
        error = QStringLiteral("写入文件失败：") + out.errorString();
    out.close();
    return finish(error);
}

} // namespace download
