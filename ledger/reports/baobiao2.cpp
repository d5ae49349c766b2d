/*
 * Edits the code and name of one bbmc row in a keyed edit dialog. storeFields refuses a code that
 * is not a valid file name, a code whose workbook already exists, and an empty name. write renames
 * the workbook before the row is applied and moves it back when the apply is refused or throws.
 */
#include "ledger/reports/baobiao2.h"

#include "core/syspublic.h"
#include "ledger/base/batch.h"
#include "ledger/reports/reportbook.h"
#include "ledger/reports/reportlist.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {
ledger::UniqueKey reportKey() {
    // Gives the table, the key column, and the messages for an empty and for a duplicate code.
    return {QStringLiteral("bbmc"), QStringLiteral("bm"), QStringLiteral("请输入报表编码。"),
            QStringLiteral("报表编码重复,请重新输入。 ")};
}
} // namespace

Tbaobiao2::Tbaobiao2(db::Connection& connection, db::Query& list, const QString& folder, QWidget* parent)
    : KeyedEditDialog(connection, list, reportKey(), QStringLiteral("报表编码："), parent), m_folder(folder) {
    setWindowTitle(QStringLiteral("报表名称"));
    keyEdit->setMaxLength(20);
    nameEdit = new QLineEdit(this);
    nameEdit->setMaxLength(60);
    addField(QStringLiteral("报表名称："), nameEdit);
}

void Tbaobiao2::loadFields() {
    nameEdit->setText(m_list.asString(QStringLiteral("name")));
}

bool Tbaobiao2::storeFields() {
    const QString code = keyEdit->text().trimmed();
    const QString refusal = ledger::reports::code_file_refusal(code);
    if (!refusal.isEmpty()) {
        dialogs::inform(this, refusal, dialogs::captions::notice);
        keyEdit->setFocus();
        return false;
    }
    // Renaming a report and keeping its own code skips the existence check, since that code's
    // workbook is its own.
    if (!(mode() == 2 && code == oldKey()) &&
        QFileInfo::exists(ledger::reports::workbook_path(m_folder, code))) {
        show_info(QStringLiteral("报表编码已经使用，请重新定义一个报表编码"));
        keyEdit->setFocus();
        return false;
    }
    // The list knows a report by its name: one without a name is not kept.
    if (nameEdit->text().trimmed().isEmpty()) {
        dialogs::inform(this, QStringLiteral("请输入报表名称。"), dialogs::captions::notice);
        nameEdit->setFocus();
        return false;
    }
    m_list.setValue(QStringLiteral("name"), nameEdit->text());
    return true;
}

QString Tbaobiao2::write(const QString& oldKey, const QString& newKey) {
    if (const QString refusal = ledger::reports::report_right_refusal(sys()); !refusal.isEmpty())
        return refusal;
    // The workbook follows its code; the row is written only once it has.
    const bool moving = mode() == 2 && oldKey != newKey;
    QString error;
    // The workbook is renamed before the row is written, so a failed rename returns before the
    // database is touched.
    if (moving && !ledger::reports::rename_workbook(m_folder, oldKey, newKey, &error))
        return QStringLiteral("报表文件无法改名：") + error;
    const auto moveBack = [&] {
        if (moving)
            ledger::reports::rename_workbook(m_folder, newKey, oldKey, nullptr);
    };
    QString refused;
    try {
        refused = ledger::apply_checked(m_connection, {&m_list}, [&] {
            return ledger::key_refusal(m_connection, reportKey(), newKey, oldKey);
        });
    } catch (...) {
        // A thrown error restores the workbook's old name before the error propagates.
        moveBack();
        throw;
    }
    if (!refused.isEmpty())
        moveBack();
    return refused;
}
