#pragma once
// What the department and project pickers share: a fixed modal dialog with
// one drop-down list that works directly on a line of the voucher on screen.
// A choice writes the line's code at once; Enter closes the dialog; the empty
// row clears the code. There is no OK or Cancel: what the line holds when the
// dialog closes stays.

#include "ledger/voucher/sidelists.h"
#include "ledger/voucher/voucherlinemodel.h"

#include <QDialog>

class QComboBox;

namespace ledger {

class LinePicker : public QDialog {
    Q_OBJECT
public:
    LinePicker(VoucherLineModel::Field field, const QString& caption, QWidget* parent = nullptr);

    // The line to complete and the list to pick from; the list shows the
    // line's current code.
    void attach(VoucherLineModel* model, int row, const QList<CodeName>& list);
    QComboBox* combo() const { return m_combo; }
    // Chooses the entry with this code (empty: the empty row), as a pick in
    // the list does; false when the list has no such code.
    bool choose(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void picked(int index);

    VoucherLineModel::Field m_field;
    QComboBox* m_combo;
    VoucherLineModel* m_model = nullptr;
    int m_row = -1;
};

} // namespace ledger
