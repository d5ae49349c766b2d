// The edit under way of a data set's current row: what leaving the row does
// with it, and what a cancel puts back.

#include "platform/db/row_edit.h"

#include <QTest>

using namespace db;

// Registering both enums as metatypes lets them be QTest data columns and be read back with
// QFETCH; without it the table below would not compile.
Q_DECLARE_METATYPE(db::EditState)
Q_DECLARE_METATYPE(db::RowEdit::OnLeave)

class TestRowEdit : public QObject {
    Q_OBJECT
private slots:
    // Steps: o open, e edit, i insert, v a value set, d defaults set, x end.
    void whatLeavingTheRowDoes_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<EditState>("state");
        QTest::addColumn<RowEdit::OnLeave>("onLeave");
        using L = RowEdit::OnLeave;
        QTest::newRow("closed") << "" << EditState::Inactive << L::Nothing;
        QTest::newRow("browsing") << "o" << EditState::Browse << L::Nothing;
        // During an edit, Post is expected whether or not a value was set, unlike an insert, where
        // the set values decide.
        QTest::newRow("an edit is posted") << "oe" << EditState::Edit << L::Post;
        QTest::newRow("an edit nothing was set into is posted too") << "oev" << EditState::Edit << L::Post;
        // An insert with no value set must say Drop, so leaving the row throws away a blank new
        // row rather than posting it.
        QTest::newRow("a new row nobody typed into is dropped") << "oi" << EditState::Insert << L::Drop;
        QTest::newRow("a new row typed into is posted") << "oiv" << EditState::Insert << L::Post;
        // A defaults step after a value set must bring Drop back, so defaultsSet has to clear the
        // mark that valueSet left.
        QTest::newRow("a new row with only its defaults is dropped")
            << "oivd" << EditState::Insert << L::Drop;
        // The value set during the earlier edit must not count for the insert after end, so the
        // typed mark has to be reset between rows.
        QTest::newRow("typing into the row before is not typing into the new one")
            << "oevxi" << EditState::Insert << L::Drop;
        // Once end has posted the insert, the state is Browse again and leaving needs nothing.
        QTest::newRow("posted") << "oivx" << EditState::Browse << L::Nothing;
    }
    void whatLeavingTheRowDoes() {
        QFETCH(QString, steps);
        QFETCH(EditState, state);
        QFETCH(RowEdit::OnLeave, onLeave);
        RowEdit edit;
        // Steps run in order, and a character the switch does not know is skipped.
        for (QChar step : steps) {
            switch (step.toLatin1()) {
            case 'o':
                edit.open();
                break;
            case 'e':
                edit.beginEdit({1}, RowState::Unchanged);
                break;
            case 'i':
                edit.beginInsert();
                break;
            case 'v':
                edit.valueSet();
                break;
            case 'd':
                edit.defaultsSet();
                break;
            case 'x':
                edit.end();
                break;
            }
        }
        QCOMPARE(edit.state(), state);
        // isUnderWay has to agree with the state: true only in Edit or Insert.
        QCOMPARE(edit.isUnderWay(), state == EditState::Edit || state == EditState::Insert);
        QCOMPARE(edit.onLeave(), onLeave);
    }

    // What the row held when its edit began comes back with its pending
    // state, once; closing the set forgets it.
    void anEditGivesBackWhatTheRowHeld() {
        // The held row mixes an int, a non-Latin text and a null variant, so holds must compare by
        // value, nulls included.
        const QVariantList held{QVariant(7), QStringLiteral("现金"), QVariant()};
        RowEdit edit;
        edit.open();
        edit.beginEdit(held, RowState::Changed);
        QVERIFY(edit.holds(held));
        // This row differs only in its middle text, and that alone must make holds false.
        QVERIFY(!edit.holds({QVariant(7), QStringLiteral("银行"), QVariant()}));
        const RowEdit::Saved saved = edit.end();
        QCOMPARE(saved.values, held);
        QCOMPARE(saved.state, RowState::Changed);
        QCOMPARE(edit.state(), EditState::Browse);
        // A second end gives empty values, so the saved row is handed back only once.
        QVERIFY(edit.end().values.isEmpty());

        edit.beginEdit(held, RowState::New);
        // Closing while an edit is under way must leave the state Inactive and forget what was
        // held.
        edit.close();
        QCOMPARE(edit.state(), EditState::Inactive);
        QVERIFY(!edit.isUnderWay());
        QVERIFY(edit.end().values.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRowEdit)
#include "test_row_edit.moc"
