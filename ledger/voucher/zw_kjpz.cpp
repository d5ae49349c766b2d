#include "zw_kjpz.h"

#include "accountcode.h"
#include "amountcells.h"
#include "bmzd2.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "displayformat.h"
#include "dm1pas.h"
#include "editors.h"
#include "formfactory.h"
#include "modalwindow.h"
#include "printservice.h"
#include "voucherprint.h"
#include "wb2.h"
#include "xmzd2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using ledger::VoucherLine;
using ledger::VoucherLineModel;
using ledger::VoucherOutcome;
namespace vt = ledger::voucher_text;

namespace {

db::Connection& programConnection(db::Connection* given) {
    if (given)
        return *given;
    Q_ASSERT(dm1);
    return dm1->ADOConnection1;
}

const QString kSaveQuestion = QStringLiteral("凭证已修改是否保存 ");
const QString kExitQuestion = QStringLiteral("凭证已修改是否保存  ");
const QString kDeleteLineQuestion = QStringLiteral("是否删除当前分录？  ");
const QString kSplitSaveFirst = QStringLiteral("修改保存后再拆分");
const QString kNoSplitAccount = QStringLiteral("该凭证没有要拆分的科目");
const QString kPrintSaveFirst = QStringLiteral("修改保存后再打印");
const QString kNotDetail = QStringLiteral("必须是明细科目   ");
const QString kFooterCaption = QStringLiteral("合计：  ");

// The long-lived picker of that class, or the form's own when the program
// has not made one.
template <class Picker> Picker* picker(const char* className, QWidget* owner) {
    if (auto* p = qobject_cast<Picker*>(formfactory::autoWindow(QString::fromLatin1(className))))
        return p;
    auto* own = owner->findChild<Picker*>(QString(), Qt::FindDirectChildrenOnly);
    return own ? own : new Picker(owner);
}

} // namespace

Tzw_kjpz::Tzw_kjpz(db::Connection* connection, QWidget* parent)
    : QDialog(parent), m_connection(programConnection(connection)), m_voucher(m_connection),
      m_model(new VoucherLineModel(m_voucher, this)) {
    setObjectName(QStringLiteral("zw_kjpz"));
    setWindowTitle(QStringLiteral("会计凭证"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    buildWindow();
    place_result_window(this);
}

Tzw_kjpz::~Tzw_kjpz() {
    // Whatever is being typed goes with the form: losing the focus on the way
    // out must not write into lines already gone, nor ask this form, half
    // destroyed by then, to check a cell still open in the grid.
    m_amount->stopTyping();
    m_grid->cancelEdit();
}

// --- the window ---------------------------------------------------------

QToolButton* Tzw_kjpz::addTool(const QString& text, const QString& hint, void (Tzw_kjpz::*handler)()) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, handler] {
        // The buttons take no focus, so a cell may still be in typing.
        commitTyping();
        (this->*handler)();
    });
    m_buttons.insert(text, b);
    return b;
}

