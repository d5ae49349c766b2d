#include "ledger/voucher/voucherpickers.h"

#include "core/dm1pas.h"
#include "core/formfactory.h"
#include "ledger/base/modalwindow.h"
#include "ledger/rules/accountcode.h"
#include "ledger/voucher/bmzd2.h"
#include "ledger/voucher/vouchergrid.h"
#include "ledger/voucher/wb2.h"
#include "ledger/voucher/xmzd2.h"
#include "platform/controls/dbgrid.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/displayformat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ledger {

namespace {

const QString kNotDetail = QStringLiteral("必须是明细科目   ");

// The long-lived picker of that class, or the form's own when the program
// has not made one.
template <class Picker> Picker* picker(const char* className, QWidget* owner) {
    if (auto* p = qobject_cast<Picker*>(formfactory::autoWindow(QString::fromLatin1(className))))
        return p;
    auto* own = owner->findChild<Picker*>(QString(), Qt::FindDirectChildrenOnly);
    return own ? own : new Picker(owner);
}

} // namespace

VoucherPickers::VoucherPickers(db::Connection& connection, VoucherLineModel* model, VoucherGrid& grid,
                               QWidget* window)
    : QObject(window), m_connection(connection), m_model(model), m_grid(grid), m_window(window),
      m_panelRow(new QHBoxLayout) {
    for (const char* caption : {"汇率：", "外币：", "部门：", "项目："}) {
        const QString c = QString::fromUtf8(caption);
        auto* item = new QToolButton(window);
        item->setAutoRaise(true);
        item->setFocusPolicy(Qt::NoFocus);
        item->setToolButtonStyle(Qt::ToolButtonTextOnly);
        item->setMinimumWidth(120);
        m_panel.insert(c, item);
        m_panelRow->addWidget(new QLabel(c, window));
        m_panelRow->addWidget(item);
        connect(item, &QToolButton::clicked, this, [this, c] {
            const int row = m_model->currentRow();
            if (row < 0)
                return;
            if (c == QStringLiteral("汇率：") || c == QStringLiteral("外币："))
                openForeign(row);
            else if (c == QStringLiteral("部门："))
                openDepartment(row);
            else
                openProject(row);
        });
    }
    m_panelRow->addStretch();

    controls::DBGrid* g = m_grid.grid();
    connect(g, &controls::DBGrid::cellValidate, this, &VoucherPickers::onValidate);
    connect(g, &controls::DBGrid::cellEdited, this, &VoucherPickers::onEdited);
    connect(g, &controls::DBGrid::buttonClicked, this, &VoucherPickers::onButton);
    connect(&m_grid, &VoucherGrid::summaryPickAsked, this, &VoucherPickers::summaryButtonClick);
    connect(&m_grid, &VoucherGrid::accountPickAsked, this, &VoucherPickers::accountButtonClick);
}

void VoucherPickers::readSideLists() {
    const int level1 = sys().code_len[0];
    m_model->setAccountNames(voucherAccountNames(m_connection, level1));
    m_departments = voucherDepartments(m_connection);
    m_projects = voucherProjects(m_connection);
    QHash<QString, QString> d, p;
    for (const CodeName& e : std::as_const(m_departments))
        d.insert(e.code, e.name);
    for (const CodeName& e : std::as_const(m_projects))
        p.insert(e.code, e.name);
    m_model->setDepartmentNames(std::move(d));
    m_model->setProjectNames(std::move(p));
}

void VoucherPickers::dropSideLists() {
    m_typedAccount = {-1, QString()};
    m_departments.clear();
    m_projects.clear();
}

void VoucherPickers::showCurrentLine() {
    const VoucherLine* l = m_model->current();
    const bool foreign = l && (!l->hl.isZero() || !l->wbjf.isZero());
    const bool dept = l && !l->bmbm.isEmpty();
    const bool project = l && !l->xmbm.isEmpty();
    QToolButton* rate = m_panel.value(QStringLiteral("汇率："));
    QToolButton* amount = m_panel.value(QStringLiteral("外币："));
    QToolButton* d = m_panel.value(QStringLiteral("部门："));
    QToolButton* p = m_panel.value(QStringLiteral("项目："));
    rate->setEnabled(foreign);
    amount->setEnabled(foreign);
    rate->setText(foreign ? formatRate(u".######", l->hl) : QString());
    amount->setText(foreign ? formatMoney(u"#.##", l->wbjf) : QString());
    d->setEnabled(dept);
    d->setText(dept ? m_model->departmentName(l->bmbm) : QString());
    p->setEnabled(project);
    p->setText(project ? m_model->projectName(l->xmbm) : QString());
}

void VoucherPickers::completePending() {
    if (m_typedAccount.first >= 0)
        completeTypedAccount();
}

bool VoucherPickers::pick(const QString& className, quint16 mode) {
    auto* window = qobject_cast<QDialog*>(formfactory::autoWindow(className));
    if (!window)
        return false;
    sys().return_text.clear();
    sys().return_text2.clear();
    sys().open_mode = mode;
    // The base-data windows run their show and close steps around the loop.
    if (auto* modal = qobject_cast<ModalWindow*>(window))
        modal->showModal();
    else
        dialogs::exec(window);
    m_grid.keyboardBack();
    return !sys().return_text.isEmpty();
}

void VoucherPickers::accountButtonClick(int row) {
    if (!m_model->line(row))
        return;
    // The picked account replaces what the cell editor holds; stored when
    // the chart takes the keyboard, a part of a code typed there would ask
    // for the chart once more.
    m_grid.grid()->cancelEdit();
    // The chart of accounts, picking a detail account.
    if (!pick(QStringLiteral("Tzw_kmzd"), 3))
        return;
    putAccount(row, sys().return_text);
    // The line goes on with its amount.
    m_grid.goOnFrom(row, VoucherLineModel::Jfje);
}

