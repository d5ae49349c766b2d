/*
 * Checks secret::Protector end to end. The key file appears only on the first protect, holds 32
 * bytes and grants no group or other permissions. Protect and unprotect round-trip text, giving a
 * fresh result each time, and reveal tells plain values from protected ones. Another key, altered
 * text or an undecodable payload opens nothing. Each test keeps its key files in its own temporary
 * directory.
 */
#include "platform/secret/secret.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestSecret : public QObject {
    Q_OBJECT
private slots:
    void keyFileIsMadeOnFirstUseForItsOwnerOnly() {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath("cfg/secret.key");
        secret::Protector p(keyFile);
        // Construction alone writes nothing to disk.
        QVERIFY(!QFileInfo::exists(keyFile));
        p.protect("x");
        QVERIFY(QFileInfo::exists(keyFile));
        QCOMPARE(QFileInfo(keyFile).size(), 32);
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther;
        QCOMPARE(QFile::permissions(keyFile) & others, QFile::Permissions());
        // The same key serves the next run.
        const QString stored = p.protect("pw");
        // A second protector on the same path reads the existing key rather than making a new one.
        QCOMPARE(secret::Protector(keyFile).unprotect(stored), std::optional<QString>("pw"));
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QString("s3cret;Data Source=x");
        QTest::newRow("chinese") << QString("密码 123 ");
    }
    void roundTrip() {
        QFETCH(QString, plain);
        QTemporaryDir dir;
        secret::Protector p(dir.filePath("k"));
        const QString stored = p.protect(plain);
        QVERIFY(secret::Protector::isProtected(stored));
        // Skipped for empty input, which every string contains.
        if (!plain.isEmpty())
            QVERIFY(!stored.contains(plain));
        QCOMPARE(p.unprotect(stored), std::optional<QString>(plain));
        // Each protection uses a fresh nonce.
        QVERIFY(p.protect(plain) != stored);
    }

    void plainValueIsToldApartAndRevealedOnce() {
        QTemporaryDir dir;
        secret::Protector p(dir.filePath("k"));
        bool wasPlain = false;
        // Unprotected text passes through unchanged and is flagged through wasPlain.
        QCOMPARE(p.reveal("hand-written", &wasPlain), QString("hand-written"));
        QVERIFY(wasPlain);
        QCOMPARE(p.reveal(p.protect("hand-written"), &wasPlain), QString("hand-written"));
        QVERIFY(!wasPlain);
        // An empty value reveals as empty and is not flagged as plain.
        QCOMPARE(p.reveal(QString(), &wasPlain), QString());
        QVERIFY(!wasPlain);
        QVERIFY(!p.unprotect("hand-written"));
    }

    void otherKeyOrAlteredTextDoesNotOpen() {
        QTemporaryDir dir;
        secret::Protector mine(dir.filePath("a")), theirs(dir.filePath("b"));
        const QString stored = mine.protect("pw");
        QVERIFY(!theirs.unprotect(stored));
        // reveal yields an empty string when the text does not open.
        QCOMPARE(theirs.reveal(stored), QString());
        QString altered = stored;
        // The character three from the end always changes: an A becomes B, and anything else
        // becomes A.
        altered[altered.size() - 3] = altered[altered.size() - 3] == QChar('A') ? QChar('B') : QChar('A');
        QVERIFY(!mine.unprotect(altered));
        QVERIFY(!mine.unprotect(QString(secret::kPrefix) + "!!not base64!!"));
    }
};

QTEST_GUILESS_MAIN(TestSecret)
#include "test_secret.moc"
