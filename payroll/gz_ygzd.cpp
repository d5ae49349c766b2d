/*
 * Employee register window: a read-only grid over the employee query, with department names looked
 * up from a department query that is cut down in memory to the departments is_detail_department
 * accepts. Adding and changing go through the modal Tgz_ygzd1 on the same query and department
 * model, with the mode passed in sys().open_mode. Deleting is refused for an employee with
 * salaries; otherwise it goes through delete_employee, and the cached row is restored on refusal
 * or error. A header click sorts by rewriting the query's order clause and reopening it. Printing
 * uses the list template under kRegisterKey, and the education statistics use a row set printed
 * under kStatisticsKey.
 */
#include "payroll/gz_ygzd.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "ledger/base/modalwindow.h"
#include "payroll/employees.h"
#include "payroll/gz_ygzd1.h"
#include "payroll/payrollwindow.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace payroll;

// Keys under which registerTemplates stores the default print templates and under which the prints
// look them up.
const QString Tgz_ygzd::kRegisterKey = QStringLiteral("gz_ygzd");
const QString Tgz_ygzd::kStatisticsKey = QStringLiteral("gz_ygzdtj");

namespace {

// One register column. A printWidth of 0 keeps the column on screen but out of the print.
struct ListColumnDef {
    const char* field;
    const char* caption;
    int width;
    int printWidth;
};

// The columns of the list in the order of the register.
const QList<ListColumnDef>& columns() {
    static const QList<ListColumnDef> c{
        {"ygbh", "编号", 60, 140},     {"name", "姓名", 70, 160},    {"sex", "性别", 40, 90},
        {"bmmc", "所属部门", 90, 220}, {"zw", "职务", 80, 180},      {"ph2", "联系电话", 100, 230},
        {"sl", "学历", 50, 110},       {"zz", "在职", 40, 80},       {"rzdate", "到岗日期", 80, 200},
        {"email", "邮箱", 120, 0},     {"sfzh", "身份证", 140, 350}, {"csdate", "出生日期", 80, 200},
        {"jg", "籍贯", 80, 0},         {"zip", "邮编", 60, 0},       {"ph1", "家庭电话", 100, 0},
        {"addr", "住址", 160, 0},      {"bz", "备注", 160, 0}};
    return c;
}

// The field a sorted column orders by: a looked-up name sorts by its key.
QString sortFieldOf(const QString& field) {
    return field == QLatin1String("bmmc") ? QStringLiteral("bmbm") : field;
}

} // namespace

// The register print takes the columns with a positive printWidth, in list order, and prints the
// two date fields as yyyy-MM-dd. The statistics print shows sl, rs and bl from the row set built
// in Button5Click.
void Tgz_ygzd::registerTemplates() {
    registerDefaultTemplate(kRegisterKey, [] {
        QList<ListColumn> printed;
        for (const ListColumnDef& c : columns())
            if (c.printWidth > 0)
                printed << ListColumn{QString::fromUtf8(c.caption), QString::fromLatin1(c.field),
                                      c.printWidth,
                                      c.field == QLatin1String("rzdate") || c.field == QLatin1String("csdate")
                                          ? QStringLiteral("yyyy-MM-dd")
                                          : QString(),
                                      report::HAlign::Left};
        return listTemplate(QStringLiteral("员工字典"), printed, true);
    });
    registerDefaultTemplate(kStatisticsKey, [] {
        return listTemplate(
            QStringLiteral("人员结构统计"),
            {{QStringLiteral("学历"), QStringLiteral("sl"), 400, {}, report::HAlign::Left},
             {QStringLiteral("人数"), QStringLiteral("rs"), 300, {}, report::HAlign::Right},
             {QStringLiteral("比例(%)"), QStringLiteral("bl"), 300, {}, report::HAlign::Right}});
    });
}

