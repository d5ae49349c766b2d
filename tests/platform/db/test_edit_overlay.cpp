// What was edited of a data set's rows, kept beside the rows as read: a
// record only for the rows touched, rows added after the rows read, and the
// count of changes still to be written.

#include "platform/db/edit_overlay.h"

#include <QTest>

using namespace db;

class TestEditOverlay : public QObject {
    Q_OBJECT
private slots:
    void onlyTheRowsTouchedHaveARecord() {
        EditOverlay overlay(1000);
        QCOMPARE(overlay.handleCount(), 1000);
        QVERIFY(!overlay.find(0));
        QVERIFY(!overlay.find(999));
        QVERIFY(!overlay.find(-1));
        EditOverlay::Edit& e = overlay.of(500);
        e.state = RowState::Changed;
        e.values = {QStringLiteral("改")};
        QCOMPARE(overlay.find(500), &e);
        QVERIFY(!overlay.find(499) && !overlay.find(501));
        // Asked again, the same record: nothing is made twice.
        QCOMPARE(&overlay.of(500), &e);
        QCOMPARE(overlay.pendingCount(), 1);
    }

    // The data set holds on to one record while it makes others (a post
    // writes the row and then marks it written).
    void aRecordStaysWhereItIsWhileOthersAreMade() {
        EditOverlay overlay(5000);
        EditOverlay::Edit& first = overlay.of(0);
        first.values = {1};
        const int added = overlay.add(EditOverlay::Edit{RowState::New, false, {2}, {}});
        const EditOverlay::Edit* firstAdded = overlay.find(added);
        for (int h = 1; h < 5000; ++h)
            overlay.of(h).state = RowState::Changed;
        for (int i = 0; i < 2000; ++i)
            overlay.add(EditOverlay::Edit{RowState::New, false, {i}, {}});
        QCOMPARE(overlay.find(0), &first);
        QCOMPARE(first.values, (QVariantList{1}));
        QCOMPARE(overlay.find(added), firstAdded);
        QCOMPARE(firstAdded->values, (QVariantList{2}));
    }

    // Rows added are handles after the rows read, in the order added; a row
    // gone or written no longer counts as pending.
    void rowsAddedComeAfterTheRowsRead() {
        EditOverlay overlay(3);
        QCOMPARE(overlay.add(EditOverlay::Edit{RowState::New, false, {QStringLiteral("a")}, {}}), 3);
        QCOMPARE(overlay.add(EditOverlay::Edit{RowState::New, false, {QStringLiteral("b")}, {}}), 4);
        QCOMPARE(overlay.handleCount(), 5);
        QCOMPARE(overlay.find(4)->values, (QVariantList{QStringLiteral("b")}));
        overlay.of(1).state = RowState::Deleted;
        overlay.of(2).state = RowState::Unchanged; // written since
        QCOMPARE(overlay.pendingCount(), 3);
        overlay.find(3)->gone = true; // a new row dropped
        QCOMPARE(overlay.pendingCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestEditOverlay)
#include "test_edit_overlay.moc"
