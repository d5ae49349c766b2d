/*
 * Tests the set-information dialog Tztxx on the maintenance fixture's set: the values its labels
 * show, which operator may change its two options, and that closing it writes the options to ztxx
 * and into sys().
 */
#include "core/ztxx.h"
#include "platform/dialogs/dialogs.h"
#include "tests/core/maintfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

class TestZtxx : public QObject {
    Q_OBJECT
private slots:
    void showsTheSettingsOfTheSet() {
        MaintFixture fx;
        // Only the fourth label follows kjyf, moving to 2026年3月, while the third label keeps
        // 2026年1月.
        fx.set().exec("update ztxx set kjyf = 3");
        Tztxx d;
        QCOMPARE(d.valueLabel(1)->text(), QString("test--实验帐套"));
        QCOMPARE(d.valueLabel(2)->text(), QString("4-3-2-2-2-2"));
        QCOMPARE(d.valueLabel(3)->text(), QString("2026年1月"));
        QCOMPARE(d.valueLabel(4)->text(), QString("2026年3月"));
    }

    // The administrator is operator 1, also when renamed; a namesake is not.
    void onlyTheAdministratorChangesTheOptions_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        // Access goes by operator_id alone: id 1 is enabled under any name, while id 2 is not,
        // even when named 管理员.
        QTest::newRow("administrator") << 1 << "管理员" << true;
        QTest::newRow("renamed administrator") << 1 << "老板" << true;
        QTest::newRow("namesake") << 2 << "管理员" << false;
    }
    void onlyTheAdministratorChangesTheOptions() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        MaintFixture fx;
        sys().operator_id = id;
        sys().operator_name = name;
        Tztxx d;
        QCOMPARE(d.sameReviewerBox()->isEnabled(), enabled);
        QCOMPARE(d.editOthersBox()->isEnabled(), enabled);
    }

    void closingWritesTheOptionAndAppliesIt() {
        MaintFixture fx;
        {
            Tztxx d;
            d.editOthersBox()->setChecked(true);
            // Closing by reject still saves: bz2 becomes 1 from the checked box, bz1 stays 0, and
            // sys() takes both values.
            d.reject(); // the close box
        }
        QCOMPARE(fx.count("select bz2 from ztxx"), 1);
        QCOMPARE(fx.count("select bz1 from ztxx"), 0);
        QCOMPARE(sys().opt_edit_others, 1);
        QCOMPARE(sys().opt_same_reviewer, 0);
    }
};

QTEST_MAIN(TestZtxx)
#include "test_ztxx.moc"
