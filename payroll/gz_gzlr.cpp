#include "payroll/gz_gzlr.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "payroll/gz_gzlr2.h"
#include "payroll/gz_ygzd2.h"
#include "payroll/payrollwindow.h"
#include "payroll/salarydata.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace payroll;

Tgz_gzlr::Tgz_gzlr(db::Connection& connection, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint),
      m_connection(connection) {
    setWindowTitle(QStringLiteral("工资录入"));
    setAttribute(Qt::WA_DeleteOnClose);

    ADOQueryyg = new db::Query(&connection, this);
    ADOQueryyg->setSql(QStringLiteral("select ygbh,name,bmbm  from gz_ygzd order by ygbh"));
    ADOQuerybm = new db::Query(&connection, this);
    ADOQuerybm->setSql(department_list_sql());
    ADOQueryxm = new db::Query(&connection, this);
    ADOQueryxm->setSql(kItemsInUseSql);
    // Only the shown flags change, in memory: never written back.
    ADOQueryxm->setLockType(db::LockType::BatchOptimistic);

    ADOQuery1 = new db::Query(&connection, this);
    ADOQuery1->addSql(QStringLiteral("SELECT * FROM gz_data "));
    ADOQuery1->addSql(QStringLiteral("where nian=:nian and yue=:yue "));
    ADOQuery1->addSql(QStringLiteral(" and 1=1  "));
    ADOQuery1->addSql(QStringLiteral("order by ygbh"));
    // Each finished row is written at once.
    ADOQuery1->setLockType(db::LockType::Optimistic);
    ADOQuery1->addLookupField(QStringLiteral("name"), QStringLiteral("ygbh"), ADOQueryyg,
                              QStringLiteral("ygbh"), QStringLiteral("name"));
    ADOQuery1->addLookupField(QStringLiteral("bmmc"), QStringLiteral("bmbm"), ADOQuerybm,
                              QStringLiteral("bmbm"), QStringLiteral("bmmc"));
    m_model = new db::DatasetModel(ADOQuery1, this);
    // A row the grid leaves that cannot be written (another desktop changed
    // it since the month was read) stays current with what was typed; the
    // operator is told once the move is over.
    connect(m_model, &db::DatasetModel::writeFailed, this,
            [this](const db::Error& e) { QTimer::singleShot(0, this, [this, e] { tellWriteFailed(e); }); });
    // An amount past the range is never written: the row stays as typed.
    ADOQuery1->beforeWrite = [this](const db::Query& row) {
        const QString refusal = salary_row_refusal(row, items_of(*ADOQueryxm));
        if (!refusal.isEmpty())
            throw db::Error(refusal);
    };

    Panel2 = new QLabel(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setMinimumWidth(160);
    dxDBGrid1 = new controls::DBGrid(this);
    // A row per employee, made by 重新计算 or the copy of the month before:
    // the amounts are typed in, Enter past the last row makes no row.
    dxDBGrid1->setFixedRows(true);
    dxDBGrid1->setModel(m_model);
    dxDBGrid1->setImmediateEditor(true);
    // Rows come from the employees, not from typing.
    dxDBGrid1->setDeleteConfirmation(false);
    Button1 = new QPushButton(QStringLiteral("删除"), this);
    Button2 = new QPushButton(QStringLiteral("项目过滤"), this);
    Button4 = new QPushButton(QStringLiteral("重新计算"), this);
    BitBtn1 = new QPushButton(QStringLiteral("返回"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(Panel2);
    top->addWidget(ComboBox1);
    top->addStretch();
    for (QPushButton* b : {Button1, Button2, Button4, BitBtn1}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(dxDBGrid1, 1);

    connect(ComboBox1, &QComboBox::activated, this, &Tgz_gzlr::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &Tgz_gzlr::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgz_gzlr::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &Tgz_gzlr::Button4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgz_gzlr::BitBtn1Click);
    connect(dxDBGrid1, &controls::DBGrid::rowDoubleClicked, this, &Tgz_gzlr::dxDBGrid1DblClick);
    connect(dxDBGrid1, &controls::DBGrid::cellEdited, this, [this](int, int column, const QString& text) {
        // Typed after a change of operator to one without the payroll right:
        // the row goes back as it is stored.
        if (!sys().hasRight(right_flag::payroll)) {
            ADOQuery1->cancel();
            show_info(kNoRightText);
            return;
        }
        // An amount typed and then cleared counts as 0, not as empty.
        const QString field = dxDBGrid1->column(column).field;
        if (text.trimmed().isEmpty() && field.startsWith(QLatin1String("je")) && ADOQuery1->isNull(field))
            ADOQuery1->setValue(field, QVariant::fromValue(Money()));
    });
    resize(900, 520);
    // Placed before it is first made, so that nothing centres it meanwhile.
    place_result_window(this);
}

Tgz_gzlr::Tgz_gzlr(QWidget* parent) : Tgz_gzlr(dm1->ADOConnection1, parent) {}

void Tgz_gzlr::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
        // The amounts are typed at once, without a click on the grid.
        dxDBGrid1->setFocus();
    }
}

void Tgz_gzlr::closeEvent(QCloseEvent* event) {
    if (!postEdit(true)) {
        event->ignore();
        return;
    }
    ADOQuery1->close();
    QWidget::closeEvent(event);
}

void Tgz_gzlr::FormShow() {
    place_result_window(this);
    create_reserved_items(m_connection);
    ADOQueryxm->open();
    ADOQueryxm->disableControls();
    for (ADOQueryxm->first(); !ADOQueryxm->eof(); ADOQueryxm->next())
        ADOQueryxm->setValue(QStringLiteral("hh"), 1);
    ADOQueryxm->first();
    ADOQueryxm->enableControls();
    fill_department_filter(ComboBox1, m_connection);
    ADOQuerybm->open();
    build_item_columns();
    ADOQueryyg->open();
}

void Tgz_gzlr::build_item_columns() {
    dxDBGrid1->clearColumns();
    add_leading_column(dxDBGrid1, QStringLiteral("ygbh"), QStringLiteral("编号"), 40, true);
    add_leading_column(dxDBGrid1, QStringLiteral("name"), QStringLiteral("姓名"), 60, true);
    add_leading_column(dxDBGrid1, QStringLiteral("bmmc"), QStringLiteral("部门"), 60, true);
    const QList<SalaryItem> items = items_of(*ADOQueryxm);
    const int hh = ADOQueryxm->fieldIndex(QStringLiteral("hh"));
    add_salary_columns(dxDBGrid1,
                       salary_columns(items, [&](int i) { return ADOQueryxm->valueAt(i, hh).toInt() == 1; }),
                       true);
}

bool Tgz_gzlr::postEdit(bool leaving) {
    if (dxDBGrid1->isEditing())
        dxDBGrid1->view()->setFocus();
    if (ADOQuery1->isOpen() &&
        (ADOQuery1->state() == db::EditState::Edit || ADOQuery1->state() == db::EditState::Insert)) {
        try {
            ADOQuery1->post();
        } catch (const db::Error& e) {
            // A figure the rules refuse stays to be corrected; a row another
            // desktop changed since can never be written as typed: when the
            // rows are left the operator may drop it and go.
            if (!leaving || !e.rowChanged()) {
                tellWriteFailed(e);
                return false;
            }
            if (!drop_refused_row(e, this))
                return false;
            ADOQuery1->cancel();
        }
    }
    return true;
}

void Tgz_gzlr::tellWriteFailed(const db::Error& e) {
    // The rule's own refusal is shown as it is said; a row another desktop
    // changed says how to go on; anything else is the engine's.
    const QString refusal =
        ADOQuery1->isOpen() ? salary_row_refusal(*ADOQuery1, items_of(*ADOQueryxm)) : QString();
    if (!refusal.isEmpty())
        show_info(refusal);
    else
        show_row_write_error(e, this);
}

void Tgz_gzlr::reopen(const QString& departmentCode) {
    ADOQuery1->close();
    set_department_filter(ADOQuery1, departmentCode);
    ADOQuery1->setParam(QStringLiteral("nian"), m_year);
    ADOQuery1->setParam(QStringLiteral("yue"), m_month);
    ADOQuery1->open();
}

void Tgz_gzlr::openMonth(int year, int month) {
    if (!postEdit(true))
        return;
    // A window left open from an earlier login shows no salaries to an
    // operator without the right to them.
    if (!sys().hasRight(right_flag::payroll)) {
        show_info(kNoRightText);
        return;
    }
    m_year = year;
    m_month = month;
    reopen(QString());
    ComboBox1->setCurrentIndex(-1);
    if (ADOQuery1->isEmpty()) {
        const auto [fromYear, fromMonth] = previous_month(year, month);
        if (month_has_rows(m_connection, fromYear, fromMonth) && ask_yes_no(salary_text::copyQuestion)) {
            try {
                copy_previous_month(m_connection, year, month);
            } catch (const db::Error& e) {
                show_db_error(e, this);
            }
            reopen(QString());
        }
    }
    Panel2->setText(salary_month_text(year, month));
}

void Tgz_gzlr::ComboBox1Change() {
    if (!postEdit(true))
        return;
    const QString entry = ComboBox1->currentText();
    if (entry.isEmpty() || m_year == 0)
        return;
    reopen(department_filter_code(entry));
    dxDBGrid1->setFocus();
}

void Tgz_gzlr::Button1Click() {
    postEdit();
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    if (!sys().hasRight(right_flag::payroll)) {
        show_info(kNoRightText);
        return;
    }
    if (!ask_confirm(salary_text::deleteQuestion))
        return;
    try {
        ADOQuery1->deleteRecord();
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
    dxDBGrid1->setFocus();
}

void Tgz_gzlr::Button2Click() {
    postEdit();
    Tgz_gzlr2 filter(ADOQueryxm, this);
    if (filter.showModal() == QDialog::Accepted)
        build_item_columns();
    dxDBGrid1->setFocus();
}

void Tgz_gzlr::Button4Click() {
    postEdit();
    if (m_year == 0 || !ask_yes_no(salary_text::recalcQuestion))
        return;
    ComboBox1->setCurrentIndex(-1);
    ADOQuery1->disableControls();
    try {
        const RecalcOutcome outcome = recalculate_month(m_connection, m_year, m_month);
        if (!outcome.ok())
            show_info(outcome.message);
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
    // New employees have rows now; their names are read again.
    ADOQueryyg->close();
    ADOQueryyg->open();
    reopen(QString());
    ADOQuery1->enableControls();
    // What is typed next goes into the recalculated rows, not to the button.
    dxDBGrid1->setFocus();
}

void Tgz_gzlr::BitBtn1Click() {
    close();
}

void Tgz_gzlr::dxDBGrid1DblClick() {
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    sys().return_text = ADOQuery1->asString(QStringLiteral("ygbh"));
    Tgz_ygzd2 card(m_connection, this);
    card.showModal();
}
