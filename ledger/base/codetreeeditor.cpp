/*
 * Runs one add or change of a code-tree row on the tree's cached query. FormShow takes the mode
 * from sys().open_mode, and ini_edit picks the parent, splits the code into head and tail, appends
 * a row or puts the current one into edit, and fills the boxes. save() checks the typed tail and
 * name, stores them into the row and calls the subclass's write(). Confirm, save-and-add and
 * previous/next all pass through save().
 */
#include "ledger/base/codetreeeditor.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/base/codetree.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CodeTreeEditor::CodeTreeEditor(const QString& codeColumn, const QString& nameColumn,
                               const QString& codeCaption, const QString& nameCaption, int nameLength,
                               const Texts& texts, QWidget* parent)
    : ModalWindow(parent), m_codeColumn(codeColumn), m_nameColumn(nameColumn), m_texts(texts) {
    auto* layout = new QVBoxLayout(this);
    auto* code = new QHBoxLayout;
    code->addWidget(new QLabel(codeCaption, this));
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    Label_sep = new QLabel(QStringLiteral("---"), this);
    Edit2 = new QLineEdit(this);
    code->addWidget(Edit1);
    code->addWidget(Label_sep);
    code->addWidget(Edit2);
    layout->addLayout(code);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(nameCaption, this));
    Edit3 = new QLineEdit(this);
    Edit3->setMaxLength(nameLength);
    name->addWidget(Edit3, 1);
    layout->addLayout(name);
    m_fields = new QVBoxLayout;
    layout->addLayout(m_fields);

    auto* buttons = new QHBoxLayout;
    const QList<QPushButton*> pictures =
        addButtons(this, buttons, {QStringLiteral("◀"), QStringLiteral("▶"), QStringLiteral("+")});
    BitBtnPrior = pictures[0];
    BitBtnNext = pictures[1];
    BitBtnSaveAdd = pictures[2];
    BitBtnPrior->setToolTip(QStringLiteral("上一个"));
    BitBtnNext->setToolTip(QStringLiteral("下一个"));
    BitBtnSaveAdd->setToolTip(QStringLiteral("保存并增加同级"));
    buttons->addStretch();
    const QList<QPushButton*> b = addButtons(this, buttons, {QStringLiteral("确认"), QStringLiteral("取消")});
    BitBtn1 = b[0];
    BitBtn2 = b[1];
    // "确认" also answers Enter; Escape rejects the dialog as "取消" does.
    BitBtn1->setDefault(true);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &CodeTreeEditor::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &CodeTreeEditor::BitBtn2Click);
    connect(BitBtnPrior, &QPushButton::clicked, this, &CodeTreeEditor::PriorClick);
    connect(BitBtnNext, &QPushButton::clicked, this, &CodeTreeEditor::NextClick);
    connect(BitBtnSaveAdd, &QPushButton::clicked, this, &CodeTreeEditor::SaveAndAddClick);
}

db::Query* CodeTreeEditor::rows() const {
    CodeTree* tree = codeTree();
    // Returns null when there is no tree, no query, or the query is closed; FormShow then leaves
    // the dialog idle.
    return tree && tree->query() && tree->query()->isOpen() ? tree->query() : nullptr;
}

void CodeTreeEditor::FormShow() {
    if (!prepare() || !rows())
        return;
    // The opening window stores the mode there just before showing the dialog.
    m_mode = sys().open_mode;
    ini_edit();
    focusAsAtShow();
}

void CodeTreeEditor::FormClose() {
    discard();
}

void CodeTreeEditor::discard() {
    if (db::Query* q = rows())
        q->cancelUpdates();
}

void CodeTreeEditor::focusAsAtShow() {
    if (Edit2->isEnabled())
        Edit2->setFocus();
    else
        Edit3->setFocus();
}

void CodeTreeEditor::applySplit(const QString& code) {
    const ledger::CodeSplit s = split(m_mode, code);
    m_head = s.head;
    m_tail = s.tail;
    m_tailLength = s.tailLength;
    m_level = s.level;
}

void CodeTreeEditor::insertRow() {
    codeTree()->appendUnder(m_parentId);
}

