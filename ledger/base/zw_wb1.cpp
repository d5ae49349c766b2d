/*
 * Edits one currency: the base handles the name key, and the rate goes from the hl column through
 * rateText into the box, and back as a parsed Rate.
 */
#include "ledger/base/zw_wb1.h"

#include "ledger/base/currency.h"
#include "platform/money/displayformat.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

Tzw_wb1::Tzw_wb1(db::Connection& connection, db::Query& list, QWidget* parent)
    : KeyedEditDialog(connection, list, ledger::currency_key(), QStringLiteral("币    种:"), parent) {
    setWindowTitle(QStringLiteral("外币编辑"));
    // Names longer than ten characters cannot be typed.
    keyEdit->setMaxLength(10);
    rateEdit = new QLineEdit(this);
    // Only digits with up to six decimals can be typed, so what is stored is
    // exactly what is shown.
    rateEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,6})?")), rateEdit));
    addField(QStringLiteral("汇    率："), rateEdit);
}

QString Tzw_wb1::rateText(const Rate& rate) {
    return formatRate(u"#.######", rate);
}

void Tzw_wb1::loadFields() {
    rateEdit->setText(rateText(m_list.asRate(QStringLiteral("hl"))));
}

bool Tzw_wb1::storeFields() {
    const QString text = rateEdit->text().trimmed();
    // Empty text stores 0, and text that Rate::parse rejects also becomes 0 through value_or.
    const std::optional<Rate> rate = text.isEmpty() ? Rate() : Rate::parse(text);
    m_list.setValue(QStringLiteral("hl"), QVariant::fromValue(rate.value_or(Rate())));
    return true;
}

QString Tzw_wb1::write(const QString& oldKey, const QString& newKey) {
    // The save's own result is not passed on; the dialog always reports an empty text.
    ledger::save_currency(m_connection, m_list, oldKey, newKey);
    return QString();
}