void Tzw_kjpz::buildWindow() {
    auto* tools = new QToolBar(this);
    tools->addWidget(addTool(QStringLiteral("前一张"), QStringLiteral("前一张凭证"), &Tzw_kjpz::priorClick));
    tools->addWidget(addTool(QStringLiteral("后一张"), QStringLiteral("后一张凭证"), &Tzw_kjpz::nextClick));
    tools->addSeparator();
    tools->addWidget(
        addTool(QStringLiteral("增行"), QStringLiteral("插入凭证分录"), &Tzw_kjpz::addLineClick));
    tools->addWidget(
        addTool(QStringLiteral("删行"), QStringLiteral("删除凭证分录"), &Tzw_kjpz::deleteLineClick));
    tools->addWidget(
        addTool(QStringLiteral("对调"), QStringLiteral("借方、贷方金额对调"), &Tzw_kjpz::swapClick));
    tools->addWidget(addTool(QStringLiteral("平衡"), QStringLiteral("平衡金额"), &Tzw_kjpz::balanceClick));
    tools->addWidget(addTool(QStringLiteral("拆分"), QStringLiteral("现金流量拆分"), &Tzw_kjpz::splitClick));
    tools->addSeparator();
    tools->addWidget(addTool(QStringLiteral("删除"), QStringLiteral("删除当前凭证"), &Tzw_kjpz::deleteClick));
    tools->addWidget(addTool(QStringLiteral("新增(&A)"), QStringLiteral("增加新凭证"), &Tzw_kjpz::newClick));
    tools->addWidget(addTool(QStringLiteral("保存(&S)"), QStringLiteral("保存"), &Tzw_kjpz::saveClick));
    tools->addWidget(
        addTool(QStringLiteral("打印(&P)"), QStringLiteral("打印、预览"), &Tzw_kjpz::printClick));
    // A widget on a tool bar shows and hides through its action.
    m_reviewAction =
        tools->addWidget(addTool(QStringLiteral("复核"), QStringLiteral("凭证复核"), &Tzw_kjpz::reviewClick));
    tools->addSeparator();
    tools->addWidget(addTool(QStringLiteral("退出"), QStringLiteral("退出"), &Tzw_kjpz::exitClick));

    auto* title = new QLabel(QStringLiteral("记 帐 凭 证"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    big.setUnderline(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    m_number = new QSpinBox(this);
    m_number->setRange(0, 9999);
    m_date = new controls::DateEdit(this);
    m_attachments = new QSpinBox(this);
    m_attachments->setRange(0, 999);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("凭证号："), this));
    head->addWidget(m_number);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("日期："), this));
    head->addWidget(m_date);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("附件："), this));
    head->addWidget(m_attachments);
    head->addWidget(new QLabel(QStringLiteral("张"), this));
    // The header is the voucher's: what is typed there goes straight in.
    connect(m_number, &QSpinBox::valueChanged, this, [this](int number) {
        if (!m_headerGuard)
            m_voucher.header.number = quint16(number);
    });
    connect(m_attachments, &QSpinBox::valueChanged, this, [this](int attachments) {
        if (!m_headerGuard)
            m_voucher.header.attachments = qint16(attachments);
    });
    connect(m_date, &controls::DateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_headerGuard)
            return;
        m_voucher.header.date = d;
        // A new voucher's number follows its date into the current period.
        if (m_voucher.proposeNumber()) {
            m_headerGuard = true;
            m_number->setValue(m_voucher.header.number);
            m_headerGuard = false;
        }
    });

    buildGrid();

    auto* panel = new QHBoxLayout;
    for (const char* caption : {"汇率：", "外币：", "部门：", "项目："}) {
        const QString c = QString::fromUtf8(caption);
        auto* item = new QToolButton(this);
        item->setAutoRaise(true);
        item->setFocusPolicy(Qt::NoFocus);
        item->setToolButtonStyle(Qt::ToolButtonTextOnly);
        item->setMinimumWidth(120);
        m_panel.insert(c, item);
        panel->addWidget(new QLabel(c, this));
        panel->addWidget(item);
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
    panel->addStretch();

    auto* people = new QHBoxLayout;
    m_preparer = new QLabel(this);
    m_reviewer = new QLabel(this);
    m_poster = new QLabel(this);
    people->addWidget(new QLabel(QStringLiteral("记帐:"), this));
    people->addWidget(m_poster);
    people->addStretch();
    people->addWidget(new QLabel(QStringLiteral("复核："), this));
    people->addWidget(m_reviewer);
    people->addStretch();
    people->addWidget(new QLabel(QStringLiteral("制单："), this));
    people->addWidget(m_preparer);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(title);
    layout->addLayout(head);
    layout->addWidget(m_grid, 1);
    layout->addLayout(panel);
    layout->addLayout(people);
    resize(900, 560);

    connect(m_model, &VoucherLineModel::currentRowChanged, this, [this] { show_fzhs(); });
    connect(m_model, &VoucherLineModel::dataChanged, this, [this](const QModelIndex& from) {
        if (from.row() == m_model->currentRow())
            show_fzhs();
        if (!m_amount->isTyping())
            placeAmountEditor();
    });
}

void Tzw_kjpz::buildGrid() {
    using controls::Column;
    using controls::ColumnKind;
    using controls::FooterKind;
    m_grid = new controls::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->clearColumns();

    Column summary;
    summary.field = VoucherLineModel::fieldName(VoucherLineModel::Pzzy);
    summary.caption = QStringLiteral("摘要");
    summary.width = 240;
    summary.hasButton = true;
    summary.maxLength = 40;
    summary.footer = FooterKind::Text;
    summary.footerFormat = kFooterCaption;
    m_grid->addColumn(summary);

    Column account;
    account.field = VoucherLineModel::fieldName(VoucherLineModel::Itembm);
    account.caption = QStringLiteral("科目编码");
    account.width = 120;
    account.hasButton = true;
    account.maxLength = 20;
    m_grid->addColumn(account);

    Column name;
    name.field = VoucherLineModel::fieldName(VoucherLineModel::Kmmc);
    name.caption = QStringLiteral("科目名称");
    name.width = 220;
    name.readOnly = true;
    name.tabStop = false;
    m_grid->addColumn(name);

    for (VoucherLineModel::Field f : {VoucherLineModel::Jfje, VoucherLineModel::Dfje}) {
        Column amount;
        amount.kind = ColumnKind::Currency;
        amount.field = VoucherLineModel::fieldName(f);
        amount.caption =
            f == VoucherLineModel::Jfje ? QStringLiteral("借方金额") : QStringLiteral("贷方金额");
        amount.width = 180;
        amount.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // Typed in the amount editor laid over the cell, never in the grid's.
        amount.readOnly = true;
        amount.displayFormat = QStringLiteral("#.##");
        amount.footer = FooterKind::Sum;
        amount.footerFormat = QString::fromLatin1(kMoneyDisplayFormat);
        m_grid->addColumn(amount);
    }
    m_grid->setFooterVisible(true);
    m_grid->setImmediateEditor(true);
    m_grid->setDeleteConfirmation(false);

    auto* cells = new ledger::AmountCellDelegate(this);
    for (VoucherLineModel::Field f : {VoucherLineModel::Jfje, VoucherLineModel::Dfje})
        m_grid->view()->setItemDelegateForColumn(gridColumn(f), cells);

    m_amount = new ledger::AmountEdit(m_grid->view()->viewport());
    m_amount->setObjectName(QStringLiteral("sncDBCurrencyInplaceEdit"));
    m_amount->hide();

    connect(m_grid, &controls::DBGrid::keyPressed, this, &Tzw_kjpz::onKey);
    connect(m_grid, &controls::DBGrid::cellValidate, this, &Tzw_kjpz::onValidate);
    connect(m_grid, &controls::DBGrid::cellEdited, this, &Tzw_kjpz::onEdited);
    connect(m_grid, &controls::DBGrid::buttonClicked, this, &Tzw_kjpz::onButton);
    connect(m_grid, &controls::DBGrid::focusedRowChanged, this, &Tzw_kjpz::onCellMoved);
    connect(m_grid, &controls::DBGrid::focusedColumnChanged, this, &Tzw_kjpz::onCellMoved);
    connect(m_grid->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &Tzw_kjpz::placeAmountEditor);
    connect(m_grid->view()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &Tzw_kjpz::placeAmountEditor);
    connect(m_grid->view()->horizontalHeader(), &QHeaderView::sectionResized, this,
            &Tzw_kjpz::placeAmountEditor);
    connect(m_amount, &ledger::AmountEdit::leave, this, &Tzw_kjpz::leaveAmountEditor);
    // Clicked or double-clicked into, the editor types into its cell too.
    connect(m_amount, &ledger::AmountEdit::typingStarted, this, &Tzw_kjpz::bindAmountEditor);
}

