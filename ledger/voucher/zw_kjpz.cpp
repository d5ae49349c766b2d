/*
 * Implements the voucher form as a shell over one ledger::Voucher owned here, a line model built
 * on it, and four pieces (tool bar, header, grid, pickers) that hold the same voucher, model and
 * connection. FormShow picks the mode from sys().open_mode and either loads the asked-for voucher
 * or starts a new one. Each tool-bar action that leaves the current voucher first passes through
 * saveIfModified. Whenever the rules replace the voucher's lines, linesReplaced resyncs the model,
 * footer, side panel and amount editor, in that order. The cash-flow account set lives only
 * between FormShow and FormClose.
 */
#include "ledger/voucher/zw_kjpz.h"

#include "core/dm1pas.h"
#include "ledger/voucher/vouchergrid.h"
#include "ledger/voucher/voucherheaderfields.h"
#include "ledger/voucher/voucherpickers.h"
#include "ledger/voucher/vouchertoolbar.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using ledger::VoucherLine;
using ledger::VoucherLineModel;
using ledger::VoucherOutcome;
namespace vt = ledger::voucher_text;

namespace {

// Falls back to the program-wide connection; the assertion checks that it exists only in debug
// builds.
db::Connection& programConnection(db::Connection* given) {
    if (given)
        return *given;
    Q_ASSERT(dm1);
    return dm1->ADOConnection1;
}

// The two questions differ only in their trailing spaces: the first is asked by browse and 新增, the
// second by 退出.
const QString kSaveQuestion = QStringLiteral("凭证已修改是否保存 ");
const QString kExitQuestion = QStringLiteral("凭证已修改是否保存  ");

} // namespace

// The members are built in their declaration order: the voucher needs the chosen connection, and
// the model needs the voucher.
Tzw_kjpz::Tzw_kjpz(db::Connection* connection, QWidget* parent)
    : QDialog(parent), m_connection(programConnection(connection)), m_voucher(m_connection),
      m_model(new VoucherLineModel(m_voucher, this)) {
    setObjectName(QStringLiteral("zw_kjpz"));
    setWindowTitle(QStringLiteral("会计凭证"));
    // Keeps the form above other windows, with a title bar and close button only.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    buildWindow();
    place_result_window(this);
}

Tzw_kjpz::~Tzw_kjpz() {
    // Whatever is being typed goes with the form: losing the focus on the way
    // out must not write into lines already gone, nor ask this form, half
    // destroyed by then, to check a cell still open in the grid.
    m_lines->stopTyping();
    m_lines->grid()->cancelEdit();
}

// --- the window ---------------------------------------------------------

void Tzw_kjpz::buildWindow() {
    // Made in the order they stand on the window, which is the order the
    // keyboard walks them.
    m_tools = new ledger::VoucherToolBar(m_connection, *this);
    // The pickers take the model and the grid, so they must be made after m_lines.
    m_header = new ledger::VoucherHeaderFields(m_voucher, this);
    m_lines = new ledger::VoucherGrid(m_voucher, m_model, this);
    m_pickers = new ledger::VoucherPickers(m_connection, m_model, *m_lines, this);
    // The people row is made now but added last, under the pickers' panel.
    QHBoxLayout* people = m_header->makePeopleRow(this);

    // The grid's own delete request takes the same path as the tool-bar button, so the side panel
    // is refreshed there too.
    connect(m_lines, &ledger::VoucherGrid::deleteLineAsked, this, &Tzw_kjpz::deleteLineClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tools);
    layout->addWidget(m_header->title());
    layout->addLayout(m_header->fieldsRow());
    layout->addWidget(m_lines->grid(), 1);
    layout->addLayout(m_pickers->panelRow());
    layout->addLayout(people);
    resize(900, 560);

    // The side panel always follows the model's current row.
    connect(m_model, &VoucherLineModel::currentRowChanged, this, [this] { show_fzhs(); });
    // from is the top-left changed cell, so the panel is refreshed only when a change starts in
    // the current row; the amount editor is re-placed unless the operator is typing in it, so
    // typing is not disturbed.
    connect(m_model, &VoucherLineModel::dataChanged, this, [this](const QModelIndex& from) {
        if (from.row() == m_model->currentRow())
            show_fzhs();
        if (!m_lines->isTypingAmount())
            m_lines->placeAmountEditor();
    });
}

