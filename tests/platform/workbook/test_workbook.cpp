#include "jpeg.h"
#include "workbook.h"
#include "zip.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    void cellReferences_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("ref");
        QTest::newRow("A1") << 0 << 0 << "A1";
        QTest::newRow("Z9") << 8 << 25 << "Z9";
        QTest::newRow("AA10") << 9 << 26 << "AA10";
        QTest::newRow("XFD") << 0 << 16383 << "XFD1";
    }
    void cellReferences() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, ref);
        QCOMPARE(workbook::cellReference(row, column), ref);
        int r = -1, c = -1;
        QVERIFY(workbook::parseCellReference(ref, &r, &c));
        QCOMPARE(r, row);
        QCOMPARE(c, column);
    }

    void workbookReadsBackCellsAndPictures() {
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QByteArray jpg = *jpeg::encode(img);
        workbook::Workbook book;
        auto& s = book.addSheet("明细账");
        s.setText(0, 0, "科目 <&> \"名称\"");
        s.setNumber(1, 2, -123456789, 2);
        s.setNumber(2, 2, 7, 0);
        s.setFormula(3, 2, "SUM(C2:C3)");
        s.setColumnWidth(2, 14.5);
        s.addPicture({4, 1, 20, 10, jpg});
        const workbook::Sheet first = s; // addSheet may move the sheets
        book.addSheet("第二页").setText(0, 0, "x");

        QTemporaryDir dir;
        const QString path = dir.filePath("a.xlsx");
        QString error;
        QVERIFY2(book.save(path, &error), qPrintable(error));
        auto back = workbook::Workbook::load(path, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->sheets().size(), 2);
        const auto& b = back->sheets()[0];
        QCOMPARE(b.name(), QString("明细账"));
        QCOMPARE(b.cells(), first.cells());
        QCOMPARE(b.columnWidth(2), 14.5);
        QCOMPARE(b.pictures().size(), 1);
        QCOMPARE(b.pictures()[0].jpeg, jpg);
        QCOMPARE(b.pictures()[0].row, 4);
        QCOMPARE(b.pictures()[0].widthPx, 20);
        QCOMPARE(back->sheets()[1].cell(0, 0).text, QString("x"));
    }

    void damagedArchivesAreRefused() {
        workbook::Workbook book;
        book.addSheet("a").setText(0, 0, QString(500, u'x'));
        const QByteArray good = book.toXlsx();
        QString error;
        QVERIFY(workbook::Workbook::fromXlsx(good, &error));
        QByteArray flipped = good;
        flipped[60] = char(flipped[60] ^ 0x55);
        QVERIFY(!workbook::Workbook::fromXlsx(flipped, &error));
        QVERIFY(!workbook::Workbook::fromXlsx(good.left(good.size() / 2), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!workbook::readZip(good, &error, 100)); // over the size limit
        QRandomGenerator rng(11);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = good;
            for (int k = 0; k < 4; ++k)
                bytes[int(rng.bounded(bytes.size()))] = char(rng.bounded(256));
            workbook::Workbook::fromXlsx(bytes, &error); // refused or read, never a crash
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