int Tzw_kjpz::gridColumn(VoucherLineModel::Field field) const {
    return m_grid->columnOfField(VoucherLineModel::fieldName(field));
}

QAbstractButton* Tzw_kjpz::button(const QString& text) const {
    return m_buttons.value(text);
}

QToolButton* Tzw_kjpz::panelItem(const QString& caption) const {
    return m_panel.value(caption);
}

// --- showing and loading --------------------------------------------------

void Tzw_kjpz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tzw_kjpz::FormShow() {
    place_result_window(this);
    m_formMode = sys().open_mode;
    readSideLists();
    m_amount->setFont(m_grid->view()->font());
    m_amount->stopTyping();
    if (m_formMode == voucher_mode_open || m_formMode == voucher_mode_review) {
        ini_modified_pz(sys().voucher_year, sys().voucher_month, sys().voucher_no);
    } else {
        m_formMode = voucher_mode_new;
        // An old date, so that the proposal replaces it.
        m_voucher.header.date = QDate(1900, 1, 1);
        ini_input_pz();
    }
    m_reviewAction->setVisible(m_formMode == voucher_mode_review);
    m_cashFlow = ledger::cashFlowAccounts(m_connection);
    focusGrid();
}

void Tzw_kjpz::readSideLists() {
    const int level1 = sys().code_len[0];
    m_model->setAccountNames(ledger::voucherAccountNames(m_connection, level1));
    m_departments = ledger::voucherDepartments(m_connection);
    m_projects = ledger::voucherProjects(m_connection);
    QHash<QString, QString> d, p;
    for (const ledger::CodeName& e : std::as_const(m_departments))
        d.insert(e.code, e.name);
    for (const ledger::CodeName& e : std::as_const(m_projects))
        p.insert(e.code, e.name);
    m_model->setDepartmentNames(std::move(d));
    m_model->setProjectNames(std::move(p));
}

void Tzw_kjpz::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void Tzw_kjpz::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the form: what was typed stays until 退出 asks.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tzw_kjpz::reject() {
    FormClose();
    QDialog::reject();
}

void Tzw_kjpz::FormClose() {
    // What was not saved is dropped with the lists.
    m_amount->stopTyping();
    m_typedAccount = {-1, QString()};
    hideAmountEditor();
    m_departments.clear();
    m_projects.clear();
    m_cashFlow.clear();
}

void Tzw_kjpz::commitTyping() {
    if (m_amount->isTyping())
        leaveAmountEditor(0, Qt::NoModifier, true);
    // Taking the focus from a cell editor stores its text and closes it.
    if (m_grid->isEditing())
        m_grid->view()->setFocus();
    if (m_typedAccount.first >= 0)
        completeTypedAccount();
}

void Tzw_kjpz::showHeader() {
    m_headerGuard = true;
    m_number->setValue(m_voucher.header.number);
    m_date->setDate(m_voucher.header.date);
    m_attachments->setValue(m_voucher.header.attachments);
    m_headerGuard = false;
}

void Tzw_kjpz::takeHeader() {
    m_number->interpretText();
    m_attachments->interpretText();
    m_voucher.header.number = quint16(m_number->value());
    m_voucher.header.date = m_date->date();
    m_voucher.header.attachments = qint16(m_attachments->value());
}

