/*
 * A QTcpServer drives everything through signals. Each pending connection is counted and then
 * either refused or wired so that its readyRead feeds serve. serve buffers bytes per socket until
 * the header ends, looks the path up in the route table and writes one canned response. Tests fill
 * the routes before sending requests and read requested() afterwards to see which paths arrived. A
 * single-shot timer and the destructor both call shutDown.
 */
#pragma once
// A tiny HTTP/1.1 server for tests: listens on 127.0.0.1 only, answers GET
// requests from a fixed table of paths, takes a bounded number of
// connections and shuts itself down after its lifetime, so a test that goes
// wrong can never leave it serving.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// One canned response; a path with no route gets a 404 with the body not found.
struct HttpRoute {
    int status = 200;
    QByteArray body;
    QByteArray location;         // sent as Location: (redirects)
    bool stall = false;          // accept the request, never answer
    qint64 announcedLength = -1; // Content-Length to claim instead of the body's
};

class LocalHttpServer {
public:
    explicit LocalHttpServer(int lifetimeMs = 15000, int maxConnections = 64)
        : m_maxConnections(maxConnections) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        // Port 0 lets the system pick a free port, and base() reads that port back, so base() only
        // means something after listen succeeded.
        m_server.listen(QHostAddress::LocalHost, 0);
        m_lifetime.setSingleShot(true);
        QObject::connect(&m_lifetime, &QTimer::timeout, &m_server, [this] { shutDown(); });
        m_lifetime.start(lifetimeMs);
    }
    ~LocalHttpServer() { shutDown(); }

    bool listening() const { return m_server.isListening(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void route(const QString& path, const HttpRoute& r) { m_routes.insert(path, r); }
    void route(const QString& path, const QByteArray& body) {
        m_routes.insert(path, HttpRoute{200, body, {}, false, -1});
    }
    const QStringList& requested() const { return m_requested; }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Refused connections are counted too, so once the limit is passed every later
            // connection is aborted.
            if (++m_connections > m_maxConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void serve(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Waits for the blank line that ends the header; the body of a request is never read.
        if (!buffer.contains("\r\n\r\n") || buffer.size() > 65536)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        // The path is the second word of the request line, percent-decoded, and a request line
        // with fewer than two words gives an empty path.
        const QString path = requestLine.size() > 1 ? QUrl::fromPercentEncoding(requestLine[1]) : QString();
        m_requested << path;
        const HttpRoute r = m_routes.value(path, HttpRoute{404, "not found", {}, false, -1});
        // A stalled request is still recorded but gets no reply, and its socket stays open until
        // the client gives up or shutDown aborts it.
        if (r.stall)
            return;
        // Every status gets the same placeholder reason phrase, and the connection is closed after
        // this one response.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nConnection: close\r\n";
        out += "Content-Length: " +
               QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : r.body.size()) + "\r\n";
        if (!r.location.isEmpty())
            out += "Location: " + r.location + "\r\n";
        out += "\r\n" + r.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    void shutDown() {
        m_server.close();
        // Accepted sockets are children of the server, so this loop reaches every live connection,
        // stalled ones included.
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            socket->abort();
    }

    QTcpServer m_server;
    QTimer m_lifetime;
    QHash<QString, HttpRoute> m_routes;
    // Holds the partial request bytes for each socket; an entry is dropped once a full header has
    // been read.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QStringList m_requested;
    int m_connections = 0;
    int m_maxConnections;
};