Tgz_ygzd::Tgz_ygzd(db::Connection& connection, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_connection(connection) {
    setWindowTitle(QStringLiteral("员工字典"));
    setAttribute(Qt::WA_DeleteOnClose);

    ADOQuerybmbm = new db::Query(&connection, this);
    // The same query supplies the lookup for the grid and, through m_departments, the choices for
    // the edit dialog.
    ADOQuerybmbm->setSql(department_list_sql());
    // Rows of departments with sub-departments are dropped in memory, never written.
    ADOQuerybmbm->setLockType(db::LockType::BatchOptimistic);
    m_departments = new db::DatasetModel(ADOQuerybmbm, this);

    ADOQuery1 = new db::Query(&connection, this);
    for (const QString& line : employee_list_sql())
        ADOQuery1->addSql(line);
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);
    // bmmc is taken from the department query by matching bmbm, so it can show only departments
    // left after FormShow's cut.
    ADOQuery1->addLookupField(QStringLiteral("bmmc"), QStringLiteral("bmbm"), ADOQuerybmbm,
                              QStringLiteral("bmbm"), QStringLiteral("bmmc"));
    // A new employee starts as 在职.
    ADOQuery1->afterInsert = [](db::Query& q) { q.setValue(QStringLiteral("zz"), 1); };

    ADOQuerytj = new db::Query(&connection, this);

    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(new db::DatasetModel(ADOQuery1, this));
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setRowSelect(true);
    // Sorting is never done in the grid; dxDBGrid1ColumnClick reorders the query instead.
    dxDBGrid1->setLocalSort(false);
    for (const ListColumnDef& c : columns()) {
        const QString field = QString::fromLatin1(c.field), caption = QString::fromUtf8(c.caption);
        dxDBGrid1->addColumn(field == QLatin1String("zz") ? controls::checkColumn(field, caption, c.width)
                             : field.endsWith(QLatin1String("date"))
                                 ? controls::dateColumn(field, caption, c.width)
                                 : controls::textColumn(field, caption, c.width));
    }

    Button4 = new QPushButton(QStringLiteral("增加"), this);
    Button1 = new QPushButton(QStringLiteral("修改"), this);
    Button2 = new QPushButton(QStringLiteral("删除"), this);
    Button3 = new QPushButton(QStringLiteral("打印预览"), this);
    Button6 = new QPushButton(QStringLiteral("人员结构统计"), this);
    BitBtn1 = new QPushButton(QStringLiteral("返回"), this);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button4, Button1, Button2, Button3, Button6})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    layout->addWidget(dxDBGrid1, 1);

    connect(Button4, &QPushButton::clicked, this, &Tgz_ygzd::Button4Click);
    connect(Button1, &QPushButton::clicked, this, &Tgz_ygzd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgz_ygzd::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tgz_ygzd::Button3Click);
    // The statistics button is connected to Button5Click.
    connect(Button6, &QPushButton::clicked, this, &Tgz_ygzd::Button5Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    connect(dxDBGrid1, &controls::DBGrid::rowDoubleClicked, this, &Tgz_ygzd::Button1Click);
    connect(dxDBGrid1, &controls::DBGrid::headerClicked, this,
            [this](int column, controls::SortState, bool shift) { dxDBGrid1ColumnClick(column, shift); });
    resize(900, 520);
    // Placed before it is first made, so that nothing centres it meanwhile.
    place_result_window(this);
}

Tgz_ygzd::Tgz_ygzd(QWidget* parent) : Tgz_ygzd(dm1->ADOConnection1, parent) {}

// FormShow runs once, on the first non-spontaneous show, so restoring the window does not reload
// the lists.
void Tgz_ygzd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void Tgz_ygzd::closeEvent(QCloseEvent* event) {
    ADOQuery1->close();
    ADOQuerybmbm->close();
    ADOQuerytj->close();
    QWidget::closeEvent(event);
}

// Departments that is_detail_department rejects are deleted from the cached set, and those deletes
// are never written. The loop moves on only after a kept row, relying on deleteRecord to leave the
// cursor on the row that follows. Controls are disabled while the loop runs, then the cursor is
// reset to the first row.
void Tgz_ygzd::FormShow() {
    place_result_window(this);
    ADOQuerybmbm->open();
    ADOQuerybmbm->disableControls();
    for (ADOQuerybmbm->first(); !ADOQuerybmbm->eof();) {
        if (is_detail_department(ADOQuerybmbm->asString(QStringLiteral("bmbm"))))
            ADOQuerybmbm->next();
        else
            ADOQuerybmbm->deleteRecord();
    }
    ADOQuerybmbm->first();
    ADOQuerybmbm->enableControls();
    // The employee query opens after the cut, so its lookups see only the kept departments.
    ADOQuery1->open();
}

// open_mode 1 is add and 2 is change; the dialog reads it and works on the current row of
// ADOQuery1.
void Tgz_ygzd::edit(int mode) {
    sys().open_mode = quint16(mode);
    Tgz_ygzd1 dialog(m_connection, *ADOQuery1, m_departments, this);
    dialog.showModal();
}

