#include "zw_kmzd1.h"

#include "accountcode.h"
#include "chart.h"
#include "codetree.h"
#include "formfactory.h"
#include "syspublic.h"
#include "zw_kmzd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kItembm = QStringLiteral("itembm");

struct Flag {
    const char* column;
    QCheckBox* Tzw_kmzd1::*box;
};
const Flag kFlags[] = {{"xjyh", &Tzw_kmzd1::CheckXjyh},
                       {"xjll", &Tzw_kmzd1::CheckXjll},
                       {"wbhs", &Tzw_kmzd1::CheckWbhs},
                       {"bmhs", &Tzw_kmzd1::CheckBmhs},
                       {"xmhs", &Tzw_kmzd1::CheckXmhs}};

} // namespace

Tzw_kmzd1::Tzw_kmzd1(QWidget* parent) : ModalWindow(parent) {
    setWindowTitle(QStringLiteral("科目修改"));
    auto* layout = new QVBoxLayout(this);
    auto* code = new QHBoxLayout;
    code->addWidget(new QLabel(QStringLiteral("科目编码"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    Label_sep = new QLabel(QStringLiteral("---"), this);
    Edit2 = new QLineEdit(this);
    code->addWidget(Edit1);
    code->addWidget(Label_sep);
    code->addWidget(Edit2);
    layout->addLayout(code);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("科目名称"), this));
    Edit3 = new QLineEdit(this);
    Edit3->setMaxLength(60);
    name->addWidget(Edit3, 1);
    layout->addLayout(name);

    auto* direction = new QGroupBox(QStringLiteral("余额方向"), this);
    auto* dl = new QHBoxLayout(direction);
    RadioDebit = new QRadioButton(QStringLiteral("  借  方"), direction);
    RadioCredit = new QRadioButton(QStringLiteral("  贷  方"), direction);
    dl->addWidget(RadioDebit);
    dl->addWidget(RadioCredit);
    layout->addWidget(direction);

    auto* typical = new QGroupBox(QStringLiteral("典型科目"), this);
    auto* tl = new QHBoxLayout(typical);
    CheckXjyh = new QCheckBox(QStringLiteral("现金、银行"), typical);
    CheckXjll = new QCheckBox(QStringLiteral("核算现金流量"), typical);
    tl->addWidget(CheckXjyh);
    tl->addWidget(CheckXjll);
    layout->addWidget(typical);

    auto* aux = new QGroupBox(QStringLiteral("辅助核算"), this);
    auto* al = new QGridLayout(aux);
    CheckWbhs = new QCheckBox(QStringLiteral("外币核算"), aux);
    ComboWbmc = new QComboBox(aux);
    CheckBmhs = new QCheckBox(QStringLiteral("部门核算"), aux);
    CheckXmhs = new QCheckBox(QStringLiteral("项目核算"), aux);
    al->addWidget(CheckWbhs, 0, 0);
    al->addWidget(ComboWbmc, 0, 1);
    al->addWidget(CheckBmhs, 1, 0);
    al->addWidget(CheckXmhs, 1, 1);
    layout->addWidget(aux);
    connect(CheckWbhs, &QCheckBox::toggled, ComboWbmc, &QWidget::setEnabled);

    auto* buttons = new QHBoxLayout;
    const QList<QPushButton*> pictures =
        addButtons(this, buttons, {QStringLiteral("◀"), QStringLiteral("▶"), QStringLiteral("+")});
    BitBtnPrior = pictures[0], BitBtnNext = pictures[1], BitBtnSaveAdd = pictures[2];
    BitBtnPrior->setToolTip(QStringLiteral("上一个科目"));
    BitBtnNext->setToolTip(QStringLiteral("下一个科目"));
    BitBtnSaveAdd->setToolTip(QStringLiteral("保存并增加同级科目"));
    buttons->addStretch();
    const QList<QPushButton*> b = addButtons(this, buttons, {QStringLiteral("确认"), QStringLiteral("取消")});
    BitBtn1 = b[0], BitBtn2 = b[1];
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tzw_kmzd1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tzw_kmzd1::BitBtn2Click);
    connect(BitBtnPrior, &QPushButton::clicked, this, &Tzw_kmzd1::PriorClick);
    connect(BitBtnNext, &QPushButton::clicked, this, &Tzw_kmzd1::NextClick);
    connect(BitBtnSaveAdd, &QPushButton::clicked, this, &Tzw_kmzd1::SaveAndAddClick);
}

