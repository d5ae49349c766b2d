#pragma once
// The conditions of the books that select voucher lines by date (the
// voucher query, the account summary): the date range, a flag's three
// answers, and a voucher number bound.

#include "ledger/engine/bookqueries.h"

#include <QGroupBox>
#include <QWidget>

class QRadioButton;

namespace controls {
class CurrencyEdit;
class DateEdit;
} // namespace controls

namespace books {

// The first showing proposes the current accounting month, later showings
// keep what the operator left, and moving one date past the other drags the
// other along.
class DateRangeEdit : public QWidget {
    Q_OBJECT
public:
    explicit DateRangeEdit(QWidget* parent = nullptr);

    // At a showing: while the from-date still holds its design value
    // (1 January 1900), or `anew`, the range becomes the current
    // accounting month.
    void FormShow(bool anew = false);
    ledger::DateRange range() const;

    void dxDateEdit1Change();
    void dxDateEdit2Change();

    controls::DateEdit* dxDateEdit1 = nullptr; // from
    controls::DateEdit* dxDateEdit2 = nullptr; // to
};

// "全部", "是", "否" side by side; "全部" until chosen otherwise.
class FlagGroup : public QGroupBox {
    Q_OBJECT
public:
    FlagGroup(const QString& name, QWidget* parent);
    ledger::FlagChoice choice() const;
    void setChoice(ledger::FlagChoice choice);
    QRadioButton* button(ledger::FlagChoice choice) const;

private:
    QRadioButton* m_buttons[3] = {};
};

// A voucher number from 0 to 9999, shown "####" (0 blank); 0 is no bound.
controls::CurrencyEdit* numberEdit(const QString& name, QWidget* parent);
int numberOf(const controls::CurrencyEdit* edit);

} // namespace books