// These accessors delegate to the pieces, giving tests one place to reach the window's widgets.
controls::DBGrid* Tzw_kjpz::grid() const {
    return m_lines->grid();
}

ledger::AmountEdit* Tzw_kjpz::amountEdit() const {
    return m_lines->amountEdit();
}

QSpinBox* Tzw_kjpz::numberEdit() const {
    return m_header->number();
}

controls::DateEdit* Tzw_kjpz::dateEdit() const {
    return m_header->date();
}

QSpinBox* Tzw_kjpz::attachmentsEdit() const {
    return m_header->attachments();
}

QLabel* Tzw_kjpz::preparerLabel() const {
    return m_header->preparer();
}

QLabel* Tzw_kjpz::reviewerLabel() const {
    return m_header->reviewer();
}

QLabel* Tzw_kjpz::posterLabel() const {
    return m_header->poster();
}

int Tzw_kjpz::gridColumn(VoucherLineModel::Field field) const {
    return m_lines->column(field);
}

QAbstractButton* Tzw_kjpz::button(const QString& text) const {
    return m_tools->button(text);
}

QToolButton* Tzw_kjpz::panelItem(const QString& caption) const {
    return m_pickers->panelItem(caption);
}

// --- showing and loading --------------------------------------------------

void Tzw_kjpz::showEvent(QShowEvent* event) {
    // Only a show the program asked for reloads the form; spontaneous shows from the window system
    // (such as restoring a minimized window) keep what is typed.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tzw_kjpz::FormShow() {
    place_result_window(this);
    // The mode is read again on every show; any value other than open or review becomes new.
    m_formMode = sys().open_mode;
    m_pickers->readSideLists();
    m_lines->prepare();
    if (m_formMode == voucher_mode_open || m_formMode == voucher_mode_review) {
        ini_modified_pz(sys().voucher_year, sys().voucher_month, sys().voucher_no);
    } else {
        m_formMode = voucher_mode_new;
        // An old date, so that the proposal replaces it.
        m_voucher.header.date = QDate(1900, 1, 1);
        ini_input_pz();
    }
    m_tools->setReviewVisible(m_formMode == voucher_mode_review);
    // Read on each show and cleared on close; is_xjkmpz tests line accounts against it.
    m_cashFlow = ledger::cashFlowAccounts(m_connection);
    m_lines->focus();
}

void Tzw_kjpz::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void Tzw_kjpz::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the form: what was typed stays until 退出 asks.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting keeps QDialog from turning Escape into reject(); Escape with any modifier
        // still reaches QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tzw_kjpz::reject() {
    // Reject paths other than Escape reach the same teardown as a window close.
    FormClose();
    QDialog::reject();
}

void Tzw_kjpz::FormClose() {
    // What was not saved is dropped with the lists.
    m_lines->stopTyping();
    m_pickers->dropSideLists();
    m_lines->hideAmountEditor();
    m_cashFlow.clear();
}

// The grid commits first, so that the pickers complete whatever the commit left pending, such as a
// freshly typed account.
void Tzw_kjpz::commitTyping() {
    m_lines->commitTyping();
    m_pickers->completePending();
}

// Typing stops first so that an open cell cannot write into a row the reload removes; the footer
// and panel are refreshed only after the model matches the new lines.
void Tzw_kjpz::linesReplaced() {
    m_lines->stopTyping();
    m_model->reload();
    sumfoor();
    show_fzhs();
    m_lines->placeAmountEditor();
}

