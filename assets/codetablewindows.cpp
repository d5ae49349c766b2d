/*
 * Adapts the generic keyed list and edit dialog to one asset code table. The editor adds a kind
 * combo box when the table has a kind column and writes its text into the list's current row. The
 * list builds its grid from the table's columns, takes a code when a row is appended, and sends
 * saves and deletes to codetables.cpp. The three concrete windows differ only in the table they
 * pass.
 */
#include "assets/codetablewindows.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/error.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// A null connection means the open set held by dm1.
db::Connection& orOpenSet(db::Connection* connection) {
    return connection ? *connection : dm1->ADOConnection1;
}

} // namespace

// --- the editor ------------------------------------------------------------------------------

AssetCodeEditor::AssetCodeEditor(db::Connection& connection, db::Query& list, const assets::CodeTable& table,
                                 QWidget* parent)
    : KeyedEditDialog(connection, list, table.nameKey(), table.nameLabel, parent), m_table(table) {
    setWindowTitle(table.editorCaption);
    // Drops the first character, so "Tgdzc_zclb1" becomes "gdzc_zclb1".
    setObjectName(table.editorClass.mid(1));
    keyEdit->setMaxLength(30);
    if (table.hasKind()) {
        kindBox = new QComboBox(this);
        kindBox->addItems(table.kinds);
        addField(table.kindLabel, kindBox);
    }
}

void AssetCodeEditor::loadFields() {
    // findText gives -1 when the stored kind is not offered, which leaves the box with nothing
    // selected, so checkFields refuses until a kind is picked.
    if (kindBox)
        kindBox->setCurrentIndex(kindBox->findText(m_list.asString(m_table.kindColumn)));
}

bool AssetCodeEditor::checkFields() {
    // A table without a kind always passes. For the others, an index of -1 means no kind was
    // chosen.
    if (!kindBox || kindBox->currentIndex() >= 0)
        return true;
    dialogs::inform(this, m_table.emptyKind, dialogs::captions::notice);
    kindBox->setFocus();
    return false;
}

bool AssetCodeEditor::storeFields() {
    if (kindBox)
        m_list.setValue(m_table.kindColumn, kindBox->currentText());
    return true;
}

// The new key is not needed, because save_entry reads the name from the pending row itself.
QString AssetCodeEditor::write(const QString& oldKey, const QString&) {
    return assets::save_entry(m_connection, m_table, m_list, oldKey);
}

// --- the list --------------------------------------------------------------------------------

AssetCodeList::AssetCodeList(db::Connection& connection, const assets::CodeTable& table, QWidget* parent)
    : KeyedListWindow(connection, table.table, table.codeColumn, parent), m_table(table) {
    setWindowTitle(table.listCaption);
    for (const assets::CodeTableColumn& column : table.columns)
        grid()->addColumn(controls::textColumn(column.field, column.caption, column.width));
    // The code is taken when the row is appended, before the name is typed.
    list()->afterInsert = [this](db::Query& rows) {
        // A database error is shown rather than thrown out of the callback, and the row then keeps
        // whatever code it had.
        try {
            rows.setValue(m_table.codeColumn, assets::next_code(m_connection, m_table));
        } catch (const db::Error& e) {
            show_db_error(e);
        }
    };
    // Only the asset class list acts on a double-click.
    if (table.doubleClickChanges)
        connect(grid(), &controls::DBGrid::rowDoubleClicked, this, &AssetCodeList::ChangeClick);
    resize(420, 320);
}

KeyedEditDialog* AssetCodeList::makeEditor() {
    return new AssetCodeEditor(m_connection, *list(), m_table, this);
}

QString AssetCodeList::deleteRefusal() {
    // Asked before the confirmation, with the current row's code; delete_entry asks again when it
    // writes.
    return assets::entry_delete_refusal(m_connection, m_table, list()->asString(m_table.codeColumn)).text;
}

bool AssetCodeList::confirmDelete() {
    return ask_confirm(QStringLiteral("确实要删除吗?   "));
}

QString AssetCodeList::writeDelete(const QString& key) {
    return assets::delete_entry(m_connection, m_table, *list(), key);
}

void AssetCodeList::tellRefusal(const QString& text) {
    show_info(text);
}

Tgdzc_zclb::Tgdzc_zclb(db::Connection* connection, QWidget* parent)
    : AssetCodeList(orOpenSet(connection), assets::asset_classes(), parent) {}

Tgdzc_zjfs::Tgdzc_zjfs(db::Connection* connection, QWidget* parent)
    : AssetCodeList(orOpenSet(connection), assets::change_methods(), parent) {}

Tgdzc_syzk::Tgdzc_syzk(db::Connection* connection, QWidget* parent)
    : AssetCodeList(orOpenSet(connection), assets::usage_states(), parent) {}