void VoucherPickers::putAccount(int row, const QString& code) {
    VoucherLine* l = m_model->line(row);
    if (!l)
        return;
    if (code != l->itembm) {
        // Another account: what completed the old one does not fit it.
        l->bmbm.clear();
        l->xmbm.clear();
        l->wbjf = Money();
        l->hl = Rate();
    }
    l->itembm = code;
    m_model->lineChanged(row);
    if (!is_detail_account({m_connection, sys()}, code.trimmed())) {
        show_info(kNotDetail);
        return;
    }
    completeLine(row);
}

bool VoucherPickers::completeLine(int row) {
    // Read now: the pickers may look up other codes.
    const SysPublic& s = sys();
    const bool currency = s.lookup_currency_flag == 1;
    const bool dept = s.lookup_dept_flag == 1;
    const bool project = s.lookup_project_flag == 1;
    const QString currencyName = s.lookup_currency;
    if (currency) {
        VoucherLine* l = m_model->line(row);
        if (l->hl.isZero())
            l->hl = currencyRate(m_connection, currencyName);
        openForeign(row);
    }
    if (dept)
        openDepartment(row);
    if (project)
        openProject(row);
    return currency || dept || project;
}

void VoucherPickers::openForeign(int row) {
    Twb2* dialog = picker<Twb2>("Twb2", m_window);
    dialog->attach(m_model, row);
    dialogs::exec(dialog);
    dialog->finish();
    m_grid.refreshFooter();
    showCurrentLine();
    m_grid.keyboardBack();
}

void VoucherPickers::openDepartment(int row) {
    Tbmzd2* dialog = picker<Tbmzd2>("Tbmzd2", m_window);
    dialog->attach(m_model, row, m_departments);
    dialogs::exec(dialog);
    showCurrentLine();
    m_grid.keyboardBack();
}

void VoucherPickers::openProject(int row) {
    Txmzd2* dialog = picker<Txmzd2>("Txmzd2", m_window);
    dialog->attach(m_model, row, m_projects);
    dialogs::exec(dialog);
    showCurrentLine();
    m_grid.keyboardBack();
}

void VoucherPickers::summaryButtonClick(int row) {
    if (!m_model->line(row))
        return;
    // A summary typed so far is kept when nothing is picked.
    m_grid.commitTyping();
    completePending();
    if (!pick(QStringLiteral("Tzw_zy"), 2))
        return;
    m_model->setData(m_model->index(row, VoucherLineModel::Pzzy), sys().return_text);
    // The line goes on with its account.
    m_grid.goOnFrom(row, VoucherLineModel::Itembm);
}

void VoucherPickers::onButton(int row, int column) {
    if (column == m_grid.column(VoucherLineModel::Itembm))
        accountButtonClick(row);
    else if (column == m_grid.column(VoucherLineModel::Pzzy))
        summaryButtonClick(row);
}

void VoucherPickers::onValidate(int row, int column, const QString& text, bool* accept) {
    if (column != m_grid.column(VoucherLineModel::Itembm))
        return;
    VoucherLine* l = m_model->line(row);
    if (!l)
        return;
    *accept = true;
    if (text == l->itembm)
        return;
    l->bmbm.clear();
    l->xmbm.clear();
    l->wbjf = Money();
    l->hl = Rate();
    if (text.trimmed().isEmpty()) {
        // An emptied account makes the line blank.
        l->itembm.clear();
        l->pzzy.clear();
        l->jfje = l->dfje = Money();
        m_model->lineChanged(row);
        m_grid.refreshFooter();
        return;
    }
    l->itembm = text;
    m_model->lineChanged(row);
    // The pickers open once the grid has taken the cell (onEdited).
    m_accountCheckRow = row;
}

void VoucherPickers::completeTypedAccount() {
    const auto [row, code] = std::exchange(m_typedAccount, {-1, QString()});
    const VoucherLine* l = m_model->line(row);
    // The line was replaced meanwhile (saved, reloaded), or the form closed:
    // nothing to complete.
    if (!l || l->itembm != code || !m_window->isVisible())
        return;
    if (is_detail_account({m_connection, sys()}, code.trimmed())) {
        // After its pickers the line goes on with its amount; without any,
        // the cursor stays where the grid moved it.
        if (completeLine(row))
            m_grid.goOnFrom(row, VoucherLineModel::Jfje);
    } else {
        accountButtonClick(row);
    }
}

void VoucherPickers::onEdited(int row, int column, const QString&) {
    if (column != m_grid.column(VoucherLineModel::Itembm))
        return;
    if (m_accountCheckRow == row) {
        m_accountCheckRow = -1;
        // The pickers are modal windows: they come once the grid has stored
        // the cell, closed its editor (which a modal loop may free) and
        // stepped on, or at once where a button takes the typed code.
        m_typedAccount = {row, m_model->line(row)->itembm};
        QMetaObject::invokeMethod(this, &VoucherPickers::completeTypedAccount, Qt::QueuedConnection);
    }
    // A full code without a name may be an account added meanwhile.
    const VoucherLine* l = m_model->line(row);
    if (!l)
        return;
    const QString code = l->itembm.trimmed();
    const CodeLevels levels(sys().code_len);
    if (!code.isEmpty() && levels.levelOf(int(code.size())) > 0 && m_model->accountName(code).isEmpty())
        m_model->setAccountNames(voucherAccountNames(m_connection, sys().code_len[0]));
}

} // namespace ledger
