/*
 * Supplies a list window over one table, read whole and ordered by its key column into a
 * batch-optimistic cached query shown in a read-only grid, and a dialog that edits the list's
 * current row. Add appends a row before opening the dialog, and change opens it on the current
 * row; both pass the mode through sys().open_mode. The dialog checks the key, stores its fields
 * and calls write(). Delete removes the row from the cache and calls writeDelete(), and a refused
 * or failed delete is cancelled at once.
 */
#include "ledger/base/keyedlist.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// --- the edit dialog -------------------------------------------------------------------------

KeyedEditDialog::KeyedEditDialog(db::Connection& connection, db::Query& list, const ledger::UniqueKey& key,
                                 const QString& keyCaption, QWidget* parent)
    : ModalWindow(parent), m_connection(connection), m_list(list), m_key(key) {
    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    keyEdit = new QLineEdit(this);
    m_form->addRow(keyCaption, keyEdit);
    layout->addLayout(m_form);
    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &KeyedEditDialog::OkClick);
    connect(cancelButton, &QPushButton::clicked, this, &KeyedEditDialog::CancelClick);
}

void KeyedEditDialog::addField(const QString& caption, QWidget* editor) {
    m_form->addRow(caption, editor);
}

void KeyedEditDialog::FormShow() {
    // Any open_mode of 2 or more is a change, and anything lower is an add.
    m_mode = sys().open_mode >= 2 ? 2 : 1;
    // Empty for an add; for a change it is the stored key, which key_refusal and write receive as
    // the old key.
    m_oldKey = m_mode == 2 ? m_list.asString(m_key.column).trimmed() : QString();
    keyEdit->setText(m_list.asString(m_key.column).trimmed());
    keyEdit->setFocus();
    loadFields();
}

void KeyedEditDialog::FormClose() {
    // Whatever was not written is dropped: an added row that was never
    // saved disappears from the list.
    if (m_list.isOpen())
        m_list.cancelUpdates();
}

void KeyedEditDialog::OkClick() {
    // An empty key first, then the dialog's own fields, then a taken key.
    const bool empty = keyEdit->text().trimmed().isEmpty();
    if (!empty && !checkFields())
        return;
    const QString refusal = ledger::key_refusal(m_connection, m_key, keyEdit->text(), m_oldKey);
    if (!refusal.isEmpty()) {
        dialogs::inform(this, refusal, dialogs::captions::notice);
        keyEdit->setFocus();
        return;
    }
    // The dialog's own fields go into the row only after the key has passed. A false result stops
    // here and leaves the row unwritten.
    if (!storeFields())
        return;
    const QString name = keyEdit->text().trimmed();
    // The trimmed key is set into the row before write(), whose default applies every pending
    // change of the cached list.
    m_list.setValue(m_key.column, name);
    QString refused;
    try {
        refused = write(m_oldKey, name);
    } catch (const db::Error& e) {
        show_save_error(e, this);
        return;
    }
    // A refusal from write keeps the dialog open on the same row so the key can be retyped.
    if (!refused.isEmpty()) {
        dialogs::inform(this, refused, dialogs::captions::notice);
        keyEdit->setFocus();
        return;
    }
    accept();
}

void KeyedEditDialog::CancelClick() {
    reject();
}

QString KeyedEditDialog::write(const QString&, const QString&) {
    m_list.applyUpdates();
    return QString();
}

// --- the list window -------------------------------------------------------------------------

KeyedListWindow::KeyedListWindow(db::Connection& connection, const QString& table, const QString& keyColumn,
                                 QWidget* parent)
    : ModalWindow(parent), m_connection(connection), m_keyColumn(keyColumn),
      m_list(new db::Query(&connection, this)), m_model(new db::DatasetModel(m_list, this)),
      m_grid(new controls::DBGrid(this)) {
    // The program's own table and column names, never typed.
    m_list->setSql(QStringLiteral("select * from %1 order by %2").arg(table, keyColumn));
    // Edits are held in the cache, so an add, change or delete can be cancelled before it reaches
    // the table.
    m_list->setLockType(db::LockType::BatchOptimistic);
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto* side = new QVBoxLayout;
    const QList<QPushButton*> b = addButtons(
        this, side,
        {QStringLiteral("增加"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("返回")});
    addButton = b[0];
    changeButton = b[1];
    deleteButton = b[2];
    backButton = b[3];
    layout->addLayout(side);
    connect(addButton, &QPushButton::clicked, this, &KeyedListWindow::AddClick);
    connect(changeButton, &QPushButton::clicked, this, &KeyedListWindow::ChangeClick);
    connect(deleteButton, &QPushButton::clicked, this, &KeyedListWindow::DeleteClick);
    // "返回" also answers Escape, which a dialog maps to reject().
    connect(backButton, &QPushButton::clicked, this, &QDialog::reject);
}

void KeyedListWindow::FormShow() {
    m_list->open();
}

void KeyedListWindow::FormClose() {
    m_list->close();
}

void KeyedListWindow::AddClick() {
    // The new row is in the cache and current before the dialog opens, so the dialog fills that
    // row.
    m_list->append();
    edit(1);
}

void KeyedListWindow::ChangeClick() {
    if (m_list->isEmpty())
        return;
    edit(2);
}

void KeyedListWindow::edit(int mode) {
    // The mode is set first because the dialog's FormShow reads it from here. The dialog is
    // deleted once the modal loop returns.
    sys().open_mode = quint16(mode);
    KeyedEditDialog* editor = makeEditor();
    editor->showModal();
    delete editor;
}

void KeyedListWindow::DeleteClick() {
    if (m_list->isEmpty())
        return;
    const QString refusal = deleteRefusal();
    if (!refusal.isEmpty()) {
        tellRefusal(refusal);
        return;
    }
    if (!confirmDelete())
        return;
    // The key is read while the row is still current, before it is deleted from the cache.
    const QString key = m_list->asString(m_keyColumn).trimmed();
    m_list->deleteRecord();
    QString refused;
    try {
        refused = writeDelete(key);
    } catch (const db::Error& e) {
        // The entry is still stored, so it is shown again.
        m_list->cancelUpdates();
        show_save_error(e, this);
        return;
    }
    if (!refused.isEmpty()) {
        // A refused delete is taken back from the cache, so the row shows again.
        m_list->cancelUpdates();
        tellRefusal(refused);
    }
}

void KeyedListWindow::tellRefusal(const QString& text) {
    dialogs::inform(this, text, dialogs::captions::notice);
}

QString KeyedListWindow::writeDelete(const QString&) {
    // The default writes every pending change of the list and never refuses.
    m_list->applyUpdates();
    return QString();
}