void Tzw_kmzd1::FormShow() {
    // Opened on its own (not by the chart window's buttons) it works on the
    // long-lived chart window.
    if (!m_chart)
        m_chart = qobject_cast<Tzw_kmzd*>(formfactory::autoWindow(QStringLiteral("Tzw_kmzd")));
    if (!m_chart || !m_chart->ADOQuery1->isOpen()) {
        m_chart = nullptr;
        return;
    }
    km_mode = sys().open_mode;
    km_class = m_chart->currentClass();
    ComboWbmc->clear();
    db::Query& currencies = *m_chart->ADOTable1;
    if (currencies.isOpen())
        for (int i = 0; i < currencies.recordCount(); ++i)
            ComboWbmc->addItem(
                currencies.valueAt(i, currencies.fieldIndex(QStringLiteral("name"))).toString().trimmed());
    ini_edit_km();
    focusAsAtShow();
}

void Tzw_kmzd1::FormClose() {
    discard();
}

void Tzw_kmzd1::discard() {
    if (!m_chart)
        return;
    if (m_chart->ADOQuery1->isOpen())
        m_chart->ADOQuery1->cancelUpdates();
    if (m_chart->ADOQuery2->isOpen())
        m_chart->ADOQuery2->cancelUpdates();
}

void Tzw_kmzd1::focusAsAtShow() {
    if (Edit2->isEnabled())
        Edit2->setFocus();
    else
        Edit3->setFocus();
}

void Tzw_kmzd1::ini_edit_km() {
    db::Query& chart = *m_chart->ADOQuery1;
    const bool empty = chart.isEmpty();
    const QString current = empty ? QString() : chart.asString(kItembm).trimmed();
    switch (km_mode) {
    case ledger::edit_mode_add_sibling:
        if (empty || chart.isNull(QStringLiteral("parent"))) {
            km_parent_id = -1;
            split_kmbm(QString());
        } else {
            km_parent_id = chart.value(QStringLiteral("parent"));
            split_kmbm(current);
        }
        insert_km();
        Edit2->setEnabled(true);
        break;
    case ledger::edit_mode_add_child:
        km_parent_id = m_chart->dxDBTreeList1->focusedId();
        split_kmbm(current);
        insert_km();
        Edit2->setEnabled(true);
        break;
    default: {
        split_kmbm(current);
        chart.edit();
        ledger::CodeContext codes{m_chart->connection(), sys()};
        Edit2->setEnabled(!ledger::account_has_lines(m_chart->connection(), current) &&
                          ledger::is_detail_account(codes, current));
        break;
    }
    }
    Edit1->setText(km_head);
    Edit2->setText(km_tail);
    loadFields();
    ComboWbmc->setEnabled(CheckWbhs->isChecked());
    Edit1->setVisible(km_level > 1);
    Label_sep->setVisible(km_level > 1);
}

void Tzw_kmzd1::split_kmbm(const QString& code) {
    const ledger::CodeLevels levels(sys().code_len);
    const ledger::CodeSplit split = ledger::split_account_code(levels, km_mode, code);
    km_head = split.head;
    km_tail = split.tail;
    km_tail_len = split.tailLength;
    km_level = split.level;
    if (km_mode != ledger::edit_mode_change)
        km_tail =
            ledger::next_child_account_code({m_chart->connection(), sys()}, km_head, km_level, km_tail_len);
}

void Tzw_kmzd1::insert_km() {
    ledger::insert_account_rows(*m_chart->ADOQuery1, *m_chart->ADOQuery2, km_class, km_level, km_parent_id,
                                sys().cur_year);
}

void Tzw_kmzd1::loadFields() {
    db::Query& chart = *m_chart->ADOQuery1;
    Edit3->setText(chart.asString(QStringLiteral("itemmc")));
    const bool debit = chart.asInt(QStringLiteral("jhd")) == 1;
    RadioDebit->setChecked(debit);
    RadioCredit->setChecked(!debit);
    for (const Flag& f : kFlags) {
        QSignalBlocker block(this->*f.box);
        (this->*f.box)->setChecked(chart.asInt(QString::fromLatin1(f.column)) == 1);
    }
    ComboWbmc->setCurrentIndex(ComboWbmc->findText(chart.asString(QStringLiteral("wbmc")).trimmed()));
}

