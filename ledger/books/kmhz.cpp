/*
 * The account summary result window. The constructor hides the period panel and the voucher
 * button, adds the kmmc name field computed from m_names, and sets a grid with a row count and
 * debit and credit sums in its footer. run stores the conditions and captions, reloads the account
 * names, sets and opens the grouped query, then refreshes the footer and labels. rebuild and
 * printing reuse what the last run stored.
 */
#include "ledger/books/kmhz.h"

#include "core/syspublic.h"
#include "ledger/books/bookgrids.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/money/displayformat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tkmhz::Tkmhz(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("科目汇总"), QStringLiteral("kmhz1"), connection, parent) {
    setPeriodPanelVisible(false);
    // The summary opens no voucher.
    BitBtn2->hide();
    BitBtn5->setShortcut(Qt::Key_Escape);

    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Label1 = new QLabel(QStringLiteral("起始凭证号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Hidden, yet they carry the number bounds into printParameters.
    Label1->hide();
    Label2 = new QLabel(QStringLiteral("终止凭证号"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    topPanel()->addWidget(Panel2, 1);

    // Computed per row from the name map, looked up by itembm. A code missing from the map gets an
    // empty string. m_names is refilled in run before the query opens, so names match the rows
    // read.
    ADOQuery1->addCalculatedField(QStringLiteral("kmmc"), [this](const db::Query& q) -> QVariant {
        return m_names.value(q.asString(QStringLiteral("itembm")));
    });

    using books::gridColumn;
    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setRowSelect(true);
    controls::Column code = gridColumn(QStringLiteral("itembm"), QStringLiteral("科目编码"), 120);
    // The code column's footer counts the rows under the "合计：" label.
    code.footer = controls::FooterKind::Count;
    code.footerFormat = QStringLiteral("合计：");
    dxDBGrid1->addColumn(code);
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("kmmc"), QStringLiteral("科目名称"), 240));
    for (const auto& [field, caption] : {std::pair{"jfje", "借方金额"}, std::pair{"dfje", "贷方金额"}}) {
        controls::Column c =
            books::moneyColumn(QString::fromLatin1(field), QString::fromUtf8(caption), -1, 140);
        // Both money columns sum in the footer in the money display format.
        c.footer = controls::FooterKind::Sum;
        c.footerFormat = QString::fromLatin1(kMoneyDisplayFormat);
        dxDBGrid1->addColumn(c);
    }
    dxDBGrid1->setFooterVisible(true);
    dxDBGrid1->setModel(model());
}

void Tkmhz::run(const ledger::AccountSummaryConditions& conditions, const SummaryCaptions& captions) {
    m_conditions = conditions;
    m_captions = captions;
    // Read again on each run, so a renamed account shows its new name on refresh.
    m_names = ledger::accountNames(connection());
    ledger::setAccountSummary(*ADOQuery1, conditions, sys().code_len[0]);
    ADOQuery1->open();
    ADOQuery1->first();
    // The footer is refreshed after the rows change, so the count and sums match them.
    dxDBGrid1->refreshFooter();
    Panel2->setText(captions.dates);
    Label1->setText(captions.numberFrom);
    Label2->setText(captions.numberTo);
}

// The same value for every row; the row is not looked at.
int Tkmhz::hh(int) const {
    // The whole grid stands on the tool-tip colour.
    return 1;
}

std::optional<books::VoucherKey> Tkmhz::currentVoucher() const {
    return std::nullopt;
}

// Reuses the stored captions too, so labels and print keep the texts of the dialog that ran.
void Tkmhz::rebuild() {
    run(m_conditions, m_captions);
}

QString Tkmhz::printKey() const {
    return QStringLiteral("kmhz");
}

// The texts of the last run, read back from the labels, including the two hidden ones.
QList<std::pair<QString, QString>> Tkmhz::printParameters() const {
    return {{QStringLiteral("日期范围"), Panel2->text()},
            {QStringLiteral("起始凭证号"), Label1->text()},
            {QStringLiteral("终止凭证号"), Label2->text()}};
}

void Tkmhz::BitBtn1Click() {
    showConditionsModally();
}
