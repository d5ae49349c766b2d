/*
 * Builds the one-list modal dialog and ties it to one row of the voucher line model. attach fills
 * the list and selects the row's current code. Each activation, and Enter, writes the chosen
 * entry's code straight into that row's department or project field.
 */
#include "ledger/voucher/linepicker.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ledger {

LinePicker::LinePicker(VoucherLineModel::Field field, const QString& caption, QWidget* parent)
    : QDialog(parent), m_field(field), m_combo(new QComboBox(this)) {
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    m_combo->setMinimumWidth(260);
    m_combo->installEventFilter(this);
    connect(m_combo, &QComboBox::activated, this, &LinePicker::picked);
}

void LinePicker::attach(VoucherLineModel* model, int row, const QList<CodeName>& list) {
    // With no model, the combo signals fired during clear and addItem write nothing into the old
    // row.
    m_model = nullptr; // no writes while the list is rebuilt
    m_combo->clear();
    for (const CodeName& e : list)
        m_combo->addItem(e.name, e.code);
    m_model = model;
    m_row = row;
    const VoucherLine* l = model ? model->line(row) : nullptr;
    const QString code = l ? (m_field == VoucherLineModel::Bmbm ? l->bmbm : l->xmbm) : QString();
    const int at = m_combo->findData(code);
    // A code not in the list gives -1, leaving nothing selected.
    m_combo->setCurrentIndex(at);
    m_combo->setFocus();
}

bool LinePicker::choose(const QString& code) {
    const int at = m_combo->findData(code);
    if (at < 0)
        return false;
    m_combo->setCurrentIndex(at);
    picked(at);
    return true;
}

void LinePicker::picked(int index) {
    // Nothing is written before attach, or when no entry is selected.
    if (!m_model || index < 0)
        return;
    m_model->setData(m_model->index(m_row, m_field), m_combo->itemData(index).toString());
}

bool LinePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_combo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter writes the current entry even if it was never activated, then closes. The event is
        // consumed so the combo does not also act on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            picked(m_combo->currentIndex());
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ledger
