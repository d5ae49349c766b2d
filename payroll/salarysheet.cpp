/*
 * Builds one of three salary-sheet windows for a month on top of the book window. The constructor
 * hides the period panel and the voucher buttons, then adds a month label. It adds a department
 * combo for every kind but the summary, a delete button for the summary only, and a grid. On the
 * first non-spontaneous show, FormShow opens the items-in-use query and fills the combo, then lays
 * out the grid columns from those items. openMonth, the combo and rebuild then load ADOQuery1 with
 * rows computed in memory by salary_sheet_rows or department_summary.
 */
#include "payroll/salarysheet.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "payroll/payrollwindow.h"
#include "payroll/salarydata.h"
#include "payroll/salarysheets.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/money/displayformat.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

using namespace payroll;

namespace {

// Both arrays are indexed by Kind, so their order must stay PaySlips, Payment, Summary.
const char* const kTitles[] = {"打印工资条", "打印工资表", "工资汇总表"};
const char* const kKeys[] = {"gz_gzt", "gz_gzffb", "gz_gzhzb"};
// The parameter name under which printParameters passes the month label's text.
const QString kPeriod = QStringLiteral("期间");

// A missing amount stays a null value rather than zero; a present one is turned from cents into
// Money.
QVariant amountValue(const std::optional<qint64>& cents) {
    return cents ? QVariant::fromValue(Money::fromCents(*cents)) : QVariant();
}

} // namespace

SalarySheet::SalarySheet(Kind kind, db::Connection& connection, QWidget* parent)
    : books::BookWindow(QString::fromUtf8(kTitles[kind]), QString(), &connection, parent), m_kind(kind) {
    ADOQueryxm = new db::Query(&connection, this);
    ADOQueryxm->setSql(kItemsInUseSql);
    // A row the operator takes off the sheet goes in memory only: the rows
    // shown are made by the rules and never written.
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);

    // The month in place of the books' year and period; no conditions to
    // ask again and no voucher behind a row.
    setPeriodPanelVisible(false);
    BitBtn1->hide();
    BitBtn2->hide();
    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    topPanel()->addWidget(Panel2);
    // Only the pay slips and the payment sheet get a department filter; in the summary ComboBox1
    // stays null, and later code tests for that.
    if (kind != Summary) {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setMinimumWidth(160);
        topPanel()->addWidget(ComboBox1);
        // activated fires only on a user's choice, so the setCurrentIndex(-1) in openMonth does
        // not trigger a second fill.
        connect(ComboBox1, &QComboBox::activated, this, &SalarySheet::ComboBox1Change);
    }
    topPanel()->addStretch(1);
    // The delete button exists only on the summary, matching the check in Button1Click.
    if (kind == Summary) {
        Button1 = addButton(QStringLiteral("删除"));
        Button1->setObjectName(QStringLiteral("Button1"));
        connect(Button1, &QPushButton::clicked, this, &SalarySheet::Button1Click);
    }
    Button3 = BitBtn3;
    // Every connection from the base's print button to this window is dropped first, so a click
    // reaches only Button3Click, which calls BitBtn3Click once.
    disconnect(BitBtn3, nullptr, this, nullptr);
    connect(BitBtn3, &QPushButton::clicked, this, &SalarySheet::Button3Click);

    // The grid gets no columns here; build_item_columns adds them on the first show, once the
    // items query is open.
    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setModel(model());
}

QString SalarySheet::printKey() const {
    // The kind picks the print key, e.g. Payment gives kKeys[1].
    return QString::fromLatin1(kKeys[m_kind]);
}

void SalarySheet::registerTemplates() {
    // One default template for each kind, under that kind's key; the lambda keeps its own copy of
    // kind.
    for (int kind : {PaySlips, Payment, Summary}) {
        registerDefaultTemplate(QString::fromLatin1(kKeys[kind]), [kind] {
            // The items in use when the sheet is first printed; the operator
            // designs it further in the print service.
            QList<ListColumn> columns{
                {QStringLiteral("部门"), QStringLiteral("bmmc"), 250, {}, report::HAlign::Left}};
            // The number and name columns are added only for the per-employee sheets, the same
            // choice build_item_columns makes for the grid.
            if (kind != Summary)
                columns << ListColumn{QStringLiteral("编号"),
                                      QStringLiteral("ygbh"),
                                      180,
                                      {},
                                      report::HAlign::Left}
                        << ListColumn{
                               QStringLiteral("姓名"), QStringLiteral("name"), 200, {}, report::HAlign::Left};
            QList<SalaryItem> items;
            // Items are read only when the global connection is open; a db::Error leaves the list
            // empty.
            if (dm1 && dm1->ADOConnection1.isOpen()) {
                try {
                    items = items_in_use(dm1->ADOConnection1);
                } catch (const db::Error&) {
                    // The totals alone.
                }
            }
            // With no items read, the template falls back to the three total items with ids 1 to
            // 3.
            if (items.isEmpty())
                items = {{1, QStringLiteral("应发合计"), 1, 1, {}, {}},
                         {2, QStringLiteral("应扣合计"), 2, 1, {}, {}},
                         {3, QStringLiteral("实发合计"), 3, 1, {}, {}}};
            // Each salary column is bound to field "je" plus its number, e.g. field 3 gives "je3",
            // the same names fill gives its money fields.
            for (const SalaryColumn& c : salary_columns(items))
                columns << ListColumn{c.caption, QStringLiteral("je%1").arg(c.field), 220,
                                      QString::fromLatin1(kMoneyDisplayFormat), report::HAlign::Right};
            report::Template t = listTemplate(QString::fromUtf8(kTitles[kind]), columns, true);
            addHeaderLine(t, QStringLiteral("[期间]"));
            return t;
        });
    }
}