bool Tzw_kmzd1::fieldsChanged() const {
    const db::Query& chart = *m_chart->ADOQuery1;
    if (Edit3->text() != chart.asString(QStringLiteral("itemmc")))
        return true;
    if ((RadioDebit->isChecked() ? 1 : 0) != chart.asInt(QStringLiteral("jhd")))
        return true;
    for (const Flag& f : kFlags)
        if (((this->*f.box)->isChecked() ? 1 : 0) != chart.asInt(QString::fromLatin1(f.column)))
            return true;
    const QString currency = CheckWbhs->isChecked() ? ComboWbmc->currentText() : QString();
    return currency != chart.asString(QStringLiteral("wbmc")).trimmed();
}

bool Tzw_kmzd1::rowIsNew() const {
    const db::Query& chart = *m_chart->ADOQuery1;
    return chart.state() == db::EditState::Insert || chart.rowState() == db::RowState::New;
}

void Tzw_kmzd1::storeFields(const QString& code) {
    db::Query& chart = *m_chart->ADOQuery1;
    chart.setValue(kItembm, code);
    chart.setValue(QStringLiteral("itemmc"), Edit3->text());
    chart.setValue(QStringLiteral("jhd"), RadioDebit->isChecked() ? 1 : 0);
    for (const Flag& f : kFlags)
        chart.setValue(QString::fromLatin1(f.column), (this->*f.box)->isChecked() ? 1 : 0);
    if (CheckWbhs->isChecked() && !ComboWbmc->currentText().isEmpty())
        chart.setValue(QStringLiteral("wbmc"), ComboWbmc->currentText());
    else
        chart.setValue(QStringLiteral("wbmc"), QVariant());
}

bool Tzw_kmzd1::save_km() {
    if (!m_chart)
        return false;
    db::Query& chart = *m_chart->ADOQuery1;
    db::Query& balances = *m_chart->ADOQuery2;
    db::Connection& connection = m_chart->connection();
    const QString tail = Edit2->text().trimmed();
    if (!rowIsNew() && Edit2->text() == km_tail && !fieldsChanged())
        return true;
    const QString code = km_head + tail;
    if (tail.size() != km_tail_len) {
        basemsg::warn(this, QStringLiteral("科目编码的长度有错误"));
        Edit2->setFocus();
        return false;
    }
    if (Edit3->text().trimmed().isEmpty()) {
        basemsg::warn(this, QStringLiteral("请输入科目名称"));
        Edit3->setFocus();
        return false;
    }
    const bool adding = km_mode != ledger::edit_mode_change;
    const QString oldCode = adding ? QString() : km_head + km_tail;
    if (ledger::account_code_taken(connection, code, oldCode)) {
        basemsg::warn(this, QStringLiteral("科目已经被使用"));
        Edit2->setFocus();
        return false;
    }
    const int year = sys().cur_year;
    if (!adding)
        ledger::find_or_add_balance_row(balances, oldCode, year);
    storeFields(code);
    balances.setValue(kItembm, code);
    balances.setValue(QStringLiteral("kjnf"), year);
    try {
        ledger::save_account(connection, chart, balances, oldCode, code);
    } catch (const db::Error& e) {
        basemsg::saveFailed(this, e);
        return false;
    }
    km_tail = tail;
    return true;
}

void Tzw_kmzd1::BitBtn1Click() {
    if (save_km())
        accept();
}

void Tzw_kmzd1::BitBtn2Click() {
    reject();
}

void Tzw_kmzd1::SaveAndAddClick() {
    if (!save_km())
        return;
    km_mode = ledger::edit_mode_add_sibling;
    ini_edit_km();
    focusAsAtShow();
}

void Tzw_kmzd1::move(bool forward) {
    if (!m_chart)
        return;
    if (rowIsNew() || Edit2->text() != km_tail || fieldsChanged()) {
        if (!basemsg::okCancel(this, QStringLiteral("提示"), QStringLiteral("是否保存已做的修改？")))
            discard();
        else if (!save_km())
            return;
    }
    db::Query& chart = *m_chart->ADOQuery1;
    if (chart.isEmpty())
        return;
    if (forward)
        chart.next();
    else
        chart.prior();
    km_mode = ledger::edit_mode_change;
    ini_edit_km();
    focusAsAtShow();
}

void Tzw_kmzd1::PriorClick() {
    move(false);
}

void Tzw_kmzd1::NextClick() {
    move(true);
}
