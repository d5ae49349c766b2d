/*
 * Keeps the standard summaries of account_zy as a tree whose rows point at a parent row. To add,
 * it appends a row to the cached set, under the focused row's parent or under the focused row
 * itself. The edit dialog, given the connection and the set, then fills and saves that row.
 * Deletion removes the focused row and writes the set through the ledger routine. 返回 and Escape
 * hand the focused text back in return_text and close the window; in mode 2 a double-click does
 * the same.
 */
#include "ledger/base/zw_zy.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/base/codetree.h"
#include "ledger/base/summary.h"
#include "ledger/base/zw_zy1.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

Tzw_zy::Tzw_zy(db::Connection& connection, QWidget* parent) : ModalWindow(parent), m_connection(connection) {
    setWindowTitle(QStringLiteral("凭证摘要"));
    ADOTable1 = new db::Query(&connection, this);
    ADOTable1->setSql(QStringLiteral("select * from account_zy"));
    // Edits stay cached until save_summaries writes them, so both this window and the dialog can
    // cancel them.
    ADOTable1->setLockType(db::LockType::BatchOptimistic);
    dxDBTreeList1 = new CodeTree(this);
    dxDBTreeList1->setQuery(ADOTable1);
    dxDBTreeList1->tree()->addColumn(QStringLiteral("info"), QStringLiteral(" 凭证摘要"), 300);
    dxDBTreeList1->tree()->setSortColumn(0);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(dxDBTreeList1, 1);
    auto* side = new QVBoxLayout;
    const QList<QPushButton*> b = addButtons(
        this, side,
        {QStringLiteral("返回"), QStringLiteral("增加同级"), QStringLiteral("增加下级"),
         QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("展开"), QStringLiteral("收敛")});
    BitBtn1 = b[0];
    BitBtn2 = b[1];
    BitBtn3 = b[2];
    BitBtn4 = b[3];
    BitBtn5 = b[4];
    BitBtn6 = b[5];
    BitBtn7 = b[6];
    layout->addLayout(side);
    connect(BitBtn1, &QPushButton::clicked, this, &Tzw_zy::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tzw_zy::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tzw_zy::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tzw_zy::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tzw_zy::BitBtn5Click);
    // Expanding and collapsing go straight to the tree widget.
    connect(BitBtn6, &QPushButton::clicked, dxDBTreeList1->tree(), &controls::DBTreeList::expandAll);
    connect(BitBtn7, &QPushButton::clicked, dxDBTreeList1->tree(), &controls::DBTreeList::collapseAll);
    connect(dxDBTreeList1, &CodeTree::activated, this, &Tzw_zy::activated);
    resize(480, 420);
}

Tzw_zy::Tzw_zy(QWidget* parent) : Tzw_zy(dm1->ADOConnection1, parent) {}

Tzw_zy1* Tzw_zy::editor() {
    if (auto* shared = qobject_cast<Tzw_zy1*>(formfactory::autoWindow(QStringLiteral("Tzw_zy1"))))
        return shared;
    if (!m_ownEditor)
        m_ownEditor = new Tzw_zy1(this);
    return m_ownEditor;
}

void Tzw_zy::FormShow() {
    // Any open_mode other than 2 means keeping the summaries.
    m_mode = sys().open_mode == 2 ? 2 : 1;
    ADOTable1->open();
    dxDBTreeList1->tree()->setFocus();
}

void Tzw_zy::FormClose() {
    ADOTable1->close();
}

void Tzw_zy::BitBtn1Click() {
    // An empty table hands back an empty text.
    sys().return_text = ADOTable1->isEmpty() ? QString() : ADOTable1->asString(QStringLiteral("info"));
    accept();
}

void Tzw_zy::activated() {
    if (m_mode == 2)
        BitBtn1Click();
}

void Tzw_zy::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        BitBtn1Click();
        return;
    }
    ModalWindow::keyPressEvent(event);
}

void Tzw_zy::showEditor() {
    Tzw_zy1* d = editor();
    d->setTable(&m_connection, ADOTable1);
    d->showModal();
}

void Tzw_zy::BitBtn2Click() {
    // A sibling is appended under the focused row's parent before the editor opens on it.
    dxDBTreeList1->appendUnder(dxDBTreeList1->focusedParent());
    showEditor();
}

void Tzw_zy::BitBtn3Click() {
    if (!dxDBTreeList1->hasRows())
        return;
    // The rule gets only whether the focused row has a parent, so the row's depth decides whether
    // a child may be added.
    const QString refusal = ledger::summary_child_refusal(dxDBTreeList1->focusedHasParent());
    if (!refusal.isEmpty()) {
        dialogs::inform(this, refusal, dialogs::captions::notice);
        return;
    }
    // A child is appended under the focused row's id.
    dxDBTreeList1->appendUnder(dxDBTreeList1->focusedId());
    showEditor();
}

void Tzw_zy::BitBtn4Click() {
    if (dxDBTreeList1->hasRows())
        showEditor();
}

void Tzw_zy::BitBtn5Click() {
    if (!dxDBTreeList1->hasRows())
        return;
    const QString refusal = ledger::summary_delete_refusal(dxDBTreeList1->focusedHasChildren());
    if (!refusal.isEmpty()) {
        dialogs::inform(this, refusal, dialogs::captions::notice);
        return;
    }
    if (dialogs::okCancel(this, QStringLiteral("提示"), QStringLiteral("数据删除后不可恢复，确认要删除？")))
        ADOTable1->deleteRecord();
    // save_summaries writes the cached set; on a database error the cached deletion is cancelled.
    try {
        ledger::save_summaries(m_connection, *ADOTable1);
    } catch (const db::Error& e) {
        // Still stored, so shown again.
        ADOTable1->cancelUpdates();
        show_save_error(e, this);
    }
}
