/*
 * Checks the jpeg wrapper. A synthetic image must survive an encode and a decode with its size and
 * roughly its colours intact. Damaged or foreign bytes must make decode return nothing with an
 * error text instead of ending the process. Random damage comes from a fixed seed, so any failure
 * can be run again.
 */
#include "platform/jpeg/jpeg.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
// A 64x48 red image whose top-left 32x24 quarter is blue.
QImage sample() {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            img.setPixel(x, y, qRgb(20, 60, 220));
    return img;
}
} // namespace

class TestJpeg : public QObject {
    Q_OBJECT
private slots:
    void encodeDecodeKeepsSizeAndColours() {
        QString error;
        auto bytes = jpeg::encode(sample(), 95, &error);
        QVERIFY2(bytes, qPrintable(error));
        QVERIFY(jpeg::looksLikeJpeg(*bytes));
        auto back = jpeg::decode(*bytes, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->size(), QSize(64, 48));
        // Both probe points sit well inside their colour areas, away from the edge where
        // compression blurs colours, and a tolerance of 16 per channel allows for lossy encoding.
        const QColor blue = back->pixelColor(8, 8), red = back->pixelColor(50, 40);
        QVERIFY(qAbs(blue.blue() - 220) < 16 && qAbs(blue.red() - 20) < 16);
        QVERIFY(qAbs(red.red() - 200) < 16 && qAbs(red.blue() - 40) < 16);
    }

    void corruptFilesGiveAnErrorNotAnExit_data() {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("scramble");
        QTest::newRow("header only") << 20 << false;
        QTest::newRow("scrambled header") << -1 << true;
        QTest::newRow("not jpeg") << 0 << false;
    }
    void corruptFilesGiveAnErrorNotAnExit() {
        QFETCH(int, cut);
        QFETCH(bool, scramble);
        QByteArray bytes = *jpeg::encode(sample());
        if (cut > 0)
            bytes.truncate(cut);
        // A cut of 0 swaps in bytes that are not JPEG at all, while a cut of -1 keeps the whole
        // file so that only the scrambling damages it.
        if (cut == 0)
            bytes = "GIF89a...";
        if (scramble)
            for (int i = 4; i < 200 && i < bytes.size(); i += 3)
                bytes[i] = char(0xff);
        QString error;
        QVERIFY(!jpeg::decode(bytes, &error));
        QVERIFY(!error.isEmpty());
    }

    void randomDamageNeverCrashes() {
        const QByteArray good = *jpeg::encode(sample());
        QRandomGenerator rng(7);
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes = good;
            // Eight random bytes are overwritten, never the first two, so the damage falls after
            // the two-byte start marker.
            for (int k = 0; k < 8; ++k)
                bytes[2 + int(rng.bounded(bytes.size() - 2))] = char(rng.bounded(256));
            QString error;
            auto image = jpeg::decode(bytes, &error);
            // Decode either returns a usable image or returns nothing with an error text.
            QVERIFY(image ? !image->isNull() : !error.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestJpeg)
#include "test_jpeg.moc"