void Tzw_kjpz::ini_input_pz() {
    m_voucher.startNew();
    linesReplaced();
    m_header->show();
    m_header->showPeople(QString(), QString(), QString());
    // A new voucher starts on the summary cell of the first line.
    m_lines->focus(0, gridColumn(VoucherLineModel::Pzzy));
}

void Tzw_kjpz::ini_modified_pz(quint16 year, quint16 month, quint16 number) {
    if (!m_voucher.load({year, month, number})) {
        // Gone meanwhile (another desktop deleted it): never show the
        // previous voucher's lines under the asked-for key.
        ini_input_pz();
        return;
    }
    linesReplaced();
    m_header->show();
    // The people shown come from the first line; a voucher without lines shows none.
    m_header->showPeopleOf(m_voucher.lines.empty() ? nullptr : &m_voucher.lines.front());
}

// Converts the int kind to SearchKind; the out values are written only when a voucher is found, so
// false leaves them untouched.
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
    // Comparing sizes avoids a reload (and a lost cell position) when no blank line was removed;
    // the result tells whether any lines remain.
    const size_t before = m_voucher.lines.size();
    const bool remain = m_voucher.delete_false_row();
    if (m_voucher.lines.size() != before)
        linesReplaced();
    return remain;
}

// An account counts after trimming and upper-casing; with the set empty (before FormShow or after
// FormClose) this is always false.
bool Tzw_kjpz::is_xjkmpz() const {
    for (const VoucherLine& l : m_voucher.lines)
        if (m_cashFlow.contains(l.itembm.trimmed().toUpper()))
            return true;
    return false;
}

void Tzw_kjpz::sumfoor() {
    m_lines->refreshFooter();
}

void Tzw_kjpz::show_fzhs() {
    m_pickers->showCurrentLine();
}

void Tzw_kjpz::showOutcome(const VoucherOutcome& outcome) {
    if (!outcome.message.isEmpty())
        show_info(outcome.message);
    const int row = outcome.line > 0 ? outcome.line - 1 : m_model->currentRow();
    switch (outcome.focus) {
    case ledger::VoucherFocus::None:
        break;
    case ledger::VoucherFocus::Grid:
        m_lines->focus();
        break;
    case ledger::VoucherFocus::AccountColumn:
        m_lines->focus(row, gridColumn(VoucherLineModel::Itembm));
        break;
    case ledger::VoucherFocus::DebitColumn:
        m_lines->focus(row, gridColumn(VoucherLineModel::Jfje));
        break;
    case ledger::VoucherFocus::SummaryColumn:
        m_lines->focus(row, gridColumn(VoucherLineModel::Pzzy));
        break;
    case ledger::VoucherFocus::Date:
        dateEdit()->setFocus();
        break;
    case ledger::VoucherFocus::Number:
        numberEdit()->setFocus();
        break;
    }
}

bool Tzw_kjpz::save_pz() {
    // The header is taken first so that a date or number typed but not yet applied reaches the
    // rules' checks.
    m_header->take();
    const VoucherOutcome outcome = m_voucher.save_pz([](const QString& text) { return ask_confirm(text); });
    // After a written save, the saved lines are reloaded and the operator is shown as the
    // preparer, with reviewer and poster empty.
    if (outcome.ok && outcome.written) {
        linesReplaced();
        m_header->show();
        m_header->showPeople(sys().operator_name, QString(), QString());
    } else {
        // Refused or failed: the lines stay as typed (blank ones dropped).
        if (int(m_voucher.lines.size()) != m_model->rowCount())
            linesReplaced();
        m_header->show();
    }
    showOutcome(outcome);
    return outcome.ok;
}

// --- tool bar -------------------------------------------------------------

bool Tzw_kjpz::saveIfModified(bool ask, const QString& question) {
    // No remaining lines, or no change, means there is nothing to save, so the caller goes on.
    if (!delete_false_row() || !is_pz_modified())
        return true;
    if (ask && !ask_yes_no(question))
        return true; // No: the changes are dropped
    return save_pz();
}

