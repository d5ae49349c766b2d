#pragma once
// An account set for the fixed-asset tests: the general ledger's test set
// with a small vocabulary of asset classes, change methods, usage states
// and departments, and helpers that put cards and workloads into it.

#include "assets/cards.h"
#include "tests/ledger/rules/ledger_fixture.h"

#include <QString>

class AssetsSet : public LedgerSet {
public:
    // In period 2024/3 unless told otherwise; the vocabulary below is in.
    explicit AssetsSet(int year = 2024, int month = 3,
                       const ledger::CodeLengths& lengths = {4, 2, 2, 0, 0, 0});

    // Classes 1 房屋 and 2 设备; methods 1 购入 (增加) and 2 出售 (减少);
    // states 1 在用 (计提折旧) and 2 停用 (不计提折旧); departments 01 with
    // the detail departments 0101 and 0102, and 02.
    void vocabulary();

    // A straight-line card in service, entered in January 2024 in class 1,
    // department 0101, state 1, expense account 5502; change what a test
    // needs and hand it to card().
    static assets::AssetCard straightLine(const QString& gzbh, const char* cost, const char* residualRate,
                                          int months);
    // Stores the card as it is (its entry period from its date).
    void card(assets::AssetCard c);
    // A depreciation record of a period: card, expense account, amount,
    // department and class.
    void record(int period, const QString& gzbh, const QString& dykm, const char* amount,
                const QString& bmbm = QStringLiteral("0101"), const QString& lbbm = QStringLiteral("1"));
    // The texts of the usage log, oldest first.
    QStringList usageLog();
    // A workload row of a period.
    void workload(int period, const QString& gzbh, int gzl, int qcgzl = 0);
    // Moves the set and the login state to another period.
    void moveTo(int year, int month);

    // A card as stored now.
    assets::AssetCard stored(const QString& gzbh);
    // The records of a period as "gzbh:yzje:ljzj:ytyf" in number order.
    QStringList records(int period);
    int period() const;
};
