/*
 * The editor of one multi-column definition, run modally. FormShow reads the mode from open_mode
 * and opens ADOQuery1 on the definition named in return_text, or on no rows when adding. It also
 * keeps that definition as read in m_loaded. The picker fills the account and its name, "自动编排"
 * fills an empty grid with the account's sub-accounts, and the grid edits or deletes those rows in
 * the query alone. "确定" posts pending edits, gathers the account, name and rows, and passes them
 * to save_definition with m_loaded. Only that save writes dlzzd, and FormShow must have run first
 * so m_loaded holds what the save replaces.
 */
#include "ledger/books/dlz2.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/books/bookcolumns.h"
#include "ledger/books/bookpattern.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/dataset_model.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rows come from "自动编排" only: the grid appends none of its own.
class ColumnRows : public db::DatasetModel {
public:
    using db::DatasetModel::DatasetModel;
    // Returning false refuses every insert through the model, so the grid cannot add a row.
    // Button1Click appends on the query directly, which bypasses this model.
    bool insertRows(int, int, const QModelIndex& = {}) override { return false; }
};

} // namespace

// With no connection given, m_connection stays null and each call to connection() falls back to
// the shared one. The choice is made when a query runs, not here.
Tdlz2::Tdlz2(db::Connection* connection, QWidget* parent) : ModalWindow(parent), m_connection(connection) {
    setWindowTitle(QStringLiteral("多栏帐定义"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    dxButtonEdit1 = new controls::ButtonEdit(this);
    dxButtonEdit1->setObjectName(QStringLiteral("dxButtonEdit1"));
    dxEdit1 = new QLineEdit(this);
    dxEdit1->setObjectName(QStringLiteral("dxEdit1"));
    // The same limit save_definition cuts the name to, so what is typed is what gets saved.
    dxEdit1->setMaxLength(ledger::kDefinitionNameLength);
    fields->addRow(QStringLiteral("多栏帐科目："), dxButtonEdit1);
    fields->addRow(QStringLiteral("多栏帐名称："), dxEdit1);
    layout->addLayout(fields);
    connect(dxButtonEdit1, &controls::ButtonEdit::buttonClicked, this,
            [this] { dxButtonEdit1ButtonClick(); });

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // One row per column, each repeating the definition's name and account, ordered by columnbm
    // like read_definition.
    ADOQuery1->setSql(QStringLiteral(
        "select name, itembm, columnbm, columnmc, fx from dlzzd where name = :name order by columnbm"));
    // Edits, appends and deletes stay in the query. dlzzd changes only through save_definition's
    // delete-and-insert in BitBtn1Click.
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);
    m_model = new ColumnRows(ADOQuery1, this);

    auto* body = new QHBoxLayout;
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    // The book knows no other side than these two.
    dxDBGrid1->addColumn(controls::pickListColumn(QStringLiteral("fx"), QStringLiteral("分析方向"), 70,
                                                  {ledger::kDebitText, ledger::kCreditText})
                             .editable());
    dxDBGrid1->addColumn(books::gridColumn(QStringLiteral("columnbm"), QStringLiteral("栏目"), 100));
    dxDBGrid1->addColumn(books::gridColumn(QStringLiteral("columnmc"), QStringLiteral("栏目名称"), 180));
    dxDBGrid1->setDeleteConfirmation(true, QStringLiteral("操作确认"),
                                     ledger::multicolumn_text::confirmDelete);
    dxDBGrid1->setModel(m_model);
    dxDBGrid1->setMinimumSize(380, 260);
    body->addWidget(dxDBGrid1, 1);
    auto* buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("自动编排"), this);
    Button2 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // No button takes Enter by being focused, so Enter goes only to BitBtn1, made default below.
    for (QPushButton* b : {Button1, Button2, BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    BitBtn1->setDefault(true);
    // Index 2 falls after Button1 and Button2, so the stretch pushes "确定" and "取消" to the bottom.
    buttons->insertStretch(2, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

db::Connection& Tdlz2::connection() const {
    return m_connection ? *m_connection : dm1->ADOConnection1;
}

void Tdlz2::FormShow() {
    const SysPublic& s = sys();
    // Any open_mode other than 2 is treated as adding.
    m_mode = s.open_mode == 2 ? 2 : 1;
    // An empty loaded name is what save_definition takes as a new definition, so add mode must
    // leave it empty.
    m_loaded = ledger::Definition();
    ADOQuery1->close();
    ADOQuery1->setConnection(&connection());
    // A new definition starts from the rows of no name: none.
    ADOQuery1->setParam(QStringLiteral("name"), m_mode == 2 ? QVariant(s.return_text) : QVariant());
    ADOQuery1->open();
    dxButtonEdit1->clear();
    dxEdit1->clear();
    if (m_mode == 2) {
        m_loaded.name = s.return_text;
        // Taken right after open, before any edit, so it records the rows as stored. The save
        // compares a fresh read against it to see whether another operator changed them.
        m_loaded.columns = columns();
        if (!ADOQuery1->isEmpty()) {
            ADOQuery1->first();
            // Every row carries the account, so the first row's value stands for all of them. If
            // the name has no rows, itembm and the fields stay empty.
            m_loaded.itembm = ADOQuery1->asString(QStringLiteral("itembm"));
            dxButtonEdit1->setText(m_loaded.itembm);
            dxEdit1->setText(ADOQuery1->asString(QStringLiteral("name")));
        }
    }
    // In the middle of the screen, once its size is known.
    dialogs::centre(this);
}

// Reads each record by index rather than by moving the cursor, so the grid's current row is left
// where it was. Rows appended by Button1Click are included, and a closed query gives no columns.
std::vector<ledger::DefinitionColumn> Tdlz2::columns() const {
    std::vector<ledger::DefinitionColumn> out;
    const db::Query& q = *ADOQuery1;
    if (!q.isOpen())
        return out;
    const int bm = q.fieldIndex(QStringLiteral("columnbm"));
    const int mc = q.fieldIndex(QStringLiteral("columnmc"));
    const int fx = q.fieldIndex(QStringLiteral("fx"));
    for (int r = 0; r < q.recordCount(); ++r)
        out.push_back(
            {q.valueAt(r, bm).toString(), q.valueAt(r, mc).toString(), q.valueAt(r, fx).toString()});
    return out;
}

void Tdlz2::dxButtonEdit1ButtonClick() {
    // Read before the picker runs and compared with the code it returns. A differing code replaces
    // both fields.
    const QString noted = sys().return_text;
    const QString code = books::pickAccount(this);
    if (code.isEmpty())
        return;
    SysPublic& s = sys();
    const QString name = s.return_text2;
    try {
        // The answer comes back in s.lookup_result, not as a return value. Only 2 is accepted
        // here, the same value save_definition requires.
        ledger::is_detail_account(ledger::CodeContext{connection(), s}, code);
    } catch (const db::Error& e) {
        show_db_error(e);
        return;
    }
    if (s.lookup_result != 2) {
        show_info(ledger::not_summary_text(code));
        return;
    }
    // The same account picked again leaves a typed name alone.
    if (code != noted) {
        dxButtonEdit1->setText(code);
        dxEdit1->setText(name);
    }
}

// Runs only on an open, empty grid with an account entered, so arranging never doubles existing
// rows. To arrange again, every row must be deleted first.
void Tdlz2::Button1Click() {
    const QString code = dxButtonEdit1->text().trimmed();
    if (!ADOQuery1->isOpen() || !ADOQuery1->isEmpty() || code.isEmpty())
        return;
    std::vector<ledger::DefinitionColumn> arranged;
    try {
        // A failure here appends nothing, because the rows are only added after the whole list is
        // read.
        arranged = ledger::arrange_columns(connection(), code);
    } catch (const db::Error& e) {
        show_db_error(e);
        return;
    }
    // Stops the grid redrawing on each append; first() then shows the list from its top.
    ADOQuery1->disableControls();
    for (const ledger::DefinitionColumn& c : arranged) {
        // name and itembm stay unset on these rows. columns() reads only columnbm, columnmc and
        // fx, and the save takes name and account from the fields.
        ADOQuery1->append();
        ADOQuery1->setValue(QStringLiteral("columnbm"), c.columnbm);
        ADOQuery1->setValue(QStringLiteral("columnmc"), c.columnmc);
        ADOQuery1->setValue(QStringLiteral("fx"), c.fx);
        ADOQuery1->post();
    }
    ADOQuery1->enableControls();
    ADOQuery1->first();
}

void Tdlz2::Button2Click() {
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    // Uses the same confirmation text the grid gives for its own deletes.
    if (ask_confirm(ledger::multicolumn_text::confirmDelete))
        ADOQuery1->deleteRecord();
}

void Tdlz2::BitBtn1Click() {
    // The grid's open cell edit is posted first, then the query's record if it is still in Edit or
    // Insert. Without both steps, the last typed value would be missing from columns().
    m_model->post();
    if (ADOQuery1->state() == db::EditState::Edit || ADOQuery1->state() == db::EditState::Insert)
        ADOQuery1->post();
    ledger::Definition edited;
    edited.itembm = dxButtonEdit1->text().trimmed();
    edited.name = dxEdit1->text().trimmed();
    edited.columns = columns();
    QString refusal;
    try {
        // Checks and writes happen in one transaction. A refusal comes back as text with nothing
        // written.
        refusal = ledger::save_definition(ledger::CodeContext{connection(), sys()}, m_loaded, edited);
    } catch (const db::Error& e) {
        // Rolled back whole; the editor stays with what was typed.
        show_db_error(e);
        return;
    }
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return;
    }
    // Tells the caller that a save happened.
    sys().return_text = books::kVoucherModified;
    accept();
}

void Tdlz2::BitBtn2Click() {
    // Only BitBtn1Click saves, so nothing done in the grid reaches dlzzd.
    reject();
}