void CodeTreeEditor::ini_edit() {
    db::Query& q = *rows();
    const bool empty = q.isEmpty();
    // The code is read before any append, because insertRow makes the new row current and this
    // row's code would no longer be reachable.
    const QString current = empty ? QString() : q.asString(m_codeColumn).trimmed();
    switch (m_mode) {
    case ledger::edit_mode_add_sibling:
        // A sibling of a root row, or the first row of an empty tree, goes to the root (-1) and
        // splits an empty code. Otherwise the new row shares the current row's parent and splits
        // that row's code.
        if (empty || q.isNull(QStringLiteral("parent"))) {
            m_parentId = -1;
            applySplit(QString());
        } else {
            m_parentId = q.value(QStringLiteral("parent"));
            applySplit(current);
        }
        insertRow();
        Edit2->setEnabled(true);
        break;
    case ledger::edit_mode_add_child:
        m_parentId = codeTree()->focusedId();
        applySplit(current);
        insertRow();
        Edit2->setEnabled(true);
        break;
    default:
        // Any mode other than the two adds is treated as a change of the current row. Its code box
        // is enabled only when the stored code may still be changed.
        m_mode = ledger::edit_mode_change;
        applySplit(current);
        q.edit();
        Edit2->setEnabled(codeChangeable(current));
        break;
    }
    Edit1->setText(m_head);
    Edit2->setText(m_tail);
    Edit3->setText(q.asString(m_nameColumn));
    loadFields();
    // Without a parent's part the segment stands in its place.
    Edit1->setVisible(!m_head.isEmpty());
    Label_sep->setVisible(!m_head.isEmpty());
}

bool CodeTreeEditor::rowIsNew() const {
    const db::Query& q = *rows();
    return q.state() == db::EditState::Insert || q.rowState() == db::RowState::New;
}

bool CodeTreeEditor::changed() const {
    // A new row counts as changed even with nothing typed, so confirming it always runs the checks
    // in save().
    return rowIsNew() || Edit2->text() != m_tail || Edit3->text() != rows()->asString(m_nameColumn) ||
           fieldsChanged();
}

bool CodeTreeEditor::save() {
    db::Query* q = rows();
    if (!q)
        return false;
    if (!changed())
        return true;
    const QString tail = Edit2->text().trimmed();
    const QString code = m_head + tail;
    // The trimmed tail must be exactly m_tailLength characters long. With a length of 2, both "3"
    // and "003" are refused.
    if (tail.size() != m_tailLength) {
        dialogs::warn(this, m_texts.tailLength);
        Edit2->setFocus();
        return false;
    }
    if (Edit3->text().trimmed().isEmpty()) {
        dialogs::warn(this, m_texts.emptyName);
        Edit3->setFocus();
        return false;
    }
    // oldCode is empty when adding, so codeTaken compares the code against every row. When
    // changing, it is the code as loaded.
    const QString oldCode = m_mode == ledger::edit_mode_change ? m_head + m_tail : QString();
    if (codeTaken(code, oldCode)) {
        dialogs::warn(this, m_texts.taken);
        Edit2->setFocus();
        return false;
    }
    // The values go into the cached row before write(), which the subclass uses to write them. If
    // writing fails they stay pending in the cache.
    q->setValue(m_codeColumn, code);
    q->setValue(m_nameColumn, Edit3->text());
    storeFields();
    QString refusal;
    try {
        refusal = write(oldCode, code);
    } catch (const db::Error& e) {
        show_save_error(e, this);
        return false;
    }
    if (!refusal.isEmpty()) {
        dialogs::warn(this, refusal);
        Edit2->setFocus();
        return false;
    }
    // The tail is remembered as stored, so changed() sees no edit on this row afterwards.
    m_tail = tail;
    return true;
}

void CodeTreeEditor::BitBtn1Click() {
    if (save())
        accept();
}

void CodeTreeEditor::BitBtn2Click() {
    reject();
}

void CodeTreeEditor::SaveAndAddClick() {
    if (!save())
        return;
    // In add-sibling mode, ini_edit takes the new row's parent from whatever row is current.
    m_mode = ledger::edit_mode_add_sibling;
    ini_edit();
    focusAsAtShow();
}

void CodeTreeEditor::move(bool forward) {
    db::Query* q = rows();
    if (!q)
        return;
    // When edits are pending, OK saves and stays on this row if the save is refused. Cancel drops
    // every unwritten change, including a new row.
    if (changed()) {
        if (!dialogs::okCancel(this, QStringLiteral("提示"), QStringLiteral("是否保存已做的修改？")))
            discard();
        else if (!save())
            return;
    }
    if (q->isEmpty())
        return;
    if (forward)
        q->next();
    else
        q->prior();
    m_mode = ledger::edit_mode_change;
    ini_edit();
    focusAsAtShow();
}

void CodeTreeEditor::PriorClick() {
    move(false);
}

void CodeTreeEditor::NextClick() {
    move(true);
}
