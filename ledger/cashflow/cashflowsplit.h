#pragma once
// The cash-flow split of one voucher over the detail cash-flow items, as
// inflow and outflow amounts (`xjll_gzdg`), and the initial values of a set
// opened after January, kept as voucher number 0 of month 1 of the opening
// year. The split is checked against the voucher's cash movement and saved
// in one transaction with the voucher's split mark (`account.xjllcf`).
//
// No window here: the split window shows the rows, asks the balance
// question and shows the outcome's message.

#include "core/syspublic.h"
#include "ledger/rules/splitrows.h"
#include "ledger/rules/voucher.h"
#include "platform/db/connection.h"
#include "platform/money/money.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace ledger {

namespace cashflow_text {
inline const QString initialValuesNotNeeded = QStringLiteral("年初起用的帐套不用设置初值  ");
inline const QString voucherGone = QStringLiteral("该凭证已被其他操作员删除，拆分没有保存。");
inline const QString voucherChanged =
    QStringLiteral("该凭证已被其他操作员修改，拆分没有保存，请核对后再关闭。");
inline const QString splitChanged =
    QStringLiteral("该凭证的拆分已被其他操作员修改，已重新读入，请核对后再关闭。");
} // namespace cashflow_text

// The refusal of the initial values for the set of `state` (one opened in
// January needs none), or an empty text.
QString initial_values_refusal(const SysPublic& state);
// Where the initial values are kept: (open_year, 1, 0).
VoucherKey initial_values_key(const SysPublic& state);

// One detail item of the split with its amounts.
struct SplitRow {
    QString bm;
    QString mc;
    Money lrje; // inflow
    Money lcje; // outflow
    bool operator==(const SplitRow&) const = default;
};

// The voucher's cash movement against the split's: V is the sum of debit
// minus credit over the voucher's lines on cash-flow accounts, S the sum of
// inflow minus outflow over the split.
struct SplitBalance {
    Money voucher; // V
    Money split;   // S
    bool equal() const { return voucher == split; }
};

// The question asked when they differ, V and S as plain numbers.
QString balance_question(const SplitBalance& balance);

class CashFlowSplit {
public:
    enum class Saved {
        Yes,            // rows and mark written
        VoucherGone,    // another desktop deleted the voucher: nothing written
        VoucherChanged, // its cash movement changed since the check: nothing written
        SplitChanged,   // another desktop saved this split meanwhile: nothing written, rows read again
        PastRange,      // an amount past the range of an amount (pastRange()): nothing written
    };

    CashFlowSplit(db::Connection& connection, const VoucherKey& key);

    const VoucherKey& key() const { return m_key; }
    bool isInitialValues() const { return m_key.pzbh == 0; }

    // One row per detail item in code order, with the stored amounts of the
    // key (stored rows of items that are no detail items are not shown).
    void load();
    std::vector<SplitRow> rows;

    // The first amount of `rows` past the range of an amount, by its item
    // ("1101 经营活动现金流入的流入金额超出金额的范围"); empty when there is none.
    QString pastRange() const;

    // The balance of `rows` (each within the range: pastRange() first)
    // against the voucher as stored now.
    SplitBalance balance() const;

    // Replaces the stored rows of the key by the non-zero `rows` and sets
    // the split mark of every line of the voucher: 1 when rows remain or
    // `balanced` (the check found the sums equal), else 0. Inside one locked
    // transaction it first checks that the voucher and the stored rows are
    // still the ones the split was made against (`checked` is the balance
    // the operator saw; ignored for the initial values). Throws db::Error on
    // a database failure, with nothing written and `rows` unchanged.
    Saved save(bool balanced, const SplitBalance& checked);

private:
    // The stored rows of the key, every item, in code order.
    std::vector<SplitRow> storedRows() const;
    Money voucherCashMovement(int* lines) const;

    db::Connection& m_connection;
    VoucherKey m_key;
    std::vector<SplitRow> m_loaded;
};

// A voucher line of the working paper.
struct PaperLine {
    VoucherKey key;
    int pzfl = 0;
    QDate rq;
    QString itembm;
    QString pzzy;
    Money jfje, dfje;
    int xjllcf = 0;
    int hh = 0; // the voucher's place in the list, 1, 2, 3 ...
};

// The start of the working paper before the opening period: the refusal,
// or an empty text.
QString working_paper_refusal(const SysPublic& state, int year, int startMonth);

// The lines of the vouchers of (year, startMonth..endMonth) that touch a
// cash-flow account, in key and line order; unsplit vouchers only unless
// `includeSplit`. A voucher already split stays listed with the box ticked.
std::vector<PaperLine> working_paper_lines(db::Connection& connection, int year, int startMonth, int endMonth,
                                           bool includeSplit);

// The split mark of each line of a voucher, by line number.
QHash<int, int> split_marks(db::Connection& connection, const VoucherKey& key);

// The stored split of a voucher key, in code order, with the item names.
std::vector<SplitRow> stored_split(db::Connection& connection, const VoucherKey& key);

} // namespace ledger