void Tzw_kjpz::showPeople(const QString& preparer, const QString& reviewer, const QString& poster) {
    m_preparer->setText(preparer);
    m_reviewer->setText(reviewer);
    m_poster->setText(poster);
}

void Tzw_kjpz::linesReplaced() {
    m_amount->stopTyping();
    m_model->reload();
    sumfoor();
    show_fzhs();
    placeAmountEditor();
}

void Tzw_kjpz::ini_input_pz() {
    m_voucher.startNew();
    linesReplaced();
    showHeader();
    showPeople(QString(), QString(), QString());
    focusGrid(0, gridColumn(VoucherLineModel::Pzzy));
}

void Tzw_kjpz::ini_modified_pz(quint16 year, quint16 month, quint16 number) {
    if (!m_voucher.load({year, month, number})) {
        // Gone meanwhile (another desktop deleted it): never show the
        // previous voucher's lines under the asked-for key.
        ini_input_pz();
        return;
    }
    linesReplaced();
    showHeader();
    const VoucherLine* first = m_voucher.lines.empty() ? nullptr : &m_voucher.lines.front();
    showPeople(first ? first->zd : QString(), first ? first->fh : QString(), first ? first->jz : QString());
}

bool Tzw_kjpz::searth_one_pz(int year, int month, int kind, quint16 current, quint16* foundYear,
                             quint16* foundMonth, quint16* foundNumber) {
    const auto key =
        ledger::Voucher::searth_one_pz(m_connection, year, month, ledger::Voucher::SearchKind(kind), current);
    if (!key)
        return false;
    *foundYear = key->kjnf;
    *foundMonth = key->kjyf;
    *foundNumber = key->pzbh;
    return true;
}

bool Tzw_kjpz::is_pz_modified() const {
    // The header widgets write into the voucher as they change.
    return m_voucher.is_pz_modified();
}

bool Tzw_kjpz::delete_false_row() {
    const size_t before = m_voucher.lines.size();
    const bool remain = m_voucher.delete_false_row();
    if (m_voucher.lines.size() != before)
        linesReplaced();
    return remain;
}

bool Tzw_kjpz::hasAccountLine() const {
    return std::any_of(m_voucher.lines.begin(), m_voucher.lines.end(),
                       [](const VoucherLine& l) { return !l.isBlank(); });
}

bool Tzw_kjpz::is_xjkmpz() const {
    for (const VoucherLine& l : m_voucher.lines)
        if (m_cashFlow.contains(l.itembm.trimmed().toUpper()))
            return true;
    return false;
}

void Tzw_kjpz::sumfoor() {
    m_grid->refreshFooter();
}