PrintParameters SalarySheet::printParameters() const {
    // The label's text is the one openMonth set; before any month is opened it is empty.
    return {{kPeriod, Panel2->text()}};
}

void SalarySheet::showEvent(QShowEvent* event) {
    // FormShow runs once, and only for a show the application asked for, not one from the window
    // system; the base handler still sees every show.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
    books::BookWindow::showEvent(event);
}

void SalarySheet::FormShow() {
    // An error stops the remaining steps of the block and is shown, but the grid columns are still
    // built afterwards.
    try {
        create_reserved_items(connection());
        ADOQueryxm->open();
        if (m_kind != Summary)
            fill_department_filter(ComboBox1, connection());
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
    build_item_columns();
}

// Rebuilds the columns from scratch: department, then number and name except in the summary, then
// one column per item in use.
void SalarySheet::build_item_columns() {
    dxDBGrid1->clearColumns();
    add_leading_column(dxDBGrid1, QStringLiteral("bmmc"), QStringLiteral("部门"), 60, false);
    if (m_kind != Summary) {
        add_leading_column(dxDBGrid1, QStringLiteral("ygbh"), QStringLiteral("编号"), 40, false);
        add_leading_column(dxDBGrid1, QStringLiteral("name"), QStringLiteral("姓名"), 60, false);
    }
    add_salary_columns(dxDBGrid1, salary_columns(items_of(*ADOQueryxm)), false);
}

void SalarySheet::openMonth(int year, int month) {
    m_year = year;
    m_month = month;
    if (ComboBox1)
        ComboBox1->setCurrentIndex(-1);
    guarded([this] { fill(QString()); });
    // The label changes only after the fill has been attempted.
    Panel2->setText(salary_month_text(year, month));
}

void SalarySheet::fill(const QString& departmentCode) {
    std::vector<SheetRow> rows;
    // The summary maps each department sum to a row with no number or name, and it ignores
    // departmentCode; only the payment sheet asks for the total row.
    if (m_kind == Summary)
        for (DepartmentSum& d : department_summary(connection(), m_year, m_month))
            rows.push_back({QString(), d.bmbm, QString(), d.bmmc, d.je});
    else
        rows = salary_sheet_rows(connection(), m_year, m_month, departmentCode, m_kind == Payment);
    // The columns of the month's salary rows with the department's and the
    // employee's names.
    std::vector<db::FieldInfo> fields{
        db::integerField(QStringLiteral("nian")), db::integerField(QStringLiteral("yue")),
        db::textField(QStringLiteral("ygbh")), db::textField(QStringLiteral("bmbm"))};
    // Amount fields run je1 to je{kMaxItems} because amounts are indexed from 1. The value list
    // below must append in exactly this field order: year, month, number, code, amounts,
    // department name, employee name.
    for (int f = 1; f <= kMaxItems; ++f)
        fields.push_back(db::moneyField(QStringLiteral("je%1").arg(f)));
    fields.push_back(db::textField(QStringLiteral("bmmc")));
    fields.push_back(db::textField(QStringLiteral("name")));
    db::RowSet shown;
    shown.setFields(std::move(fields));
    for (const SheetRow& r : rows) {
        // An empty number, as on summary rows, becomes null. The code is tested with isNull, so an
        // empty but non-null code is kept as a value.
        QVariantList values{m_year, m_month, r.ygbh.isEmpty() ? QVariant() : QVariant(r.ygbh),
                            r.bmbm.isNull() ? QVariant() : QVariant(r.bmbm)};
        for (int f = 1; f <= kMaxItems; ++f)
            values << amountValue(r.je[size_t(f)]);
        values << (r.bmmc.isEmpty() ? QVariant() : QVariant(r.bmmc))
               << (r.name.isEmpty() ? QVariant() : QVariant(r.name));
        shown.appendRow(values);
    }
    // The in-memory rows replace whatever ADOQuery1 showed before.
    ADOQuery1->open(std::move(shown));
}

void SalarySheet::rebuild() {
    // The summary has no combo and passes an empty code, which its fill ignores anyway.
    fill(ComboBox1 ? department_filter_code(ComboBox1->currentText()) : QString());
}

void SalarySheet::ComboBox1Change() {
    // Does nothing before a month has been opened, since m_year is still 0.
    if (!ComboBox1 || m_year == 0)
        return;
    guarded([this] { fill(department_filter_code(ComboBox1->currentText())); });
}

void SalarySheet::Button1Click() {
    // Deletes only in the summary and only when a row is present; the removal stays in the
    // in-memory rows.
    if (m_kind != Summary || ADOQuery1->isEmpty())
        return;
    if (ask_confirm(salary_text::deleteQuestion))
        ADOQuery1->deleteRecord();
}

void SalarySheet::Button3Click() {
    BitBtn3Click();
}
