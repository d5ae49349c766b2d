/*
 * Edits the salary allocation rows in a grid over a batch-optimistic cached query and turns them
 * into an allocation voucher. On first show, FormShow creates the rows with create_allocation_rows
 * and then opens the department lookup and the rows. 保存, 删除 and 制作凭证 save through renumber, which
 * first posts any open edit. The formula and account cells are written only through their button
 * editors, which pass values through sys().return_text and return_number. 制作凭证 saves, refuses a
 * period that already has a voucher, computes one amount per row, writes the amounts that changed
 * into the rows, opens the prepared voucher and saves again.
 */
#include "payroll/gz_zzpz.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/base/modalwindow.h"
#include "ledger/base/zw_kmzd.h"
#include "ledger/voucher/zw_kjpz.h"
#include "payroll/allocation.h"
#include "payroll/gz_xmdy2.h"
#include "payroll/payrollwindow.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace payroll;

namespace {

// Grid column indices, in the order the constructor adds the columns; the cell signals are
// dispatched on these.
enum Columns { kDepartment, kFormula, kDebit, kCredit, kAmount };

} // namespace

Tgz_zzpz::Tgz_zzpz(db::Connection& connection, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_connection(connection) {
    setWindowTitle(QStringLiteral("制作工资费用分摊凭证"));
    setObjectName(QStringLiteral("gz_zzpz"));
    setAttribute(Qt::WA_DeleteOnClose);

    ADOQuerybm = new db::Query(&connection, this);
    ADOQuerybm->setSql(department_list_sql());
    // bmxs, "code name", is the text shown in the department lookup list, while bmbm is the key
    // stored in the row.
    ADOQuerybm->addCalculatedField(QStringLiteral("bmxs"), [](const db::Query& q) {
        return QVariant(q.asString(QStringLiteral("bmbm")) + QLatin1Char(' ') +
                        q.asString(QStringLiteral("bmmc")));
    });
    ADOQuery1 = new db::Query(&connection, this);
    ADOQuery1->setSql(kAllocationRowsSql);
    // Edits stay in the cache until renumber saves them; closing the window discards them.
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);
    // A new row gets a default Money value in je rather than staying empty.
    ADOQuery1->afterInsert = [](db::Query& q) {
        q.setValue(QStringLiteral("je"), QVariant::fromValue(Money()));
    };

    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(new db::DatasetModel(ADOQuery1, this));
    // Button2Click asks for the confirmation itself.
    dxDBGrid1->setDeleteConfirmation(false);
    {
        controls::Column c =
            controls::textColumn(QStringLiteral("bmbm"), QStringLiteral("部门"), 150).editable();
        c.kind = controls::ColumnKind::Lookup;
        c.lookupModel = new db::DatasetModel(ADOQuerybm, this);
        c.lookupKeyField = QStringLiteral("bmbm");
        c.lookupListField = QStringLiteral("bmxs");
        dxDBGrid1->addColumn(c);
    }
    {
        controls::Column c =
            controls::textColumn(QStringLiteral("exp"), QStringLiteral("分摊公式"), 260).editable();
        c.kind = controls::ColumnKind::Button;
        dxDBGrid1->addColumn(c);
    }
    // The debit and credit accounts, up to 20 characters each, are typed in or picked from the
    // chart through the cell's button.
    for (const auto& [field, caption] : {std::pair{"jfkm", "借方科目"}, std::pair{"dfkm", "贷方科目"}}) {
        controls::Column c =
            controls::textColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 100).editable();
        c.hasButton = true;
        c.maxLength = 20;
        dxDBGrid1->addColumn(c);
    }
    dxDBGrid1->addColumn(
        controls::amountColumn(QStringLiteral("je"), QStringLiteral("分摊金额"), 100).editable(false));
    // The formula is only written through its editor.
    connect(dxDBGrid1, &controls::DBGrid::cellValidate, this,
            [this](int, int column, const QString& text, bool* accept) {
                // A typed change to the formula is rejected, so the cell keeps the stored text.
                if (column == kFormula && text != ADOQuery1->asString(QStringLiteral("exp")))
                    *accept = false;
            });
    connect(dxDBGrid1, &controls::DBGrid::buttonClicked, this, [this](int, int column) {
        if (column == kFormula)
            dxDBGrid1Column2ButtonClick();
        else if (column == kDebit)
            dxDBGrid1Column3ButtonClick();
        else if (column == kCredit)
            dxDBGrid1Column4ButtonClick();
    });

    Button1 = new QPushButton(QStringLiteral("制作凭证"), this);
    Button2 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Button1, Button2, BitBtn1, BitBtn2})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dxDBGrid1, 1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tgz_zzpz::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgz_zzpz::Button2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgz_zzpz::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tgz_zzpz::BitBtn2Click);
    resize(760, 420);
    // Placed before it is first made, so that nothing centres it meanwhile.
    place_result_window(this);
}

Tgz_zzpz::Tgz_zzpz(QWidget* parent) : Tgz_zzpz(dm1->ADOConnection1, parent) {}

void Tgz_zzpz::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows that come from the window system are skipped, and m_shown makes the loading run only
    // once.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void Tgz_zzpz::closeEvent(QCloseEvent* event) {
    // Changes not saved are dropped.
    ADOQuery1->close();
    QWidget::closeEvent(event);
}

