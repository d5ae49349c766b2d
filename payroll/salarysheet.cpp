#include "salarysheet.h"

#include "dataset_model.h"
#include "dbgrid.h"
#include "displayformat.h"
#include "dm1pas.h"
#include "errorbox.h"
#include "payrollwindow.h"
#include "printservice.h"
#include "query.h"
#include "salarydata.h"
#include "salarysheets.h"
#include "syspublic.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace payroll;

namespace {

const char* const kTitles[] = {"打印工资条", "打印工资表", "工资汇总表"};
const char* const kKeys[] = {"gz_gzt", "gz_gzffb", "gz_gzhzb"};
const QString kPeriod = QStringLiteral("期间");

QVariant amountValue(const std::optional<qint64>& cents) {
    return cents ? QVariant::fromValue(Money::fromCents(*cents)) : QVariant();
}

} // namespace

SalarySheet::SalarySheet(Kind kind, db::Connection& connection, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_kind(kind), m_connection(connection) {
    setWindowTitle(QString::fromUtf8(kTitles[kind]));
    setAttribute(Qt::WA_DeleteOnClose);

    ADOQueryxm = new db::Query(&connection, this);
    ADOQueryxm->setSql(kItemsInUseSql);
    ADOQuerybm = new db::Query(&connection, this);
    ADOQuerybm->setSql(QStringLiteral("select * from bmbm order by bmbm"));
    // The summary's 合计 entry lives in memory only.
    ADOQuerybm->setLockType(db::LockType::BatchOptimistic);
    ADOQueryyg = new db::Query(&connection, this);
    ADOQueryyg->setSql(QStringLiteral("select ygbh,name,bmbm  from gz_ygzd order by ygbh"));

    ADOQuery1 = new db::Query(&connection, this);
    ADOQuery1->addSql(QStringLiteral("SELECT * FROM gz_data "));
    if (kind == Summary) {
        ADOQuery1->addSql(QStringLiteral("where 1=2  "));
    } else {
        ADOQuery1->addSql(QStringLiteral("where nian=:nian and yue=:yue "));
        ADOQuery1->addSql(QStringLiteral(" and 1=1  "));
        ADOQuery1->addSql(QStringLiteral("order by bmbm,ygbh"));
    }
    // Total and summary rows, and removed rows, are never sent.
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);
    ADOQuery1->addLookupField(QStringLiteral("bmmc"), QStringLiteral("bmbm"), ADOQuerybm,
                              QStringLiteral("bmbm"), QStringLiteral("bmmc"));
    if (kind != Summary)
        ADOQuery1->addLookupField(QStringLiteral("name"), QStringLiteral("ygbh"), ADOQueryyg,
                                  QStringLiteral("ygbh"), QStringLiteral("name"));

    Panel2 = new QLabel(this);
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(new db::DatasetModel(ADOQuery1, this));
    dxDBGrid1->setReadOnly(true);
    Button3 = new QPushButton(QStringLiteral("打印预览"), this);
    BitBtn1 = new QPushButton(QStringLiteral("返回"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(Panel2);
    if (kind != Summary) {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setMinimumWidth(160);
        top->addWidget(ComboBox1);
        connect(ComboBox1, &QComboBox::activated, this, &SalarySheet::ComboBox1Change);
    }
    top->addStretch();
    if (kind == Summary) {
        Button1 = new QPushButton(QStringLiteral("删除"), this);
        top->addWidget(Button1);
        connect(Button1, &QPushButton::clicked, this, &SalarySheet::Button1Click);
    }
    top->addWidget(Button3);
    top->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(dxDBGrid1, 1);
    connect(Button3, &QPushButton::clicked, this, &SalarySheet::Button3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &SalarySheet::BitBtn1Click);
    resize(900, 520);
}

QString SalarySheet::printKey() const {
    return QString::fromLatin1(kKeys[m_kind]);
}

void SalarySheet::registerTemplates() {
    for (int kind : {PaySlips, Payment, Summary}) {
        registerDefaultTemplate(QString::fromLatin1(kKeys[kind]), [kind] {
            // The items in use when the sheet is first printed; the operator
            // designs it further in the print service.
            QList<ListColumn> columns{
                {QStringLiteral("部门"), QStringLiteral("bmmc"), 250, {}, report::HAlign::Left}};
            if (kind != Summary)
                columns << ListColumn{QStringLiteral("编号"),
                                      QStringLiteral("ygbh"),
                                      180,
                                      {},
                                      report::HAlign::Left}
                        << ListColumn{
                               QStringLiteral("姓名"), QStringLiteral("name"), 200, {}, report::HAlign::Left};
            QList<SalaryItem> items;
            if (dm1 && dm1->ADOConnection1.isOpen()) {
                try {
                    items = items_in_use(dm1->ADOConnection1);
                } catch (const db::Error&) {
                    // The totals alone.
                }
            }
            if (items.isEmpty())
                items = {{1, QStringLiteral("应发合计"), 1, 1, {}, {}},
                         {2, QStringLiteral("应扣合计"), 2, 1, {}, {}},
                         {3, QStringLiteral("实发合计"), 3, 1, {}, {}}};
            for (const SalaryColumn& c : salary_columns(items))
                columns << ListColumn{c.caption, QStringLiteral("je%1").arg(c.field), 220,
                                      QString::fromLatin1(kMoneyDisplayFormat), report::HAlign::Right};
            report::Template t = listTemplate(QString::fromUtf8(kTitles[kind]), columns, true);
            addHeaderLine(t, QStringLiteral("[期间]"));
            return t;
        });
    }
}

void SalarySheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void SalarySheet::closeEvent(QCloseEvent* event) {
    ADOQuery1->close();
    QWidget::closeEvent(event);
}

void SalarySheet::FormShow() {
    place_result_window(this);
    try {
        create_reserved_items(m_connection);
        ADOQueryxm->open();
        ADOQuerybm->open();
        if (m_kind != Summary) {
            ADOQueryyg->open();
            fill_department_filter(ComboBox1, m_connection);
        }
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
    build_item_columns();
}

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
    try {
        if (m_kind == Summary) {
            fillSummary(year, month);
        } else {
            ADOQuery1->close();
            ADOQuery1->setParam(QStringLiteral("nian"), year);
            ADOQuery1->setParam(QStringLiteral("yue"), month);
            set_department_filter(ADOQuery1, QString());
            ADOQuery1->open();
            ComboBox1->setCurrentIndex(-1);
            if (m_kind == Payment)
                appendPaymentTotal();
        }
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
    Panel2->setText(salary_month_text(year, month));
}

void SalarySheet::appendPaymentTotal() {
    SalaryAmounts sum{};
    ADOQuery1->disableControls();
    for (ADOQuery1->first(); !ADOQuery1->eof(); ADOQuery1->next()) {
        SalaryAmounts row{};
        for (int f = 1; f <= kMaxItems; ++f) {
            const QString column = QStringLiteral("je%1").arg(f);
            if (!ADOQuery1->isNull(column))
                row[size_t(f)] = ADOQuery1->asMoney(column).cents();
        }
        add_amounts(sum, row);
    }
    ADOQuery1->append();
    ADOQuery1->setValue(QStringLiteral("ygbh"), kSheetTotal);
    ADOQuery1->setValue(QStringLiteral("bmbm"), QString());
    for (int f = 1; f <= kMaxItems; ++f)
        if (sum[size_t(f)])
            ADOQuery1->setValue(QStringLiteral("je%1").arg(f), amountValue(sum[size_t(f)]));
    ADOQuery1->post();
    ADOQuery1->first();
    ADOQuery1->enableControls();
}

void SalarySheet::fillSummary(int year, int month) {
    const std::vector<DepartmentSum> sums = department_summary(m_connection, year, month);
    // The names afresh, with the total's entry.
    ADOQuerybm->close();
    ADOQuerybm->open();
    ADOQuerybm->append();
    ADOQuerybm->setValue(QStringLiteral("bmbm"), QString());
    ADOQuerybm->setValue(QStringLiteral("bmmc"), kSheetTotal);
    ADOQuerybm->post();
    ADOQuery1->close();
    ADOQuery1->open();
    ADOQuery1->disableControls();
    for (const DepartmentSum& d : sums) {
        ADOQuery1->append();
        ADOQuery1->setValue(QStringLiteral("nian"), year);
        ADOQuery1->setValue(QStringLiteral("yue"), month);
        ADOQuery1->setValue(QStringLiteral("bmbm"), d.bmbm);
        for (int f = 1; f <= kMaxItems; ++f)
            if (d.je[size_t(f)])
                ADOQuery1->setValue(QStringLiteral("je%1").arg(f), amountValue(d.je[size_t(f)]));
        ADOQuery1->post();
    }
    ADOQuery1->first();
    ADOQuery1->enableControls();
}

void SalarySheet::ComboBox1Change() {
    if (!ComboBox1 || !ADOQuery1->isOpen())
        return;
    try {
        ADOQuery1->close();
        set_department_filter(ADOQuery1, department_filter_code(ComboBox1->currentText()));
        ADOQuery1->open();
        if (m_kind == Payment)
            appendPaymentTotal();
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
}

void SalarySheet::Button1Click() {
    if (m_kind != Summary || ADOQuery1->isEmpty())
        return;
    if (ask_confirm(salary_text::deleteQuestion))
        ADOQuery1->deleteRecord();
}

void SalarySheet::Button3Click() {
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    print_dataset(ADOQuery1, printKey(), {{kPeriod, Panel2->text()}});
}

void SalarySheet::BitBtn1Click() {
    close();
}
