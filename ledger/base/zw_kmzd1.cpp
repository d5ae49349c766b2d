/*
 * Edits one account on the sets that the chart window hands over through setChart. The code tree
 * editor base handles the code and the name, and these overrides add the balance direction, the
 * flags and the currency. prepare stays idle until the connection, accounts, balances and tree are
 * all given and the accounts are open; it then takes the class and refills the currency box. split
 * derives the code parts and, when adding, a fresh tail. insertRow adds the new rows, write fills
 * the balance row and saves both sets, and discard cancels cached edits in both.
 */
#include "ledger/base/zw_kmzd1.h"

#include "core/syspublic.h"
#include "ledger/base/chart.h"
#include "ledger/base/codetree.h"
#include "ledger/rules/accountcode.h"
#include "platform/db/query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kItembm = QStringLiteral("itembm");

// Pairs an integer 0/1 column of the account row with the check box member that shows it, so
// loading, comparing and storing walk the same five flags in one loop.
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

// The base receives the code and name columns, their captions, and the messages for a wrong code
// length, an empty name and a code already in use.
Tzw_kmzd1::Tzw_kmzd1(QWidget* parent)
    : CodeTreeEditor(kItembm, QStringLiteral("itemmc"), QStringLiteral("科目编码"),
                     QStringLiteral("科目名称"), 60,
                     {QStringLiteral("科目编码的长度有错误"), QStringLiteral("请输入科目名称"),
                      QStringLiteral("科目已经被使用")},
                     parent) {
    setWindowTitle(QStringLiteral("科目修改"));
    BitBtnPrior->setToolTip(QStringLiteral("上一个科目"));
    BitBtnNext->setToolTip(QStringLiteral("下一个科目"));
    BitBtnSaveAdd->setToolTip(QStringLiteral("保存并增加同级科目"));

    auto* direction = new QGroupBox(QStringLiteral("余额方向"), this);
    auto* dl = new QHBoxLayout(direction);
    RadioDebit = new QRadioButton(QStringLiteral("  借  方"), direction);
    RadioCredit = new QRadioButton(QStringLiteral("  贷  方"), direction);
    dl->addWidget(RadioDebit);
    dl->addWidget(RadioCredit);
    fieldsLayout()->addWidget(direction);

    auto* typical = new QGroupBox(QStringLiteral("典型科目"), this);
    auto* tl = new QHBoxLayout(typical);
    CheckXjyh = new QCheckBox(QStringLiteral("现金、银行"), typical);
    CheckXjll = new QCheckBox(QStringLiteral("核算现金流量"), typical);
    tl->addWidget(CheckXjyh);
    tl->addWidget(CheckXjll);
    fieldsLayout()->addWidget(typical);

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
    fieldsLayout()->addWidget(aux);
    // The currency box can be used only while foreign-currency accounting is ticked.
    connect(CheckWbhs, &QCheckBox::toggled, ComboWbmc, &QWidget::setEnabled);
}

CodeTree* Tzw_kmzd1::codeTree() const {
    // Until the sets are handed over, the base gets no tree.
    return handedOver() ? m_sets.tree : nullptr;
}

bool Tzw_kmzd1::prepare() {
    // A dialog shown before setChart, or on a closed account set, stays idle.
    if (!handedOver() || !m_sets.accounts->isOpen())
        return false;
    km_class = m_sets.accountClass;
    ComboWbmc->clear();
    // The currency set is optional. Each row's trimmed name becomes one entry, so findText in
    // loadFields can match trimmed stored names.
    if (const db::Query* currencies = m_sets.currencies; currencies && currencies->isOpen())
        for (int i = 0; i < currencies->recordCount(); ++i)
            ComboWbmc->addItem(
                currencies->valueAt(i, currencies->fieldIndex(QStringLiteral("name"))).toString().trimmed());
    return true;
}

void Tzw_kmzd1::discard() {
    if (!handedOver())
        return;
    if (m_sets.accounts->isOpen())
        m_sets.accounts->cancelUpdates();
    if (m_sets.balances->isOpen())
        m_sets.balances->cancelUpdates();
}

