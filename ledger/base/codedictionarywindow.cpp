/*
 * Binds the generic code-tree window and edit dialog to one CodeDictionary. The window reads the
 * dictionary's whole table into one batch-optimistic cached query, which the CodeTree shows and
 * both classes edit, so the focused node is the query's current row. Each button stores an edit
 * mode in sys().open_mode and opens the dialog a subclass makes. The dialog's hooks pass the
 * window's connection, dictionary and query on to the ledger functions that check and write codes.
 */
#include "ledger/base/codedictionarywindow.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/base/codetree.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// --- the edit dialog -------------------------------------------------------------------------

CodeDictionaryEditor::CodeDictionaryEditor(CodeDictionaryWindow* window, const QString& codeCaption,
                                           const QString& nameCaption, int nameLength)
    : CodeTreeEditor(
          window->dictionary().codeColumn, window->dictionary().nameColumn, codeCaption, nameCaption,
          nameLength,
          {window->dictionary().tailLength, window->dictionary().emptyName, window->dictionary().taken},
          window),
      m_window(window) {}

CodeTree* CodeDictionaryEditor::codeTree() const {
    return m_window->dxDBTreeList1;
}

ledger::CodeSplit CodeDictionaryEditor::split(int mode, const QString& code) {
    // No segment is proposed: the operator types it.
    ledger::CodeSplit s = ledger::split_account_code(m_window->dictionary().levels(), mode, code);
    // Whatever tail length split_account_code gives is replaced by one level's length, and save()
    // demands exactly that length. With the departments' levelLength of 2, a typed "5" is refused
    // with the dictionary's tailLength text, while "05" is accepted.
    s.tailLength = m_window->dictionary().levelLength;
    return s;
}

bool CodeDictionaryEditor::codeChangeable(const QString& code) {
    return ledger::code_changeable(m_window->connection(), m_window->dictionary(), code);
}

bool CodeDictionaryEditor::codeTaken(const QString& code, const QString& oldCode) {
    return ledger::code_taken(m_window->connection(), m_window->dictionary(), code, oldCode);
}

QString CodeDictionaryEditor::write(const QString& oldCode, const QString& code) {
    // The dialog has already put the code, name and own fields into the current row. parentId()
    // and head() come from its ini_edit, and save() handles a returned refusal or a thrown
    // db::Error.
    return ledger::save_code(m_window->connection(), m_window->dictionary(), *m_window->ADOQuery1, oldCode,
                             code, parentId(), head());
}

// --- the window ------------------------------------------------------------------------------

CodeDictionaryWindow::CodeDictionaryWindow(db::Connection& connection,
                                           const ledger::CodeDictionary& dictionary, QWidget* parent)
    : ModalWindow(parent), m_connection(connection), m_dictionary(dictionary) {
    ADOQuery1 = new db::Query(&connection, this);
    // The program's own table name, never typed.
    ADOQuery1->setSql(QStringLiteral("select * from %1").arg(dictionary.table));
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);
    dxDBTreeList1 = new CodeTree(this);
    dxDBTreeList1->setQuery(ADOQuery1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(dxDBTreeList1, 1);
    auto* side = new QVBoxLayout;
    // The buttons come back in the order of the captions, so b[0] to b[4] match BitBtn1 to BitBtn5
    // only while this list keeps that order.
    const QList<QPushButton*> b =
        addButtons(this, side,
                   {QStringLiteral("返回"), QStringLiteral("增加同级"), QStringLiteral("增加下级"),
                    QStringLiteral("修 改"), QStringLiteral("删 除")});
    BitBtn1 = b[0];
    BitBtn2 = b[1];
    BitBtn3 = b[2];
    BitBtn4 = b[3];
    BitBtn5 = b[4];
    layout->addLayout(side);
    // "返回" also answers Escape, which a dialog maps to reject().
    connect(BitBtn1, &QPushButton::clicked, this, &CodeDictionaryWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &CodeDictionaryWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &CodeDictionaryWindow::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &CodeDictionaryWindow::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &CodeDictionaryWindow::BitBtn5Click);
    resize(480, 420);
}

void CodeDictionaryWindow::FormShow() {
    // Closing first makes each show re-read the table, so rows written since the last show appear
    // before the tree is expanded.
    ADOQuery1->close();
    ADOQuery1->open();
    dxDBTreeList1->tree()->expandAll();
    dxDBTreeList1->tree()->setFocus();
}

void CodeDictionaryWindow::FormClose() {
    ADOQuery1->close();
}

QString CodeDictionaryWindow::focusedCode() const {
    return ADOQuery1->asString(m_dictionary.codeColumn).trimmed();
}

void CodeDictionaryWindow::showEditor(int mode) {
    // The mode is set before the dialog is made and shown, because the dialog's FormShow reads it
    // from here. The unique_ptr frees the dialog once the modal loop returns, and the tree is
    // expanded again so that added rows are visible.
    sys().open_mode = quint16(mode);
    const std::unique_ptr<CodeDictionaryEditor> editor(makeEditor());
    editor->showModal();
    dxDBTreeList1->tree()->expandAll();
}

void CodeDictionaryWindow::BitBtn1Click() {
    reject();
}

void CodeDictionaryWindow::BitBtn2Click() {
    showEditor(ledger::edit_mode_add_sibling);
}

void CodeDictionaryWindow::BitBtn3Click() {
    if (!dxDBTreeList1->hasRows())
        return;
    // A non-empty text from the ledger check is shown as a notice, and no dialog opens.
    const QString refusal = ledger::code_add_child_refusal(m_connection, m_dictionary, focusedCode());
    if (!refusal.isEmpty()) {
        dialogs::inform(this, refusal, dialogs::captions::notice);
        return;
    }
    showEditor(ledger::edit_mode_add_child);
}

void CodeDictionaryWindow::BitBtn4Click() {
    if (dxDBTreeList1->hasRows())
        showEditor(ledger::edit_mode_change);
}

void CodeDictionaryWindow::BitBtn5Click() {
    if (!dxDBTreeList1->hasRows())
        return;
    const QString code = focusedCode();
    // Refusals flagged information go to show_info and the others to a notice dialog, both before
    // and after the write.
    const auto tell = [this](const ledger::CodeRefusal& r) {
        if (r.information)
            show_info(r.text);
        else
            dialogs::inform(this, r.text, dialogs::captions::notice);
    };
    // This check runs before the confirmation and is told whether the focused node has children.
    // The delete itself may still return a refusal, which is shown the same way, while a db::Error
    // gets the save-error message.
    ledger::CodeRefusal refusal =
        ledger::code_delete_refusal(m_connection, m_dictionary, code, dxDBTreeList1->focusedHasChildren());
    if (!refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    if (!dialogs::okCancel(this, QStringLiteral("提示"), QStringLiteral("     确认要删除？   ")))
        return;
    try {
        refusal = ledger::delete_code(m_connection, m_dictionary, *ADOQuery1, code);
    } catch (const db::Error& e) {
        show_save_error(e, this);
        return;
    }
    if (!refusal.isEmpty())
        tell(refusal);
}
