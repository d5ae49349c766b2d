/*
 * Runs Downloader against LocalHttpServer on loopback, with one table row per outcome: success, a
 * redirect, HTTP errors, both size limits, a stalled server, plain http leaving loopback, and an
 * unusable address. Each row checks the result and the single completed signal. It then checks
 * either the written bytes and final progress or that no file is left behind. A second case checks
 * that the total timeout ends a download that the stall timeout alone would have let run much
 * longer.
 */
#include "platform/download/download.h"
#include "tests/platform/download/local_http_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void download_data() {
        QTest::addColumn<QString>("address"); // a path on the local server, or a whole address
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error"); // part of the expected error text
        QTest::newRow("ok") << "/data" << true << "";
        QTest::newRow("redirect on loopback") << "/moved" << true << "";
        QTest::newRow("not found") << "/missing" << false << "下载失败";
        QTest::newRow("server error") << "/broken" << false << "下载失败";
        QTest::newRow("over the size limit") << "/big" << false << "大小上限";
        QTest::newRow("announced over the limit") << "/claims-big" << false << "大小上限";
        QTest::newRow("server stalls") << "/stall" << false << "超时";
        QTest::newRow("redirect to plain http outside") << "/escape" << false << "https";
        QTest::newRow("plain http outside") << "http://192.0.2.1/x" << false << "https";
        QTest::newRow("not an address") << "nothing" << false << "地址无效";
    }
    void download() {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QFETCH(QString, error);

        // 3000 bytes fits under the 4096-byte limit set below, while /big sends 5000 bytes and
        // must fail.
        const QByteArray data(3000, 'k');
        LocalHttpServer server;
        QVERIFY(server.listening());
        server.route("/data", data);
        server.route("/moved", HttpRoute{302, {}, (server.base() + "/data").toUtf8(), false, -1});
        server.route("/broken", HttpRoute{500, "oops", {}, false, -1});
        server.route("/big", QByteArray(5000, 'b'));
        // One real byte sits behind a claimed Content-Length of 1 << 30, so the size limit must be
        // enforced on the announced length, not only on the bytes received.
        server.route("/claims-big", HttpRoute{200, "x", {}, false, 1 << 30});
        server.route("/stall", HttpRoute{200, {}, {}, true, -1});
        server.route("/escape", HttpRoute{302, {}, "http://192.0.2.1/x", false, -1});

        QTemporaryDir dir;
        const QString file = dir.filePath("out.bin");
        download::Downloader d;
        download::Options o;
        o.maxBytes = 4096;
        // With 300 ms, /stall fails with the timeout message well inside the server's 15-second
        // lifetime.
        o.stallTimeoutMs = 300;
        o.totalTimeoutMs = 5000;
        d.setOptions(o);
        QSignalSpy progress(&d, &download::Downloader::progress);
        QSignalSpy completed(&d, &download::Downloader::completed);

        // Rows that start with / are paths on the local server; any other row is used as the whole
        // address.
        const QUrl url(address.startsWith('/') ? server.base() + address : address);
        const download::Result r = d.download(url, file);

        QCOMPARE(r.ok, ok);
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        QCOMPARE(completed.size(), 1);
        // The third argument of completed is the success flag.
        QCOMPARE(completed[0][2].toBool(), ok);
        if (ok) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), data);
            QCOMPARE(r.bytes, qint64(data.size()));
            QVERIFY(!progress.isEmpty());
            // The last progress report carries the full byte count, 3000.
            QCOMPARE(progress.last()[0].toLongLong(), qint64(data.size()));
        } else {
            QVERIFY2(!QFile::exists(file), "a failed download leaves no partial file");
        }
    }

    void totalTimeoutEndsASlowDownload() {
        LocalHttpServer server;
        server.route("/stall", HttpRoute{200, {}, {}, true, -1});
        QTemporaryDir dir;
        download::Downloader d;
        download::Options o;
        // The stall timeout alone would wait 10 s, so an elapsed time under 5 s shows that the 300
        // ms total timeout ended the download.
        o.stallTimeoutMs = 10000;
        o.totalTimeoutMs = 300;
        d.setOptions(o);
        QElapsedTimer t;
        t.start();
        const download::Result r = d.download(QUrl(server.base() + "/stall"), dir.filePath("x"));
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains("超时"));
        QVERIFY(t.elapsed() < 5000);
    }
};

// QTEST_GUILESS_MAIN gives a core application whose event loop carries the sockets and timers.
QTEST_GUILESS_MAIN(TestDownload)
#include "test_download.moc"
