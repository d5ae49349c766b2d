#include "ledger/base/xmzd1.h"

#include "ledger/base/projects.h"

#include <QLineEdit>

Txmzd1::Txmzd1(db::Connection& connection, db::Query& list, QWidget* parent)
    : KeyedEditDialog(connection, list, ledger::project_key(), QStringLiteral("编    码："), parent) {
    setWindowTitle(QStringLiteral("项目编辑"));
    // As wide as the code columns of the voucher lines and project openings.
    keyEdit->setMaxLength(6);
    nameEdit = new QLineEdit(this);
    nameEdit->setMaxLength(30);
    addField(QStringLiteral("项目名称："), nameEdit);
}

void Txmzd1::loadFields() {
    nameEdit->setText(m_list.asString(QStringLiteral("xmmc")));
    // A code that something names stays as it is; the name can change.
    keyEdit->setEnabled(mode() == 1 || ledger::project_use_refusal(m_connection, oldKey()).isEmpty());
    if (!keyEdit->isEnabled())
        nameEdit->setFocus();
}

bool Txmzd1::storeFields() {
    // An empty name is stored as an empty text.
    const QString name = nameEdit->text().trimmed().isEmpty() ? QString(QLatin1String("")) : nameEdit->text();
    m_list.setValue(QStringLiteral("xmmc"), name);
    return true;
}

QString Txmzd1::write(const QString& oldKey, const QString& newKey) {
    return ledger::save_project(m_connection, m_list, oldKey, newKey);
}