ledger::CodeSplit Tzw_kmzd1::split(int mode, const QString& code) {
    // code_len gives the digits per level; the split yields the head, the level and the tail
    // length of the code for the mode.
    const ledger::CodeLevels levels(sys().code_len);
    ledger::CodeSplit s = ledger::split_account_code(levels, mode, code);
    // When adding a sibling or a child, the tail is replaced by the next child code under the
    // head; a change keeps the code as split.
    if (mode != ledger::edit_mode_change)
        s.tail = ledger::next_child_account_code({*m_sets.connection, sys()}, s.head, s.level, s.tailLength);
    return s;
}

void Tzw_kmzd1::insertRow() {
    // The new rows carry the tab's class, the level and the parent id from the base, and cur_year
    // for the balance side.
    ledger::insert_account_rows(*m_sets.accounts, *m_sets.balances, km_class, level(), parentId(),
                                sys().cur_year);
}

bool Tzw_kmzd1::codeChangeable(const QString& code) {
    ledger::CodeContext codes{*m_sets.connection, sys()};
    // A code may change only if no voucher line uses it and it is a detail account.
    return !ledger::account_has_lines(*m_sets.connection, code) && ledger::is_detail_account(codes, code);
}

bool Tzw_kmzd1::codeTaken(const QString& code, const QString& oldCode) {
    return ledger::account_code_taken(*m_sets.connection, code, oldCode);
}

void Tzw_kmzd1::loadFields() {
    db::Query& chart = *m_sets.accounts;
    const bool debit = chart.asInt(QStringLiteral("jhd")) == 1;
    RadioDebit->setChecked(debit);
    RadioCredit->setChecked(!debit);
    for (const Flag& f : kFlags) {
        // Blocking signals keeps CheckWbhs's toggle from reaching the currency box during the
        // load; the box's enabled state is set explicitly afterwards.
        QSignalBlocker block(this->*f.box);
        (this->*f.box)->setChecked(chart.asInt(QString::fromLatin1(f.column)) == 1);
    }
    // A stored currency that is not in the box gives findText -1, which clears the selection.
    ComboWbmc->setCurrentIndex(ComboWbmc->findText(chart.asString(QStringLiteral("wbmc")).trimmed()));
    ComboWbmc->setEnabled(CheckWbhs->isChecked());
}

bool Tzw_kmzd1::fieldsChanged() const {
    const db::Query& chart = *m_sets.accounts;
    // jhd 1 means debit, so a ticked debit on a row holding 0 counts as a change.
    if ((RadioDebit->isChecked() ? 1 : 0) != chart.asInt(QStringLiteral("jhd")))
        return true;
    for (const Flag& f : kFlags)
        if (((this->*f.box)->isChecked() ? 1 : 0) != chart.asInt(QString::fromLatin1(f.column)))
            return true;
    // An unticked foreign-currency box compares as no currency, so a stored wbmc on an unticked
    // row counts as a change.
    const QString currency = CheckWbhs->isChecked() ? ComboWbmc->currentText() : QString();
    return currency != chart.asString(QStringLiteral("wbmc")).trimmed();
}

void Tzw_kmzd1::storeFields() {
    db::Query& chart = *m_sets.accounts;
    chart.setValue(QStringLiteral("jhd"), RadioDebit->isChecked() ? 1 : 0);
    for (const Flag& f : kFlags)
        chart.setValue(QString::fromLatin1(f.column), (this->*f.box)->isChecked() ? 1 : 0);
    // wbmc becomes null when foreign currency is off or no currency is chosen.
    if (CheckWbhs->isChecked() && !ComboWbmc->currentText().isEmpty())
        chart.setValue(QStringLiteral("wbmc"), ComboWbmc->currentText());
    else
        chart.setValue(QStringLiteral("wbmc"), QVariant());
}

QString Tzw_kmzd1::write(const QString& oldCode, const QString& code) {
    db::Query& balances = *m_sets.balances;
    const int year = sys().cur_year;
    // With an old code, the balance row of that code for the year is found or added first; with an
    // empty one, the balance row current in the set is filled as it stands.
    if (!oldCode.isEmpty())
        ledger::find_or_add_balance_row(balances, oldCode, year);
    // The balance row is keyed by the new code and the year before both sets go to save_account.
    balances.setValue(kItembm, code);
    balances.setValue(QStringLiteral("kjnf"), year);
    ledger::save_account(*m_sets.connection, *m_sets.accounts, balances, oldCode, code);
    // The dialog always gets an empty text back from here.
    return QString();
}