void Tzw_kjpz::show_fzhs() {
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

void Tzw_kjpz::focusGrid(int row, int column) {
    if (row >= 0 && row < m_model->rowCount())
        m_grid->setCurrentCell(row, column >= 0 ? column : std::max(0, m_grid->currentColumn()));
    m_grid->view()->setFocus();
}

void Tzw_kjpz::showOutcome(const VoucherOutcome& outcome) {
    if (!outcome.message.isEmpty())
        show_info(outcome.message);
    const int row = outcome.line > 0 ? outcome.line - 1 : m_model->currentRow();
    switch (outcome.focus) {
    case ledger::VoucherFocus::None:
        break;
    case ledger::VoucherFocus::Grid:
        focusGrid();
        break;
    case ledger::VoucherFocus::AccountColumn:
        focusGrid(row, gridColumn(VoucherLineModel::Itembm));
        break;
    case ledger::VoucherFocus::DebitColumn:
        focusGrid(row, gridColumn(VoucherLineModel::Jfje));
        break;
    case ledger::VoucherFocus::SummaryColumn:
        focusGrid(row, gridColumn(VoucherLineModel::Pzzy));
        break;
    case ledger::VoucherFocus::Date:
        m_date->setFocus();
        break;
    case ledger::VoucherFocus::Number:
        m_number->setFocus();
        break;
    }
}

bool Tzw_kjpz::save_pz() {
    takeHeader();
    const VoucherOutcome outcome = m_voucher.save_pz([](const QString& text) { return ask_confirm(text); });
    if (outcome.ok && outcome.written) {
        linesReplaced();
        showHeader();
        showPeople(sys().operator_name, QString(), QString());
    } else {
        // Refused or failed: the lines stay as typed (blank ones dropped).
        if (int(m_voucher.lines.size()) != m_model->rowCount())
            linesReplaced();
        showHeader();
    }
    showOutcome(outcome);
    return outcome.ok;
}

// --- the interface for automatic vouchers ------------------------------

void Tzw_kjpz::clearLines() {
    if (m_model->rowCount() > 0)
        m_model->removeRows(0, m_model->rowCount());
}

int Tzw_kjpz::appendLine(const VoucherLine& line) {
    const int row = m_model->rowCount();
    m_model->insertRows(row, 1);
    VoucherLine& l = m_voucher.lines[size_t(row)];
    l = line;
    l.stored = false;
    // A prepared line is new: whoever saves it becomes its preparer.
    l.zd.clear();
    l.fh.clear();
    l.jz.clear();
    l.fhbz = l.jzbz = 0;
    m_model->lineChanged(row);
    return row;
}

VoucherLine& Tzw_kjpz::lineAt(int index) {
    return m_voucher.lines.at(size_t(index));
}

void Tzw_kjpz::lineUpdated(int index) {
    m_model->lineChanged(index);
}

void Tzw_kjpz::linesDone() {
    m_model->setCurrentRow(m_model->rowCount() > 0 ? 0 : -1);
    sumfoor();
    show_fzhs();
}

Tzw_kjpz* open_prepared_voucher(const std::vector<VoucherLine>& lines) {
    auto* form = qobject_cast<Tzw_kjpz*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
    if (!form)
        return nullptr;
    sys().open_mode = Tzw_kjpz::voucher_mode_new;
    if (form->isVisible())
        form->FormShow();
    else
        form->show();
    form->raise();
    form->activateWindow();
    form->clearLines();
    for (const VoucherLine& line : lines)
        form->appendLine(line);
    form->linesDone();
    return form;
}

// --- tool bar -------------------------------------------------------------

std::optional<VoucherOutcome> Tzw_kjpz::othersRefusal() const {
    return m_voucher.othersVoucherRefusal();
}

bool Tzw_kjpz::saveIfModified(bool ask, const QString& question) {
    if (!delete_false_row() || !is_pz_modified())
        return true;
    if (ask && !ask_yes_no(question))
        return true; // No: the changes are dropped
    return save_pz();
}

void Tzw_kjpz::browse(ledger::Voucher::SearchKind kind) {
    if (!saveIfModified(true, kSaveQuestion)) {
        focusGrid();
        return;
    }
    std::optional<ledger::VoucherKey> found;
    if (m_voucher.state() == ledger::Voucher::New) {
        const QDate shown = m_date->date();
        if (shown.isValid()) {
            found = ledger::Voucher::searth_one_pz(m_connection, shown.year(), shown.month(),
                                                   ledger::Voucher::Last, 0);
            if (!found)
                found = ledger::Voucher::searth_one_pz(m_connection, shown.year(), shown.month(), kind, 1);
        }
    } else {
        const ledger::VoucherKey k = m_voucher.loadedKey();
        found = ledger::Voucher::searth_one_pz(m_connection, k.kjnf, k.kjyf, kind, k.pzbh);
    }
    if (found)
        ini_modified_pz(found->kjnf, found->kjyf, found->pzbh);
    focusGrid();
}

void Tzw_kjpz::priorClick() {
    browse(ledger::Voucher::Previous);
}

void Tzw_kjpz::nextClick() {
    browse(ledger::Voucher::Next);
}

void Tzw_kjpz::addLineClick() {
    insertLine(m_model->rowCount());
}

void Tzw_kjpz::insertLine(int at) {
    if (auto refusal = othersRefusal()) {
        show_info(refusal->message);
        return;
    }
    m_model->insertRows(at, 1);
    focusGrid(at, gridColumn(VoucherLineModel::Pzzy));
}

void Tzw_kjpz::deleteLineClick() {
    const int row = m_model->currentRow();
    if (m_model->rowCount() == 0 || row < 0)
        return;
    if (auto refusal = othersRefusal()) {
        show_info(refusal->message);
        return;
    }
    const VoucherLine& l = *m_model->line(row);
    if (!l.itembm.trimmed().isEmpty() && (!l.jfje.isZero() || !l.dfje.isZero()) &&
        !ask_confirm(kDeleteLineQuestion))
        return;
    m_amount->stopTyping();
    m_model->removeRows(row, 1);
    sumfoor();
    show_fzhs();
    placeAmountEditor();
}

void Tzw_kjpz::swapClick() {
    VoucherLine* l = m_model->current();
    if (!l)
        return;
    std::swap(l->jfje, l->dfje);
    m_model->lineChanged(m_model->currentRow());
    sumfoor();
}

void Tzw_kjpz::balanceClick() {
    const int row = m_model->currentRow();
    VoucherLine* l = m_model->current();
    if (!l)
        return;
    l->jfje = l->dfje = Money();
    Money debit, credit;
    for (const VoucherLine& each : m_voucher.lines) {
        debit += each.jfje;
        credit += each.dfje;
    }
    const Money difference = debit - credit;
    if (difference.cents() > 0)
        l->dfje = difference;
    else if (difference.cents() < 0)
        l->jfje = -difference;
    m_model->lineChanged(row);
    sumfoor();
}

void Tzw_kjpz::splitClick() {
    if (!hasAccountLine())
        return;
    if (is_pz_modified()) {
        dialogs::tell(this, QStringLiteral("警告"), kSplitSaveFirst, dialogs::Icon::Warning);
        return;
    }
    if (!is_xjkmpz()) {
        show_info(kNoSplitAccount);
        return;
    }
    const ledger::VoucherKey k = m_voucher.loadedKey();
    sys().voucher_year = k.kjnf;
    sys().voucher_month = k.kjyf;
    sys().voucher_no = k.pzbh;
    // Made for this one use and freed after it.
    if (QPointer<QDialog> d = qobject_cast<QDialog*>(formfactory::create(QStringLiteral("Txjllcf")))) {
        dialogs::exec(d);
        delete d.data();
    }
}

void Tzw_kjpz::deleteClick() {
    const VoucherOutcome outcome = m_voucher.delete_pz([](const QString& text) { return ask_confirm(text); });
    if (outcome.ok) {
        linesReplaced();
        showHeader();
        if (m_voucher.state() == ledger::Voucher::Stored) {
            const VoucherLine& first = m_voucher.lines.front();
            showPeople(first.zd, first.fh, first.jz);
        } else {
            showPeople(QString(), QString(), QString());
        }
    }
    showOutcome(outcome);
    if (outcome.ok)
        focusGrid();
}

void Tzw_kjpz::newClick() {
    if (sys().right_entry != QLatin1String("1")) {
        show_info(vt::noRight);
        return;
    }
    // A new voucher is saved without asking; a stored one after Yes.
    if (!saveIfModified(m_voucher.state() == ledger::Voucher::Stored, kSaveQuestion))
        return;
    ini_input_pz();
}

void Tzw_kjpz::saveClick() {
    // A refusal leaves the focus where its check put it.
    if (!saveIfModified(false, QString()))
        return;
    focusGrid();
}

void Tzw_kjpz::printClick() {
    if (!hasAccountLine())
        return;
    if (is_pz_modified()) {
        show_info(kPrintSaveFirst);
        return;
    }
    QHash<QString, QString> names;
    for (const VoucherLine& l : m_voucher.lines)
        names.insert(l.itembm.trimmed(), m_model->accountName(l.itembm));
    const auto rows = ledger::voucherPrintRows(m_connection, m_voucher, names);
    print_dataset(rows.get(), QString::fromLatin1(ledger::kVoucherFormKey));
}

void Tzw_kjpz::exitClick() {
    if (!saveIfModified(true, kExitQuestion))
        return;
    close();
}

void Tzw_kjpz::reviewClick() {
    takeHeader();
    const VoucherOutcome outcome = m_voucher.review_pz(is_pz_modified());
    if (outcome.ok && outcome.written) {
        linesReplaced();
        const VoucherLine& first = m_voucher.lines.front();
        showPeople(first.zd, first.fh, first.jz);
    } else if (int(m_voucher.lines.size()) != m_model->rowCount()) {
        linesReplaced();
    }
    showOutcome(outcome);
}

// --- line editing -----------------------------------------------------------

bool Tzw_kjpz::pick(const QString& className, quint16 mode) {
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
    keyboardToGrid();
    return !sys().return_text.isEmpty();
}

void Tzw_kjpz::keyboardToGrid() {
    // A cell editor open when the picker came up has closed meanwhile; the
    // window would give the keyboard back to its first field, the voucher
    // number, where the next amount typed would go.
    m_grid->view()->setFocus();
}

void Tzw_kjpz::goOnFrom(int row, VoucherLineModel::Field field) {
    if (row >= 0 && row < m_model->rowCount())
        m_grid->setCurrentCell(row, gridColumn(field));
    keyboardToGrid();
}

void Tzw_kjpz::DBGrid1Column4ButtonClick(int row) {
    if (!m_model->line(row))
        return;
    // The picked account replaces what the cell editor holds; stored when
    // the chart takes the keyboard, a part of a code typed there would ask
    // for the chart once more.
    m_grid->cancelEdit();
    // The chart of accounts, picking a detail account.
    if (!pick(QStringLiteral("Tzw_kmzd"), 3))
        return;
    putAccount(row, sys().return_text);
    // The line goes on with its amount.
    goOnFrom(row, VoucherLineModel::Jfje);
}

void Tzw_kjpz::putAccount(int row, const QString& code) {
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
    if (!ledger::is_detail_account({m_connection, sys()}, code.trimmed())) {
        show_info(kNotDetail);
        return;
    }
    completeLine(row);
}

bool Tzw_kjpz::completeLine(int row) {
    // Read now: the pickers may look up other codes.
    const SysPublic& s = sys();
    const bool currency = s.lookup_currency_flag == 1;
    const bool dept = s.lookup_dept_flag == 1;
    const bool project = s.lookup_project_flag == 1;
    const QString currencyName = s.lookup_currency;
    if (currency) {
        VoucherLine* l = m_model->line(row);
        if (l->hl.isZero())
            l->hl = ledger::currencyRate(m_connection, currencyName);
        openForeign(row);
    }
    if (dept)
        openDepartment(row);
    if (project)
        openProject(row);
    return currency || dept || project;
}

void Tzw_kjpz::openForeign(int row) {
    Twb2* dialog = picker<Twb2>("Twb2", this);
    dialog->attach(m_model, row);
    dialogs::exec(dialog);
    dialog->finish();
    sumfoor();
    show_fzhs();
    keyboardToGrid();
}

void Tzw_kjpz::openDepartment(int row) {
    Tbmzd2* dialog = picker<Tbmzd2>("Tbmzd2", this);
    dialog->attach(m_model, row, m_departments);
    dialogs::exec(dialog);
    show_fzhs();
    keyboardToGrid();
}

void Tzw_kjpz::openProject(int row) {
    Txmzd2* dialog = picker<Txmzd2>("Txmzd2", this);
    dialog->attach(m_model, row, m_projects);
    dialogs::exec(dialog);
    show_fzhs();
    keyboardToGrid();
}

void Tzw_kjpz::summaryButtonClick(int row) {
    if (!m_model->line(row))
        return;
    // A summary typed so far is kept when nothing is picked.
    commitTyping();
    if (!pick(QStringLiteral("Tzw_zy"), 2))
        return;
    m_model->setData(m_model->index(row, VoucherLineModel::Pzzy), sys().return_text);
    // The line goes on with its account.
    goOnFrom(row, VoucherLineModel::Itembm);
}

void Tzw_kjpz::onButton(int row, int column) {
    if (column == gridColumn(VoucherLineModel::Itembm))
        DBGrid1Column4ButtonClick(row);
    else if (column == gridColumn(VoucherLineModel::Pzzy))
        summaryButtonClick(row);
}

void Tzw_kjpz::onValidate(int row, int column, const QString& text, bool* accept) {
    if (column != gridColumn(VoucherLineModel::Itembm))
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
        sumfoor();
        return;
    }
    l->itembm = text;
    m_model->lineChanged(row);
    // The pickers open once the grid has taken the cell (onEdited).
    m_accountCheckRow = row;
}

