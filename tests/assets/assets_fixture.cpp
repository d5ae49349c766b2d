/*
 * Builds the fixed-asset test set on top of the ledger test set: the constructor inserts a fixed
 * vocabulary, and the helpers write cards, depreciation records and workloads through conn() or
 * read them back. A card starts from straightLine(), is changed by the test and is stored by
 * card(), which sets its entry period from its date. stored() and records() read the results back.
 * moveTo() changes both the stored period and sys(), which period() reads.
 */
#include "tests/assets/assets_fixture.h"

#include "assets/depreciation.h"
#include "platform/db/statement.h"

#include <QTest>

// LedgerSet is built first with the given code lengths and period, so its tables exist when
// vocabulary() inserts into them.
AssetsSet::AssetsSet(int year, int month, const ledger::CodeLengths& lengths)
    : LedgerSet(lengths, year, month) {
    vocabulary();
}

void AssetsSet::vocabulary() {
    conn().exec(QStringLiteral("insert into gdzc_zclb (lbbm, lbmc) values ('1', '房屋'), ('2', '设备')"));
    conn().exec(QStringLiteral(
        "insert into gdzc_zjfs (zjbm, zjmc, fs) values ('1', '购入', '增加'), ('2', '出售', '减少')"));
    conn().exec(QStringLiteral("insert into gdzc_syzk (zkbm, zkmc, zjbz) values ('1', '在用', '计提折旧'), "
                               "('2', '停用', '不计提折旧')"));
    conn().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, '01', '生产部'), "
                               "(-1, '0101', '一车间'), (-1, '0102', '二车间'), (-1, '02', '办公室')"));
}

assets::AssetCard AssetsSet::straightLine(const QString& gzbh, const char* cost, const char* residualRate,
                                          int months) {
    // Dated 2024-01-10; with cost 1200, rate 0 and 12 months such a card comes to 100 a month in
    // the voucher tests.
    assets::AssetCard c = assets::new_card(QDate(2024, 1, 10));
    c.gzbh = gzbh;
    c.gzmc = QStringLiteral("资产") + gzbh;
    c.lbbm = QStringLiteral("1");
    c.bmbm = QStringLiteral("0101");
    c.zjbm = QStringLiteral("1");
    c.zkbm = QStringLiteral("1");
    c.gzyz = *Money::parse(cost);
    c.yjczl = *Rate::parse(residualRate);
    c.yjyf = months;
    c.zjff = assets::method::straightLine;
    c.dykm = QStringLiteral("5502");
    return c;
}

void AssetsSet::card(assets::AssetCard c) {
    // rzyf is overwritten from rq, so changing rq alone moves the entry period: a card dated
    // 2024-01-10 gets period_index(2024, 1) whatever rzyf held.
    c.rzyf = assets::period_index(c.rq.year(), c.rq.month());
    // save_card returns an empty string when it stores the card and the refusal text otherwise,
    // which QVERIFY2 prints on failure.
    const QString refused = assets::save_card(conn(), c, std::nullopt, {}, false);
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
}

void AssetsSet::record(int period, const QString& gzbh, const QString& dykm, const char* amount,
                       const QString& bmbm, const QString& lbbm) {
    // The amount is parsed from text such as "10" and bound as a Money value, not as a string or
    // double.
    conn().exec(
        QStringLiteral("insert into gdzc_zjjl (yue, gzbh, dykm, yzje, bmbm, lbbm) values (?, ?, ?, ?, ?, ?)"),
        {period, gzbh, dykm, QVariant::fromValue(*Money::parse(amount)), bmbm, lbbm});
}

QStringList AssetsSet::usageLog() {
    QStringList out;
    db::Reader r(conn(), QStringLiteral("select title from sjlog order by id"));
    while (r.next())
        out << r.text(0);
    return out;
}

void AssetsSet::workload(int period, const QString& gzbh, int gzl, int qcgzl) {
    conn().exec(QStringLiteral("insert into gdzc_gzl (yue, gzbh, gzl, qcgzl) values (?, ?, ?, ?)"),
                {period, gzbh, gzl, qcgzl});
}

void AssetsSet::moveTo(int year, int month) {
    // period() reads sys() only, so updating ztxx alone would leave period() at the old month.
    conn().exec(QStringLiteral("update ztxx set kjnf = ?, kjyf = ?"), {year, month});
    sys().setCurrentPeriod(year, month);
}

assets::AssetCard AssetsSet::stored(const QString& gzbh) {
    // A card that is not stored comes back as a default AssetCard instead of an empty optional.
    return assets::read_card(conn(), gzbh).value_or(assets::AssetCard());
}

QStringList AssetsSet::records(int period) {
    db::Reader r(conn(),
                 QStringLiteral("select gzbh, yzje, ljzj, ytyf from gdzc_zjjl where yue = ? order by gzbh"),
                 {period});
    QStringList out;
    // ytyf is printed as a plain integer and the two amounts by Money::toString().
    while (r.next())
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(r.text(0), r.money(1).toString(), r.money(2).toString(),
                        QString::number(r.integer(3)));
    return out;
}

int AssetsSet::period() const {
    return assets::period_index(sys().cur_year, sys().cur_month);
}
