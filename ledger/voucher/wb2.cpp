/*
 * Dialog for a voucher line's exchange rate and foreign amount. attach binds it to a model row and
 * fills both editors; each finished edit or Return writes both values back through
 * validateEditors, whose putBase recomputes the base amount on the line's original side. finish
 * writes once more and unbinds. The event filter moves Return from rate to amount, and accepts the
 * dialog from the amount.
 */
#include "ledger/voucher/wb2.h"

#include "platform/money/displayformat.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using ledger::VoucherLine;
using ledger::VoucherLineModel;

namespace {

QString shortest(Money m) {
    return formatMoney(u"0.##", m);
}

} // namespace

Twb2::Twb2(QWidget* parent)
    : QDialog(parent), m_rate(new QLineEdit(this)), m_foreign(new QLineEdit(this)),
      m_result(new QLabel(this)) {
    setObjectName(QStringLiteral("wb2"));
    setWindowTitle(QStringLiteral("输入外币金额"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // Rate: up to 9 integer and 6 decimal digits, no sign; foreign amount: optional minus, up to
    // 13 integer and 2 decimal digits.
    m_rate->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,6})?")), this));
    m_foreign->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,13}(\\.\\d{0,2})?")), this));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("汇    率："), m_rate);
    form->addRow(QStringLiteral("外币金额："), m_foreign);
    form->addRow(m_result);
    m_rate->installEventFilter(this);
    m_foreign->installEventFilter(this);
    connect(m_rate, &QLineEdit::editingFinished, this, &Twb2::validateEditors);
    connect(m_foreign, &QLineEdit::editingFinished, this, &Twb2::validateEditors);
}

QString Twb2::resultText() const {
    // The prefix is cut by length, relying on attach and putBase always starting the label with
    // it.
    return m_result->text().mid(QStringLiteral("  本位币：").size());
}

void Twb2::attach(VoucherLineModel* model, int row) {
    m_model = model;
    m_row = row;
    const VoucherLine* l = model ? model->line(row) : nullptr;
    if (!l)
        return;
    // The side is fixed once here: a nonzero credit keeps the line on credit, anything else, a
    // blank line included, goes to debit.
    m_creditSide = !l->dfje.isZero();
    m_rate->setText(formatRate(u".######", l->hl));
    m_foreign->setText(formatMoney(u"#.##", l->wbjf));
    m_result->setText(QStringLiteral("  本位币：") + shortest(l->wbjf * l->hl));
    m_rate->setFocus();
}

void Twb2::validateEditors() {
    VoucherLine* l = m_model ? m_model->line(m_row) : nullptr;
    if (!l)
        return;
    const QString rate = m_rate->text().trimmed();
    const QString foreign = m_foreign->text().trimmed();
    // An emptied editor clears the value; text that fails to parse keeps the line's current value.
    l->hl = rate.isEmpty() ? Rate() : Rate::parse(rate).value_or(l->hl);
    l->wbjf = foreign.isEmpty() ? Money() : Money::parse(foreign).value_or(l->wbjf);
    putBase();
}

void Twb2::putBase() {
    VoucherLine* l = m_model->line(m_row);
    // A foreign amount of 100.00 at rate 6.5 gives 650.00 on the chosen side.
    const Money base = l->wbjf * l->hl;
    // The side is the one the line had when the dialog opened: a rate typed
    // before the foreign amount makes a product of 0 for a moment, which must
    // not move a credit line to the debit side.
    (m_creditSide ? l->dfje : l->jfje) = base;
    m_result->setText(QStringLiteral("  本位币：") + shortest(base));
    m_model->lineChanged(m_row);
}

void Twb2::finish() {
    if (!m_model || !m_model->line(m_row))
        return;
    validateEditors();
    // With m_model null, editingFinished signals arriving later find no line and change nothing.
    m_model = nullptr;
}

bool Twb2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            validateEditors();
            if (watched == m_rate)
                m_foreign->setFocus();
            else
                accept();
            // Consuming the key keeps it from reaching the editor or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
