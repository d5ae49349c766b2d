/*
 * Asks for the journal's period, one cash or bank account and its options, and builds the "rjz"
 * journal. Each showing reads the account list afresh into the editable account box. layoutRule
 * keeps contra expansion off in the foreign layout. conditionsAsked takes the account code from
 * the box's text, and build refuses when there is no code.
 */
#include "ledger/books/rjz1.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/books/rjz.h"
#include "ledger/engine/bookqueries.h"
#include "platform/db/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

Trjz1::Trjz1(db::Connection* connection, QWidget* parent)
    : books::BookDialog(QStringLiteral("日记帐条件"), PeriodCheck::StartMonth, parent),
      m_connection(connection) {
    ComboBox4 = new QComboBox(this);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    // The box is editable, so accountCode must cope with typed text that has no "-".
    ComboBox4->setEditable(true);
    ComboBox4->setMinimumContentsLength(20);
    conditions()->addRow(QStringLiteral("科    目："), ComboBox4);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("金额式"), QStringLiteral("外币式")});
    conditions()->addRow(QStringLiteral("帐页格式："), ComboBox1);

    CheckBox2 = new QCheckBox(QStringLiteral("按对方科目展开"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox1 = new QCheckBox(QStringLiteral("包括未记帐凭证"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    conditions()->addRow(CheckBox2);
    conditions()->addRow(CheckBox1);

    // Both the layout change and the account text change trigger the rule, so it also runs again
    // when readAccounts refills the account box.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { layoutRule(); });
    connect(ComboBox4, &QComboBox::currentTextChanged, this, [this] { layoutRule(); });
}

db::Connection& Trjz1::connection() const {
    // With no connection given, dm1's ADOConnection1 is used to read the account list.
    return m_connection ? *m_connection : dm1->ADOConnection1;
}

void Trjz1::showEvent(QShowEvent* event) {
    // The base showEvent runs first. If reading the accounts raises a database error, it is shown
    // in a box and the dialog still appears.
    books::BookDialog::showEvent(event);
    // The account is chosen afresh at every showing, from the chart as it is now.
    try {
        readAccounts();
    } catch (const db::Error& e) {
        show_db_error(e);
    }
}

void Trjz1::readAccounts() {
    ComboBox4->clear();
    // The typed text is cleared as well, so nothing typed at an earlier showing remains.
    ComboBox4->clearEditText();
    for (const ledger::Account& a : ledger::cashAndBankAccounts(connection()))
        ComboBox4->addItem(a.code + QStringLiteral("-") + a.name);
    if (ComboBox4->count() > 0)
        ComboBox4->setCurrentIndex(0);
}

void Trjz1::layoutRule() {
    const bool foreign = ComboBox1->currentText() == QStringLiteral("外币式");
    if (foreign)
        CheckBox2->setChecked(false);
    CheckBox2->setEnabled(!foreign);
}

QString Trjz1::accountCode() const {
    const QString text = ComboBox4->currentText();
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // For example, "1002-银行存款" gives "1002". A typed "1002" with no dash gives an empty code,
    // which build refuses.
    return dash < 0 ? QString() : text.left(dash).trimmed();
}

RjzConditions Trjz1::conditionsAsked() const {
    RjzConditions c;
    c.year = year();
    c.firstMonth = startMonth();
    c.lastMonth = endMonth();
    c.code = accountCode();
    c.foreignLayout = ComboBox1->currentText() == QStringLiteral("外币式");
    // expandContra is masked again here, even though layoutRule already unchecks the box in the
    // foreign layout.
    c.expandContra = CheckBox2->isChecked() && !c.foreignLayout;
    c.includeUnposted = CheckBox1->isChecked();
    return c;
}

bool Trjz1::build() {
    const RjzConditions c = conditionsAsked();
    if (c.code.isEmpty()) {
        // An empty code means no item was chosen and the typed text held no "-"; the dialog stays
        // open.
        show_info(kChooseAccount);
        return false;
    }
    auto* window = find_or_make_form<Trjz>(QStringLiteral("rjz"), [&] { return new Trjz(m_connection); });
    return books::fillAndShow(window, [&] { window->build(c); });
}
