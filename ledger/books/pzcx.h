#pragma once
// The voucher query's result "凭证查询": the voucher lines that match the
// conditions, in voucher order, neighbouring vouchers shaded alternately;
// "显示" opens the voucher of the current line, and after a change there the
// list runs again and stands on the same voucher. Prints "pzcx". Where the
// engine can, a long list is shown as its first lines come and the rest
// follow while the window is in use.

#include "ledger/books/bookpattern.h"
#include "ledger/engine/bookqueries.h"

#include <QHash>

namespace controls {
class DBGrid;
}

class Tpzcx : public books::BookWindow {
    Q_OBJECT
public:
    explicit Tpzcx(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    // Runs the query with these conditions and stands on the first line.
    void run(const ledger::VoucherQueryConditions& conditions);
    const ledger::VoucherQueryConditions& conditions() const { return m_conditions; }

    // "查询条件": the condition dialog, modally.
    void BitBtn1Click() override;

    controls::DBGrid* dxDBGrid1 = nullptr;

    // The shading of a row, numbered as the rows come.
    int hh(int row) const override;
    std::optional<qint64> currentLine() const override;

protected:
    void rebuild() override;
    QString printKey() const override;
    QList<std::pair<QString, QString>> printParameters() const override;

private:
    ledger::VoucherQueryConditions m_conditions;
    QHash<QString, QString> m_names; // the chart copy: account names by code
    mutable std::vector<int> m_shading;
};