void Tgz_zzpz::FormShow() {
    place_result_window(this);
    try {
        // The rows are created before the query opens so that it reads them. A database error is
        // shown and the window stays open.
        create_allocation_rows(m_connection);
        ADOQuerybm->open();
        ADOQuery1->open();
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
}

void Tgz_zzpz::postEdit() {
    // Moving focus to the grid's view ends an in-cell editor, so its text reaches the row before
    // the row is posted.
    if (dxDBGrid1->isEditing())
        dxDBGrid1->view()->setFocus();
    if (ADOQuery1->isOpen() &&
        (ADOQuery1->state() == db::EditState::Edit || ADOQuery1->state() == db::EditState::Insert))
        ADOQuery1->post();
}

bool Tgz_zzpz::renumber() {
    postEdit();
    try {
        // A non-empty result is a refusal; it is shown and, like a database error, reported as
        // false so callers stop.
        const QString refusal = renumber_allocation_rows(m_connection, *ADOQuery1);
        if (!refusal.isEmpty())
            show_info(refusal);
        return refusal.isEmpty();
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return false;
    }
}

void Tgz_zzpz::BitBtn1Click() {
    renumber();
}

void Tgz_zzpz::BitBtn2Click() {
    close();
}

void Tgz_zzpz::Button2Click() {
    postEdit();
    if (ADOQuery1->isEmpty())
        return;
    if (!dialogs::confirmWarning(this, dialogs::captions::confirmDelete, allocation_text::confirmDelete))
        return;
    // The row is deleted only in the cache; renumber then saves the deletion together with the
    // remaining rows.
    ADOQuery1->deleteRecord();
    renumber();
}

void Tgz_zzpz::dxDBGrid1Column2ButtonClick() {
    postEdit();
    if (ADOQuery1->isEmpty())
        return;
    SysPublic& s = sys();
    // The formula goes to the editor through return_text. return_number stays 0 unless the editor
    // sets it to 1, and only then is the result written back, an empty formula as null.
    s.return_text = ADOQuery1->asString(QStringLiteral("exp"));
    s.return_number = 0;
    Tgz_xmdy2 editor(m_connection, this);
    editor.showModal();
    if (s.return_number == 1)
        ADOQuery1->setValue(QStringLiteral("exp"),
                            s.return_text.isEmpty() ? QVariant() : QVariant(s.return_text));
}

void Tgz_zzpz::pickAccount(const QString& field) {
    postEdit();
    if (ADOQuery1->isEmpty())
        return;
    // The chart is created by name through the form factory; if it is not a dialog, the cast
    // yields null and nothing happens.
    auto* chart = qobject_cast<QDialog*>(formfactory::autoWindow(QStringLiteral("Tzw_kmzd")));
    if (!chart)
        return;
    SysPublic& s = sys();
    s.return_text.clear();
    // return_text is cleared first, so a pick that leaves it empty changes nothing.
    s.open_mode = Tzw_kmzd::chart_mode_pick_detail;
    if (auto* modal = qobject_cast<ModalWindow*>(chart))
        modal->showModal();
    else
        dialogs::exec(chart);
    if (!s.return_text.isEmpty())
        ADOQuery1->setValue(field, s.return_text);
}

void Tgz_zzpz::dxDBGrid1Column3ButtonClick() {
    pickAccount(QStringLiteral("jfkm"));
}

void Tgz_zzpz::dxDBGrid1Column4ButtonClick() {
    pickAccount(QStringLiteral("dfkm"));
}

void Tgz_zzpz::Button1Click() {
    // The rows are saved first; if the save fails, no voucher is made.
    if (!renumber())
        return;
    const SysPublic& s = sys();
    const int year = s.cur_year, month = s.cur_month;
    AllocationSums sums;
    try {
        // If the current year and month already have an allocation voucher, nothing is computed.
        if (allocation_voucher_exists(m_connection, year, month)) {
            show_info(allocation_text::alreadyMade());
            return;
        }
        // sums.amounts is indexed by row position in the query's order, so the loop below walks
        // the rows from the first with a counter: the third row, r = 2, takes amounts[2].
        sums = allocation_sums(m_connection, year, month, allocation_rules(*ADOQuery1));
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return;
    }
    if (!sums.ok()) {
        show_info(sums.message);
        return;
    }
    // The amounts go into the rows; they are saved once the voucher is prepared.
    ADOQuery1->disableControls();
    int r = 0;
    // Only amounts that differ or are null are set, so unchanged rows are not marked as edited;
    // disableControls keeps the grid from repainting at each row.
    for (ADOQuery1->first(); !ADOQuery1->eof(); ADOQuery1->next(), ++r)
        if (ADOQuery1->asMoney(QStringLiteral("je")).cents() != sums.amounts[r] ||
            ADOQuery1->isNull(QStringLiteral("je")))
            ADOQuery1->setValue(QStringLiteral("je"), QVariant::fromValue(Money::fromCents(sums.amounts[r])));
    ADOQuery1->first();
    ADOQuery1->enableControls();
    // With nothing to book, the amounts stay unsaved in the cache and no voucher is opened.
    if (!sums.anyAmount()) {
        show_info(allocation_text::nothingToBook);
        return;
    }
    const bool merge = ask_yes_no(allocation_text::mergeQuestion);
    // The lines are built from the rules and amounts in row order, merged by account when the
    // operator answered yes.
    if (!open_prepared_voucher(allocation_lines(allocation_rules(*ADOQuery1), sums.amounts, merge)))
        return;
    // The amounts are saved only after the voucher has been opened; if opening fails they stay
    // unsaved in the cache.
    renumber();
}
