#pragma once
// The account summary "科目汇总": per level-1 account the debit and credit
// of the voucher lines the conditions select, with the totals in the
// footer. Prints "kmhz" with the date range and the number bounds.

#include "ledger/books/bookpattern.h"
#include "ledger/engine/bookqueries.h"

#include <QHash>

class QLabel;

namespace controls {
class DBGrid;
}

// The texts of the conditions as the dialog showed them.
struct SummaryCaptions {
    QString dates; // "日期：" from " 至 " to
    QString numberFrom;
    QString numberTo;
};

class Tkmhz : public books::BookWindow {
    Q_OBJECT
public:
    explicit Tkmhz(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    // Runs the grouped read and shows it with the captions.
    void run(const ledger::AccountSummaryConditions& conditions, const SummaryCaptions& captions);

    // "查询条件": the condition dialog, modally.
    void BitBtn1Click() override;
    int hh(int row) const override;

    QLabel* Panel2 = nullptr; // the date range
    QLabel* Label1 = nullptr; // from-number, hidden
    QLabel* Label2 = nullptr; // to-number, hidden
    controls::DBGrid* dxDBGrid1 = nullptr;

protected:
    std::optional<books::VoucherKey> currentVoucher() const override;
    void rebuild() override;
    QString printKey() const override;
    QList<std::pair<QString, QString>> printParameters() const override;

private:
    ledger::AccountSummaryConditions m_conditions;
    SummaryCaptions m_captions;
    QHash<QString, QString> m_names; // the chart copy
};
