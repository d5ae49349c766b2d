#pragma once
// The rate and foreign-amount dialog of a voucher line: the rate and the
// foreign amount are typed into the line, and the line's amount becomes rate
// times foreign amount to the cent, on the credit side when the line has a
// credit amount, else on the debit side.

#include "ledger/voucher/voucherlinemodel.h"

#include <QDialog>

class QLabel;
class QLineEdit;

class Twb2 : public QDialog {
    Q_OBJECT
public:
    explicit Twb2(QWidget* parent = nullptr);

    // Shows the line's rate, foreign amount and their product; the rate
    // editor gets the focus.
    void attach(ledger::VoucherLineModel* model, int row);
    // The closing step, run by the form once the dialog has closed: empty
    // editors count as 0 and the line's amount is replaced by the product.
    void finish();

    QLineEdit* rateEdit() const { return m_rate; }
    QLineEdit* foreignEdit() const { return m_foreign; }
    QString resultText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the editors' values into the line and shows the base amount.
    void validateEditors();
    void putBase();

    ledger::VoucherLineModel* m_model = nullptr;
    int m_row = -1;
    // The side the product goes to, taken when the dialog opens.
    bool m_creditSide = false;
    QLineEdit* m_rate;
    QLineEdit* m_foreign;
    QLabel* m_result;
};