void Tgz_ygzd::Button4Click() {
    ADOQuery1->append();
    edit(1);
}

void Tgz_ygzd::Button1Click() {
    if (ADOQuery1->isEmpty())
        return;
    edit(2);
}

// The salary check runs before the confirmation, and delete_employee writes the delete and may
// still refuse. Either a refusal or an error restores the cached row.
void Tgz_ygzd::Button2Click() {
    if (ADOQuery1->isEmpty())
        return;
    const QString number = ADOQuery1->asString(QStringLiteral("ygbh"));
    if (employee_has_salaries(m_connection, number)) {
        dialogs::inform(this, employee_text::used, dialogs::captions::notice);
        return;
    }
    if (!dialogs::confirmWarning(this, dialogs::captions::confirmDelete, employee_text::confirmDelete))
        return;
    ADOQuery1->deleteRecord();
    try {
        // Salary rows another desktop added meanwhile keep the employee.
        const QString refused = delete_employee(m_connection, *ADOQuery1, number);
        if (!refused.isEmpty()) {
            ADOQuery1->cancelUpdates();
            dialogs::inform(this, refused, dialogs::captions::notice);
        }
    } catch (const db::Error& e) {
        ADOQuery1->cancelUpdates();
        show_save_error(e, this);
    }
}

// m_sort holds (column, descending) pairs in priority order. With {(3,false)}, a plain click on 3
// gives {(3,true)} and a second one gives {(3,false)}. With {(3,true),(1,false)}, a plain click on
// 5 gives {(5,false)}, while a Shift-click on 1 turns it to true. The header arrows are reset from
// m_sort, the query is reopened with the new order, and it is put back on the same employee.
void Tgz_ygzd::dxDBGrid1ColumnClick(int column, bool shift) {
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    // A plain click sorts by the column alone: it turns round when it was
    // the only one, else it starts ascending; Shift adds it (or turns it
    // round) behind the others.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_sort.size(); ++i)
        if (m_sort[i].first == column)
            at = i;
    if (shift) {
        if (at < 0)
            m_sort.append({column, false});
        else
            m_sort[at].second = !m_sort[at].second;
    } else {
        const bool turn = at >= 0 && m_sort.size() == 1;
        m_sort = {{column, turn && !m_sort.front().second}};
    }
    QList<std::pair<QString, bool>> order;
    for (int c = 0; c < dxDBGrid1->columnCount(); ++c) {
        controls::Column col = dxDBGrid1->column(c);
        col.sort = controls::SortState::None;
        for (const auto& [sorted, descending] : std::as_const(m_sort))
            if (sorted == c)
                col.sort = descending ? controls::SortState::Descending : controls::SortState::Ascending;
        dxDBGrid1->setColumn(c, col);
    }
    for (const auto& [sorted, descending] : std::as_const(m_sort))
        order.append({sortFieldOf(dxDBGrid1->column(sorted).field), descending});
    const QVariant current = ADOQuery1->value(QStringLiteral("ygbh"));
    ADOQuery1->disableControls();
    ADOQuery1->close();
    ADOQuery1->setSqlLine(2, employee_order_clause(order));
    ADOQuery1->open();
    // Going back by ygbh keeps the user's row across the reopen.
    ADOQuery1->locate(QStringLiteral("ygbh"), current);
    ADOQuery1->enableControls();
}

void Tgz_ygzd::Button3Click() {
    if (ADOQuery1->isEmpty())
        return;
    print_dataset(ADOQuery1, kRegisterKey);
}

// Builds an in-memory row set from education_statistics and prints it through ADOQuerytj; nothing
// happens when the register or the statistics are empty. A row without exp gets a null in that
// field.
void Tgz_ygzd::Button5Click() {
    const QList<EducationRow> rows = education_statistics(m_connection);
    if (ADOQuery1->isEmpty() || rows.isEmpty())
        return;
    db::RowSet shown;
    shown.setFields({db::textField(QStringLiteral("sl")), db::integerField(QStringLiteral("exp")),
                     db::textField(QStringLiteral("bl")), db::textField(QStringLiteral("rs"))});
    for (const EducationRow& r : rows)
        shown.appendRow({r.sl, r.exp ? QVariant(*r.exp) : QVariant(), r.bl, r.rs});
    ADOQuerytj->open(std::move(shown));
    print_dataset(ADOQuerytj, kStatisticsKey);
}