void Tzw_kjpz::completeTypedAccount() {
    const auto [row, code] = std::exchange(m_typedAccount, {-1, QString()});
    const VoucherLine* l = m_model->line(row);
    // The line was replaced meanwhile (saved, reloaded), or the form closed:
    // nothing to complete.
    if (!l || l->itembm != code || !isVisible())
        return;
    if (ledger::is_detail_account({m_connection, sys()}, code.trimmed())) {
        // After its pickers the line goes on with its amount; without any,
        // the cursor stays where the grid moved it.
        if (completeLine(row))
            goOnFrom(row, VoucherLineModel::Jfje);
    } else {
        DBGrid1Column4ButtonClick(row);
    }
}

void Tzw_kjpz::onEdited(int row, int column, const QString&) {
    if (column != gridColumn(VoucherLineModel::Itembm))
        return;
    if (m_accountCheckRow == row) {
        m_accountCheckRow = -1;
        // The pickers are modal windows: they come once the grid has stored
        // the cell, closed its editor (which a modal loop may free) and
        // stepped on, or at once where a button takes the typed code.
        m_typedAccount = {row, m_model->line(row)->itembm};
        QMetaObject::invokeMethod(this, &Tzw_kjpz::completeTypedAccount, Qt::QueuedConnection);
    }
    // A full code without a name may be an account added meanwhile.
    const VoucherLine* l = m_model->line(row);
    if (!l)
        return;
    const QString code = l->itembm.trimmed();
    const ledger::CodeLevels levels(sys().code_len);
    if (!code.isEmpty() && levels.levelOf(int(code.size())) > 0 && m_model->accountName(code).isEmpty())
        m_model->setAccountNames(ledger::voucherAccountNames(m_connection, sys().code_len[0]));
}

