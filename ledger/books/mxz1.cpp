/*
 * Collects the detail-ledger conditions and builds them into the result window Tmxz. The
 * constructor lays out the two account fields, the layout box and two options. conditionsAsked
 * reads these into an MxzConditions. build checks the account range, then finds or makes the "mxz"
 * window and builds it under a progress display; it shows the window only when the build succeeds.
 */
#include "ledger/books/mxz1.h"

#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/books/mxz.h"
#include "ledger/engine/bookconditions.h"
#include "platform/controls/editors.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

Tmxz1::Tmxz1(db::Connection* connection, QWidget* parent)
    : books::BookDialog(QStringLiteral("明细帐条件"), PeriodCheck::StartMonth, parent),
      m_connection(connection) {
    // There are two separate fields for the start and end accounts. Each one's button opens the
    // chart picker through pickAccount, with the other field passed as its partner.
    dxButtonEdit1 = accountField(QStringLiteral("dxButtonEdit1"));
    dxButtonEdit2 = accountField(QStringLiteral("dxButtonEdit2"));
    conditions()->addRow(QStringLiteral("起始科目："), dxButtonEdit1);
    conditions()->addRow(QStringLiteral("终止科目："), dxButtonEdit2);
    connect(dxButtonEdit1, &controls::ButtonEdit::buttonClicked, this,
            [this] { dxButtonEdit1ButtonClick(); });
    connect(dxButtonEdit2, &controls::ButtonEdit::buttonClicked, this,
            [this] { dxButtonEdit2ButtonClick(); });

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("金额式"), QStringLiteral("外币式")});
    conditions()->addRow(QStringLiteral("帐页格式："), ComboBox1);

    CheckBox1 = new QCheckBox(QStringLiteral("包括未记帐凭证"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Unposted vouchers are included unless the user unchecks this box, which matches the struct's
    // default includeUnposted = true.
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("无发生不显示"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    conditions()->addRow(CheckBox1);
    conditions()->addRow(CheckBox2);
}

MxzConditions Tmxz1::conditionsAsked() const {
    MxzConditions c;
    c.year = year();
    c.firstMonth = startMonth();
    c.lastMonth = endMonth();
    // Codes are trimmed, so spaces typed around a code do not reach the range check.
    c.startCode = dxButtonEdit1->text().trimmed();
    c.endCode = dxButtonEdit2->text().trimmed();
    // The layout is taken from the combo's text, not its index. Only the exact text "外币式" selects
    // the foreign layout; anything else gives the amount layout.
    c.foreignLayout = ComboBox1->currentText() == QStringLiteral("外币式");
    c.includeUnposted = CheckBox1->isChecked();
    c.hideWithoutLines = CheckBox2->isChecked();
    return c;
}

void Tmxz1::pickAccount(controls::ButtonEdit* field, controls::ButtonEdit* other) {
    const QString code = books::pickAccount(this);
    // An empty code means the pick gave nothing, so both fields are left as they were.
    if (code.isEmpty())
        return;
    field->setText(code);
    // Picking one end fills the other end only while that end is empty. For example, picking 1001
    // with an empty end field gives the range 1001 to 1001; a partner that is already filled is
    // kept.
    if (other->text().isEmpty())
        other->setText(code);
}

void Tmxz1::dxButtonEdit1ButtonClick() {
    pickAccount(dxButtonEdit1, dxButtonEdit2);
}
void Tmxz1::dxButtonEdit2ButtonClick() {
    pickAccount(dxButtonEdit2, dxButtonEdit1);
}

bool Tmxz1::build() {
    const MxzConditions c = conditionsAsked();
    // A non-empty text from the range check is the reason for refusing. It is shown, and returning
    // false keeps the dialog open.
    const QString refusal = ledger::checkAccountRange(c.startCode, c.endCode);
    if (!refusal.isEmpty()) {
        show_info(refusal);
        return false;
    }
    // An existing "mxz" window is reused, so a second run builds into that window instead of
    // opening another one.
    auto* window = find_or_make_form<Tmxz>(QStringLiteral("mxz"), [&] { return new Tmxz(m_connection); });
    beginProgress();
    try {
        // The callback forwards each (done, total) step of the build to the progress display
        // opened just before.
        window->build(c, [this](int done, int total) { progress(done, total); });
    } catch (const db::Error& e) {
        // The accounts built before stay in the window.
        endProgress();
        show_db_error(e);
        return false;
    }
    // endProgress runs on both paths: in the catch before the error box, and here before the
    // window is shown.
    endProgress();
    books::showResult(window);
    return true;
}