void Tzw_kjpz::browse(ledger::Voucher::SearchKind kind) {
    if (!saveIfModified(true, kSaveQuestion)) {
        m_lines->focus();
        return;
    }
    std::optional<ledger::VoucherKey> found;
    // A new voucher has no key: the shown month's last voucher is tried first whatever the
    // direction, then a search of kind from number 1. For example, with vouchers 1 to 7 in that
    // month, both 前一张 and 后一张 open 7; an invalid date finds nothing.
    if (m_voucher.state() == ledger::Voucher::New) {
        const QDate shown = dateEdit()->date();
        if (shown.isValid()) {
            found = ledger::Voucher::searth_one_pz(m_connection, shown.year(), shown.month(),
                                                   ledger::Voucher::Last, 0);
            if (!found)
                found = ledger::Voucher::searth_one_pz(m_connection, shown.year(), shown.month(), kind, 1);
        }
    } else {
        // A stored voucher searches relative to its own key; when nothing is found, the current
        // voucher stays.
        const ledger::VoucherKey k = m_voucher.loadedKey();
        found = ledger::Voucher::searth_one_pz(m_connection, k.kjnf, k.kjyf, kind, k.pzbh);
    }
    if (found)
        ini_modified_pz(found->kjnf, found->kjyf, found->pzbh);
    m_lines->focus();
}

void Tzw_kjpz::priorClick() {
    browse(ledger::Voucher::Previous);
}

void Tzw_kjpz::nextClick() {
    browse(ledger::Voucher::Next);
}

void Tzw_kjpz::addLineClick() {
    // Appends after the last row.
    m_lines->insertLine(m_model->rowCount());
}

void Tzw_kjpz::deleteLineClick() {
    // The panel is refreshed only when a line was actually deleted.
    if (m_lines->deleteCurrentLine())
        show_fzhs();
}

void Tzw_kjpz::swapClick() {
    m_lines->swapCurrentLine();
}

void Tzw_kjpz::balanceClick() {
    m_lines->balanceCurrentLine();
}

void Tzw_kjpz::splitClick() {
    m_tools->splitVoucher();
}

void Tzw_kjpz::deleteClick() {
    const VoucherOutcome outcome = m_voucher.delete_pz([](const QString& text) { return ask_confirm(text); });
    if (outcome.ok) {
        linesReplaced();
        m_header->show();
        // The people are read from the first line only when the voucher is still Stored after the
        // delete; otherwise none are shown.
        m_header->showPeopleOf(m_voucher.state() == ledger::Voucher::Stored ? &m_voucher.lines.front()
                                                                            : nullptr);
    }
    showOutcome(outcome);
    // On failure, the focus is left where showOutcome put it.
    if (outcome.ok)
        m_lines->focus();
}

void Tzw_kjpz::newClick() {
    // Only the exact text "1" grants entry.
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
    m_lines->focus();
}

void Tzw_kjpz::printClick() {
    m_tools->printVoucher();
}

void Tzw_kjpz::exitClick() {
    if (!saveIfModified(true, kExitQuestion))
        return;
    // close() passes through closeEvent, which runs FormClose.
    close();
}

void Tzw_kjpz::reviewClick() {
    // Taking the header before asking is_pz_modified lets an untaken header change count as a
    // modification.
    m_header->take();
    const VoucherOutcome outcome = m_voucher.review_pz(is_pz_modified());
    if (outcome.ok && outcome.written) {
        linesReplaced();
        m_header->showPeopleOf(&m_voucher.lines.front());
    } else if (int(m_voucher.lines.size()) != m_model->rowCount()) {
        linesReplaced();
    }
    showOutcome(outcome);
}

// --- line editing -----------------------------------------------------------

void Tzw_kjpz::DBGrid1Column4ButtonClick(int row) {
    // The account button's completion lives in the pickers.
    m_pickers->accountButtonClick(row);
}

void Tzw_kjpz::summaryButtonClick(int row) {
    m_pickers->summaryButtonClick(row);
}