bool Tzw_kjpz::onAmountColumn() const {
    const int c = m_grid->currentColumn();
    return m_model->currentRow() >= 0 &&
           (c == gridColumn(VoucherLineModel::Jfje) || c == gridColumn(VoucherLineModel::Dfje));
}

void Tzw_kjpz::onKey(int key, Qt::KeyboardModifiers modifiers, bool* handled) {
    const int row = m_model->currentRow();
    const int column = m_grid->currentColumn();
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    if (key == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        insertLine(std::max(0, row));
        *handled = true;
        return;
    }
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        deleteLineClick();
        *handled = true;
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain && row >= 0 &&
        (!m_grid->isEditing() || m_grid->editorText().isEmpty())) {
        const VoucherLine* l = m_model->line(row);
        if (column == gridColumn(VoucherLineModel::Pzzy) && l->pzzy.trimmed().isEmpty()) {
            *handled = true;
            summaryButtonClick(row);
            return;
        }
        if (column == gridColumn(VoucherLineModel::Itembm) && l->itembm.trimmed().isEmpty()) {
            *handled = true;
            DBGrid1Column4ButtonClick(row);
            return;
        }
    }
    if (!onAmountColumn() || m_grid->isEditing() || !plain)
        return;
    // A key typed on an amount cell starts the amount editor with it.
    QString first;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        first = QString(QChar('0' + (key - Qt::Key_0)));
    else if (key == Qt::Key_Minus)
        first = QStringLiteral("-");
    else if (key == Qt::Key_Period)
        first = QStringLiteral("0.");
    else if (key == Qt::Key_F2 || key == Qt::Key_Backspace) {
        const VoucherLine* l = m_model->line(row);
        const Money m = column == gridColumn(VoucherLineModel::Jfje) ? l->jfje : l->dfje;
        // The figure as it is typed, from its end.
        first = controls::FigureEntry::plainText(m, true);
        if (key == Qt::Key_Backspace)
            first.chop(1);
    } else if (key == Qt::Key_Delete) {
        first = QString();
    } else {
        return;
    }
    *handled = true;
    bindAmountEditor();
    m_amount->startTyping(first);
}

