/*
 * Asks for the multi-column ledger's conditions and keeps its list of definitions. The conditions
 * are the year and months, whether unposted vouchers count, and one definition chosen from the
 * distinct names of dlzzd. Adding and changing open the definition editor modally, passing the
 * mode and name through the shared sys() fields; deleting asks first. build checks the choice and
 * the start period, takes the account's side from the chart, and reads the definition. It then
 * hands them to the one window named dlz, making it only when none exists. The list is read at
 * each showing and closed at each hiding.
 */
#include "ledger/books/dlz1.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/books/bookcolumns.h"
#include "ledger/books/dlz.h"
#include "ledger/books/dlz2.h"
#include "ledger/engine/bookconditions.h"
#include "ledger/rules/accountcode.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tdlz1::Tdlz1(db::Connection* connection, QWidget* parent)
    : books::BookDialog(QStringLiteral("选择多栏帐"), PeriodCheck::Own, parent), m_connection(connection) {
    CheckBox1 = new QCheckBox(QStringLiteral("包括未记帐凭证"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Unposted vouchers are counted unless the box is cleared.
    CheckBox1->setChecked(true);
    conditions()->addRow(CheckBox1);

    ADOQuery1 = new db::Query(m_connection, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setSql(QStringLiteral("select distinct name, itembm from dlzzd order by name"));
    m_model = new db::DatasetModel(ADOQuery1, this);
    m_model->setReadOnly(true);

    auto* list = new QHBoxLayout;
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->addColumn(books::gridColumn(QStringLiteral("name"), QStringLiteral("多栏帐名称"), 240));
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setRowSelect(true);
    dxDBGrid1->setModel(m_model);
    dxDBGrid1->setFixedSize(280, 200);
    // A double click on a definition opens it for changing, as the 修改 button does.
    connect(dxDBGrid1, &controls::DBGrid::rowDoubleClicked, this, [this] { Button2Click(); });
    list->addWidget(dxDBGrid1);
    auto* buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("增加"), this);
    Button2 = new QPushButton(QStringLiteral("修改"), this);
    Button3 = new QPushButton(QStringLiteral("删除"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {Button1, Button2, Button3}) {
        // Off, so pressing Enter in the dialog does not press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    list->addLayout(buttons);
    conditions()->addRow(list);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

db::Connection& Tdlz1::connection() const {
    // Without a connection of its own the dialog reads on the open set's connection.
    return m_connection ? *m_connection : dm1->ADOConnection1;
}

void Tdlz1::readList() {
    // Closed first, so the query can be rebound to the connection at each read.
    ADOQuery1->close();
    ADOQuery1->setConnection(&connection());
    ADOQuery1->open();
}

void Tdlz1::showEvent(QShowEvent* event) {
    BookDialog::showEvent(event);
    // Read at every showing: another desktop may have changed the list.
    try {
        readList();
    } catch (const db::Error& e) {
        show_db_error(e);
    }
}

void Tdlz1::hideEvent(QHideEvent* event) {
    // Closed on hiding, so the next showing reads the list afresh.
    ADOQuery1->close();
    BookDialog::hideEvent(event);
}

bool Tdlz1::edit(int mode, const QString& name) {
    SysPublic& s = sys();
    // The editor takes its mode (1 to add, 2 to change) and the definition's name from these
    // shared fields, and reports back in return_text.
    s.open_mode = mode;
    s.return_text = name;
    {
        // The block destroys the editor before its answer is read.
        Tdlz2 editor(&connection(), this);
        editor.showModal();
    }
    // True only when the editor left the modified marker in return_text.
    return sys().return_text == books::kVoucherModified;
}

void Tdlz1::Button1Click() {
    edit(1, QString());
    // The list is read again whatever the editor answered, so a new definition appears.
    readList();
}

void Tdlz1::Button2Click() {
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    const int at = ADOQuery1->recNo();
    if (!edit(2, ADOQuery1->asString(QStringLiteral("name"))))
        return;
    readList();
    if (!ADOQuery1->isEmpty())
        ADOQuery1->setRecNo(std::min(at, ADOQuery1->recordCount()));
}

void Tdlz1::Button3Click() {
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    if (!ask_confirm(ledger::multicolumn_text::confirmDelete))
        return;
    ledger::delete_definition(connection(), ADOQuery1->asString(QStringLiteral("name")));
    readList();
}

bool Tdlz1::build() {
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty()) {
        show_info(ledger::multicolumn_text::chooseDefinition);
        return false;
    }
    DlzConditions c;
    c.year = year();
    c.firstMonth = startMonth();
    c.lastMonth = endMonth();
    c.includeUnposted = CheckBox1->isChecked();
    // The account and name come from the grid's current row.
    const QString code = ADOQuery1->asString(QStringLiteral("itembm"));
    const QString name = ADOQuery1->asString(QStringLiteral("name"));
    // A non-empty refusal says why the first month cannot be used, and the run stops there.
    const QString refusal = ledger::checkStartPeriod(c.year, c.firstMonth);
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return false;
    }
    // A dlz window already open is rebuilt in place rather than a second one made.
    auto* window = qobject_cast<Tdlz*>(books::findWindow(QStringLiteral("dlz")));
    try {
        // An account no longer in the chart has no direction: credit, as
        // for any direction other than debit.
        SysPublic& s = sys();
        // Any result of the call is not used; it is made for the lookup_result and
        // lookup_direction it leaves in sys().
        ledger::is_detail_account(ledger::CodeContext{connection(), s}, code);
        c.direction = s.lookup_result != 3 && s.lookup_direction == 1 ? ledger::Direction::Debit
                                                                      : ledger::Direction::Credit;
        c.definition = ledger::read_definition(connection(), name);
        if (!window) {
            window = new Tdlz(&connection());
            // Named so the next run finds and reuses it.
            window->setObjectName(QStringLiteral("dlz"));
        }
        window->build(c);
    } catch (const db::Error& e) {
        show_db_error(e);
        return false;
    }
    books::showResult(window);
    return true;
}