void Tzw_kjpz::bindAmountEditor() {
    // The typing goes into the cell the editor lies over now.
    m_amountRow = m_model->currentRow();
    m_amountDebit = m_grid->currentColumn() == gridColumn(VoucherLineModel::Jfje);
    placeAmountEditor();
    m_amount->setColors(m_grid->view()->palette().base().color(), m_grid->view()->palette().text().color());
}

void Tzw_kjpz::leaveAmountEditor(int key, Qt::KeyboardModifiers modifiers, bool commit) {
    const bool typing = m_amount->isTyping();
    // Clicked into and left without a digit typed, the key moves on from
    // the cell as it does from the grid.
    if (!typing && !m_amount->hasFocus())
        return;
    m_amount->stopTyping();
    m_grid->view()->setFocus();
    const int row = m_model->currentRow();
    const int column = m_grid->currentColumn();
    // Into the cell where the typing started, wherever the cursor is now.
    if (const VoucherLine* l = m_model->line(m_amountRow); typing && commit && l) {
        const std::optional<Money> typed = m_amount->amount();
        const VoucherLineModel::Field f = m_amountDebit ? VoucherLineModel::Jfje : VoucherLineModel::Dfje;
        if (typed && (m_amountDebit ? l->jfje : l->dfje) != *typed)
            m_model->setData(m_model->index(m_amountRow, f), QVariant::fromValue(*typed));
    }
    m_amountRow = -1;
    sumfoor();
    m_amount->setColors(m_grid->view()->palette().highlight().color(),
                        m_grid->view()->palette().highlightedText().color());
    m_grid->view()->setFocus();
    if (key == Qt::Key_Return || key == Qt::Key_Enter ||
        (key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier)))
        m_grid->moveNext();
    else if (key == Qt::Key_Backtab || key == Qt::Key_Tab)
        m_grid->movePrevious();
    else if (key == Qt::Key_Up && row > 0)
        m_grid->setCurrentCell(row - 1, column);
    else if (key == Qt::Key_Down && row + 1 < m_model->rowCount())
        m_grid->setCurrentCell(row + 1, column);
    else if (key == Qt::Key_Left && column > 0)
        m_grid->setCurrentCell(row, column - 1);
    else if (key == Qt::Key_Right && column + 1 < m_grid->columnCount())
        m_grid->setCurrentCell(row, column + 1);
    placeAmountEditor();
}

void Tzw_kjpz::onCellMoved() {
    const int row = m_model->currentRow();
    const int column = m_grid->currentColumn();
    const int cell = row * 64 + column;
    if (cell != m_lastCell) {
        m_lastCell = cell;
        // An empty summary below a line that has one starts as its copy.
        if (row > 0 && column == gridColumn(VoucherLineModel::Pzzy)) {
            const VoucherLine* l = m_model->line(row);
            const VoucherLine* above = m_model->line(row - 1);
            if (l && above && l->pzzy.trimmed().isEmpty() && !above->pzzy.trimmed().isEmpty())
                m_model->setData(m_model->index(row, VoucherLineModel::Pzzy), above->pzzy);
        }
    }
    if (m_amount->isTyping())
        leaveAmountEditor(0, Qt::NoModifier, true);
    placeAmountEditor();
}

void Tzw_kjpz::hideAmountEditor() {
    // Hiding the focused editor would hand the focus on (and move the
    // grid's cursor); the grid takes it back first.
    if (m_amount->hasFocus())
        m_grid->view()->setFocus();
    m_amount->hide();
}

void Tzw_kjpz::placeAmountEditor() {
    if (!onAmountColumn()) {
        if (!m_amount->isTyping())
            hideAmountEditor();
        return;
    }
    const int row = m_model->currentRow();
    const int column = m_grid->currentColumn();
    const QRect cell = m_grid->view()->visualRect(m_grid->view()->currentIndex());
    if (!cell.isValid()) {
        hideAmountEditor();
        return;
    }
    m_amount->setGeometry(cell.left() + 1, cell.top() + 1, cell.width() - 1, cell.height() - 1);
    if (!m_amount->isTyping()) {
        m_amount->entry()->setField(m_grid->column(column).caption);
        const VoucherLine* l = m_model->line(row);
        m_amount->setAmount(column == gridColumn(VoucherLineModel::Jfje) ? l->jfje : l->dfje);
    }
    m_amount->show();
}
