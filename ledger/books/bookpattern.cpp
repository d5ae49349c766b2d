/*
 * Implements the book pattern. A BookDialog asks a year and months, or a period entry, checks them
 * and hands over to the book's build. A BookWindow holds the rows in ADOQuery1 behind a read-only
 * model; it opens vouchers, prints, and brings the dialog back. Both rely on the shared sys()
 * state. The dialog proposes the current period and watches the login serial. pickAccount and
 * openVoucher pass their request and their answer through sys() fields, such as open_mode and
 * return_text, around a modal window made by the form factory. Database errors are caught in
 * fillAndShow and guarded and shown in the error box.
 */
#include "ledger/books/bookpattern.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "ledger/books/bookprint.h"
#include "ledger/books/conditionedits.h"
#include "ledger/engine/bookconditions.h"
#include "ledger/rules/ledgerdb.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/controls/pushbuttons.h"
#include "platform/db/dataset_model.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace books {

namespace {
// The year spin's design value: a dialog still holding it was never shown.
constexpr int kUnsetYear = controls::SpinEdit::kFirstYear;
} // namespace

QWidget* findWindow(const QString& name) {
    return find_form(name);
}

void showResult(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    // A run asked for by 查询条件 leaves the keyboard in the new rows too.
    if (auto* book = qobject_cast<BookWindow*>(window))
        book->focusGrid();
}

// --- the condition dialog ----------------------------------------------------

PeriodAsk monthAsk() {
    // A single month with no trailing label, month entries right-aligned in four characters (e.g.
    // "   1"), and any month before the set's opening month refused.
    PeriodAsk ask;
    ask.span = PeriodAsk::Span::Month;
    ask.yearCaption = QStringLiteral("年    份：");
    ask.periodCaption = QStringLiteral("月    份：");
    ask.after.clear();
    ask.monthWidth = 4;
    ask.beforeOpening = QStringLiteral("不能小于开帐日期");
    return ask;
}

namespace {
// Every condition dialog stays above other windows, offers only a title and a close button, and
// keeps a fixed size.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
} // namespace

// Only DateRange dialogs are built without the year and months. For StartMonth and Own, m_ask
// keeps its defaults, which ask a range of months.
BookDialog::BookDialog(const QString& caption, PeriodCheck check, QWidget* parent)
    : QDialog(parent, kDialogFlags), m_check(check) {
    setUp(caption, check != PeriodCheck::DateRange);
}

// A dialog given its own PeriodAsk always asks a period and checks it itself (PeriodCheck::Own).
BookDialog::BookDialog(const QString& caption, const PeriodAsk& ask, QWidget* parent)
    : QDialog(parent, kDialogFlags), m_check(PeriodCheck::Own), m_ask(ask) {
    setUp(caption, true);
}

void BookDialog::setUp(const QString& caption, bool withPeriod) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize sizes the dialog to its contents, so the rows a book adds later grow it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_conditions = new QFormLayout;
    // With a frame caption, the conditions form sits inside a group box of that caption. The
    // period rows go into the form either way.
    if (m_ask.frame.isEmpty()) {
        layout->addLayout(m_conditions);
    } else {
        auto* frame = new QGroupBox(m_ask.frame, this);
        frame->setLayout(m_conditions);
        layout->addWidget(frame);
    }
    // The period rows are added before any book adds its own rows through conditions(), so the
    // period always comes first.
    if (withPeriod)
        addPeriod();

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    QList<QPushButton*> row;
    layout->addLayout(controls::buttonRow(this, {QStringLiteral("确定"), QStringLiteral("取消")}, &row,
                                          {QStringLiteral("BitBtn1"), QStringLiteral("BitBtn2")}));
    BitBtn1 = row[0];
    // 确定 is the default button, so Enter in a field runs it.
    BitBtn1->setDefault(true);
    BitBtn2 = row[1];
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void BookDialog::addPeriod() {
    dxSpinEdit1 = new controls::SpinEdit(this);
    dxSpinEdit1->setObjectName(QStringLiteral("dxSpinEdit1"));
    dxSpinEdit1->setYearRange();
    // The year starts at kUnsetYear, which FormShow reads as "never proposed" and replaces with
    // the current year.
    dxSpinEdit1->setValue(kUnsetYear);
    // The year moves by its arrows only.
    if (auto* edit = dxSpinEdit1->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    m_conditions->addRow(m_ask.yearCaption, dxSpinEdit1);

    // Each box lists the given entries for Span::Entry, else the months 1..12 padded to
    // monthWidth: width 0 gives "1", width 4 gives "   1". Either way, the index plus one is the
    // month.
    const auto months = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        if (m_ask.span == PeriodAsk::Span::Entry)
            box->addItems(m_ask.entries);
        else
            for (int m = 1; m <= 12; ++m)
                box->addItem(QStringLiteral("%1").arg(m, m_ask.monthWidth));
        return box;
    };
    auto* period = new QHBoxLayout;
    ComboBox2 = months("ComboBox2");
    period->addWidget(ComboBox2);
    // Only a range asks an end month. Its label and box go into m_endMonthPart, and the two change
    // handlers keep the start no later than the end.
    if (m_ask.span == PeriodAsk::Span::Months) {
        ComboBox3 = months("ComboBox3");
        auto* between = new QLabel(m_ask.between, this);
        period->addWidget(between);
        period->addWidget(ComboBox3);
        m_endMonthPart = {between, ComboBox3};
        connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
        connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { ComboBox3Change(); });
    }
    // The trailing label also joins m_endMonthPart. For a range this makes it {between label, end
    // box, trailing label}; for one month it is the trailing label alone.
    if (!m_ask.after.isEmpty()) {
        auto* after = new QLabel(m_ask.after, this);
        period->addWidget(after);
        m_endMonthPart << after;
    }
    m_conditions->addRow(m_ask.periodCaption, period);
}

// Each accessor gives 0 when its control was never made, and endMonth falls back to the start
// month when there is no end box.
int BookDialog::year() const {
    return dxSpinEdit1 ? dxSpinEdit1->value() : 0;
}
int BookDialog::startMonth() const {
    return ComboBox2 ? ComboBox2->currentIndex() + 1 : 0;
}
int BookDialog::endMonth() const {
    return ComboBox3 ? ComboBox3->currentIndex() + 1 : startMonth();
}

QString BookDialog::entry() const {
    return ComboBox2 ? ComboBox2->currentText() : QString();
}

void BookDialog::setPeriod(int year, int startMonth, int endMonth) {
    // Dialogs without a period ignore the call.
    if (!dxSpinEdit1)
        return;
    dxSpinEdit1->setValue(year);
    // The end first, so the start never passes it on the way.
    if (ComboBox3)
        ComboBox3->setCurrentIndex(endMonth - 1);
    ComboBox2->setCurrentIndex(startMonth - 1);
    // Setting the start can move the end, so the end is set again. For example, asking 6..4: the
    // end goes to 4, the start to 6 pushes the end to 6, and setting the end to 4 again pulls the
    // start back, leaving 4..4.
    if (ComboBox3)
        ComboBox3->setCurrentIndex(endMonth - 1);
}

void BookDialog::setSingleMonth() {
    // The start label keeps its "月"; the end month moves with the start.
    static_cast<QLabel*>(m_endMonthPart.first())->setText(QStringLiteral("月"));
    for (QWidget* w : m_endMonthPart.mid(1))
        w->hide();
    // The link keeps the hidden end box on the start's index, so endMonth() reports the start
    // month and ComboBox2Change finds nothing to correct. It needs the range layout, with
    // ComboBox3 made and a label first in m_endMonthPart.
    connect(ComboBox2, &QComboBox::currentIndexChanged, ComboBox3, &QComboBox::setCurrentIndex);
}

// A start moved past the end drags the end along: 3..5 with the start moved to 8 gives 8..8.
void BookDialog::ComboBox2Change() {
    if (startMonth() > endMonth())
        ComboBox3->setCurrentIndex(ComboBox2->currentIndex());
}

// An end moved before the start drags the start back: 3..5 with the end moved to 2 gives 2..2.
void BookDialog::ComboBox3Change() {
    if (endMonth() < startMonth())
        ComboBox2->setCurrentIndex(ComboBox3->currentIndex());
}

// The field is only remembered so FormShow can clear it after another login; the book places it in
// its own layout.
controls::ButtonEdit* BookDialog::accountField(const QString& name) {
    auto* field = new controls::ButtonEdit(this);
    field->setObjectName(name);
    m_accountFields << field;
    return field;
}

void BookDialog::FormShow() {
    const SysPublic& s = sys();
    // The dialog outlives a change of set or operator, hidden: what it holds
    // from the login before goes, and it offers the open set's period.
    const bool anotherLogin = m_login != s.login_serial;
    m_login = s.login_serial;
    if (anotherLogin)
        for (controls::ButtonEdit* field : m_accountFields)
            field->clear();
    // The date range editors are told at every showing whether the login changed, and they decide
    // for themselves what to do with it.
    for (DateRangeEdit* dates : findChildren<DateRangeEdit*>())
        dates->FormShow(anotherLogin);
    // Nothing is proposed when the dialog has no year, or when a period was already proposed under
    // this login and the ask does not want one at every showing.
    if (!dxSpinEdit1 || (year() != kUnsetYear && !anotherLogin && !m_ask.proposeEveryShowing))
        return;
    // A month's entry stands first in a list of periods too.
    const int month = qBound(1, int(s.cur_month), 12);
    setPeriod(s.cur_year, month, month);
}

int BookDialog::showModal() {
    // FormShow is called directly so the period is in place before the modal loop starts.
    FormShow();
    return dialogs::exec(this);
}

void BookDialog::showEvent(QShowEvent* event) {
    // Not when the window system shows it again (after minimising).
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
    // The dialog is centred after the base show handling, at every showing.
    dialogs::centre(this);
}

void BookDialog::BitBtn1Click() {
    const SysPublic& s = sys();
    // This check runs only when a refusal text is set. With the set opened in month 4, month 3 of
    // the opening year is refused, but month 3 of any later year is not.
    if (!m_ask.beforeOpening.isEmpty() &&
        (year() < s.open_year || (year() == s.open_year && startMonth() < s.open_month))) {
        show_info(m_ask.beforeOpening);
        return;
    }
    // Only StartMonth dialogs ask the ledger rule; an empty refusal text means the start period is
    // accepted.
    if (m_check == PeriodCheck::StartMonth) {
        const QString refusal = ledger::checkStartPeriod(year(), startMonth());
        if (!refusal.isEmpty()) {
            show_info(refusal);
            return;
        }
    }
    // A failed build has already shown its own message, and the dialog stays open with the
    // operator's choices.
    if (!build())
        return;
    // A dialog made afresh at each opening goes once its book is built.
    if (testAttribute(Qt::WA_DeleteOnClose))
        accept();
    else
        hide();
}

void BookDialog::BitBtn2Click() {
    close();
}

void BookDialog::beginProgress() {
    ProgressBar1->setValue(0);
    ProgressBar1->show();
}

void BookDialog::progress(int done, int total) {
    const int at = ledger::progressAfter(done, total);
    // The bar is set and repainted at once only when the percentage from ledger::progressAfter
    // changes, so a loop over many accounts does not repaint on every account.
    if (at != ProgressBar1->value()) {
        ProgressBar1->setValue(at);
        ProgressBar1->repaint();
    }
}

void BookDialog::endProgress() {
    ProgressBar1->hide();
}

// Only db::Error is caught; other exceptions pass to the caller, and the window is shown only
// after fill returns normally.
bool fillAndShow(QWidget* window, const std::function<void()>& fill) {
    try {
        fill();
    } catch (const db::Error& e) {
        show_db_error(e);
        return false;
    }
    showResult(window);
    return true;
}

// --- the chart and the voucher form -----------------------------------------

QString pickAccount(QWidget* /*window*/) {
    // Until the chart of accounts is part of the program codes are typed.
    auto* chart = qobject_cast<QDialog*>(formfactory::autoWindow(QStringLiteral("Tzw_kmzd")));
    if (!chart)
        return QString();
    SysPublic& s = sys();
    s.open_mode = 2; // pick any account, summary accounts too
    // Cleared first so that a pick left without choosing gives empty text, not the code of an
    // earlier pick.
    s.return_text.clear();
    dialogs::exec(chart);
    // The answer is read back from sys() after the modal chart has closed.
    return sys().return_text;
}

bool openVoucher(const VoucherKey& key) {
    auto* form = qobject_cast<QDialog*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
    if (!form)
        return false;
    SysPublic& s = sys();
    // The key is narrowed into the quint16 voucher fields of sys() before the form opens.
    s.voucher_year = quint16(key.year);
    s.voucher_month = quint16(key.month);
    s.voucher_no = quint16(key.number);
    // Cleared so that only a form reporting kVoucherModified in this run counts as a change.
    s.return_text.clear();
    s.open_mode = 2; // open a stored voucher
    dialogs::exec(form);
    return sys().return_text == kVoucherModified;
}

// --- the result window -------------------------------------------------------

BookWindow::BookWindow(const QString& caption, const QString& conditionDialog, db::Connection* connection,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      m_connection(connection ? connection : &dm1->ADOConnection1), m_conditionDialog(conditionDialog) {
    setWindowTitle(caption);
    // The window frees itself when closed, so each built window lives only until 返回 or closing.
    setAttribute(Qt::WA_DeleteOnClose);
    place();
    ADOQuery1 = new db::Query(m_connection, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // The read-only model over ADOQuery1 is what model() hands a book for its grids.
    m_model = new db::DatasetModel(ADOQuery1, this);
    m_model->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    m_top = new QHBoxLayout;
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    // The captions and their labels are kept together so setPeriodPanelVisible shows or hides all
    // four; entries 0 and 2 are the captions.
    m_periodPanel = {new QLabel(QStringLiteral("会计年度："), this), Label4,
                     new QLabel(QStringLiteral("期间："), this), Label5};
    m_top->addWidget(m_periodPanel[0]);
    m_top->addWidget(Label4);
    m_top->addSpacing(24);
    m_top->addWidget(m_periodPanel[2]);
    m_top->addWidget(Label5);
    m_top->addSpacing(24);
    layout->addLayout(m_top);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);

    QList<QPushButton*> row;
    m_buttons = controls::buttonRow(this,
                                    {QStringLiteral("查询条件"), QStringLiteral("显示凭证"),
                                     QStringLiteral("打印预览"), QStringLiteral("返回")},
                                    &row,
                                    {QStringLiteral("BitBtn1"), QStringLiteral("BitBtn2"),
                                     QStringLiteral("BitBtn3"), QStringLiteral("BitBtn5")});
    BitBtn1 = row[0];
    BitBtn2 = row[1];
    BitBtn3 = row[2];
    BitBtn5 = row[3];
    layout->addLayout(m_buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
}

BookWindow::~BookWindow() = default;

QPushButton* BookWindow::addButton(const QString& caption) {
    auto* b = new QPushButton(caption, this);
    // Added buttons go just before 返回, which therefore stays last: two added buttons end the row
    // 打印预览, first, second, 返回.
    m_buttons->insertWidget(m_buttons->indexOf(BitBtn5), b);
    return b;
}

controls::DBGrid* BookWindow::addGrid() {
    auto* grid = new controls::DBGrid(this);
    // The rows are the book's, never edited: an editable grid would also
    // append blank rows on Down at the last one.
    grid->setReadOnly(true);
    grid->setRowColor([this](int row) { return rowColor(row); });
    connect(grid, &controls::DBGrid::rowDoubleClicked, this, [this] { BitBtn2Click(); });
    m_body->addWidget(grid, 1);
    return grid;
}

void BookWindow::setPeriodLabels(int year, int firstMonth, int lastMonth) {
    Label4->setText(ledger::yearLabel(year));
    Label5->setText(ledger::periodLabel(firstMonth, lastMonth));
}

void BookWindow::setPeriodPanelVisible(bool visible) {
    for (QWidget* w : m_periodPanel)
        w->setVisible(visible);
}

int BookWindow::hh(int row) const {
    // Rows outside the ordinals given (every row when none were given) get -1, which shade turns
    // into the grid's own colour.
    return row >= 0 && row < int(m_hh.size()) ? m_hh[std::size_t(row)] : -1;
}

QColor BookWindow::shade(int hh) {
    if (hh < 0)
        return QColor();
    // Odd ordinals take the tooltip background and even ones white, so shading alternates by
    // ordinal, not by row: ordinals 0, 0, 1 give white, white, tooltip colour.
    return hh % 2 ? QToolTip::palette().color(QPalette::ToolTipBase) : QColor(Qt::white);
}

QColor BookWindow::rowColor(int row) const {
    return shade(hh(row));
}

void BookWindow::place() {
    place_result_window(this);
}

void BookWindow::showEvent(QShowEvent* event) {
    // place runs at every showing, so the window matches the main window's current size each time
    // it appears.
    place();
    QWidget::showEvent(event);
    // Down and Enter move through the rows at once, without a click.
    focusGrid();
}

void BookWindow::focusGrid() {
    // Only the first grid visible to the window takes the keyboard, so a layout hidden by
    // showLayout is skipped.
    for (controls::DBGrid* grid : findChildren<controls::DBGrid*>())
        if (grid->isVisibleTo(this)) {
            grid->setFocus();
            return;
        }
}

void BookWindow::closeEvent(QCloseEvent* event) {
    // The rows are closed before the window goes; the window deletes itself on close.
    ADOQuery1->close();
    QWidget::closeEvent(event);
}

void BookWindow::BitBtn1Click() {
    if (m_modalConditions) {
        showConditionsModally();
        return;
    }
    // When no window of that name exists, nothing happens.
    if (QWidget* dialog = findWindow(m_conditionDialog)) {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

void BookWindow::showConditionsModally() {
    // A BookDialog goes through showModal so it proposes its period; any other dialog of that name
    // is simply run modally, and a window that is not a dialog is ignored.
    if (auto* dialog = qobject_cast<BookDialog*>(findWindow(m_conditionDialog)))
        dialog->showModal();
    else if (auto* other = qobject_cast<QDialog*>(findWindow(m_conditionDialog)))
        dialogs::exec(other);
}

std::optional<VoucherKey> BookWindow::currentVoucher() const {
    const db::Query& q = *ADOQuery1;
    // There is no voucher unless the rows are open and not empty, have pzbh and kjyf columns, and
    // both values are non-null on the current row.
    if (!q.isOpen() || q.isEmpty() || q.fieldIndex(QStringLiteral("pzbh")) < 0 ||
        q.fieldIndex(QStringLiteral("kjyf")) < 0 || q.isNull(QStringLiteral("pzbh")) ||
        q.isNull(QStringLiteral("kjyf")))
        return std::nullopt;
    return VoucherKey{q.asInt(QStringLiteral("kjnf")), q.asInt(QStringLiteral("kjyf")),
                      q.asInt(QStringLiteral("pzbh"))};
}

std::optional<qint64> BookWindow::currentLine() const {
    // The base has no voucher lines, so 显示凭证 skips the line check unless a book overrides this.
    return std::nullopt;
}

void BookWindow::BitBtn2Click() {
    const auto key = currentVoucher();
    if (!key)
        return;
    if (const auto line = currentLine()) {
        // stands stays empty when the check raised a database error, which guarded has already
        // shown; the handler then stops.
        std::optional<bool> stands;
        guarded([&] {
            stands = ledger::voucher_line_stands(*m_connection, *line, key->year, key->month, key->number);
        });
        if (!stands)
            return;
        if (!*stands) {
            // The list was read before another desktop changed the voucher:
            // the operator is told, and the list stands on the line again
            // when it is still there.
            show_info(ledger::kListOutOfDate);
            guarded([&] {
                rebuild();
                ADOQuery1->locate(QStringLiteral("id"), QVariant(*line));
            });
            focusGrid();
            return;
        }
    }
    // A changed or deleted voucher must not stay offered by its old key.
    if (openVoucher(*key))
        guarded([this] { rebuild(); });
    // The keyboard goes back to the grid whether or not the voucher changed.
    focusGrid();
}

PrintParameters BookWindow::printParameters() const {
    // The values are read from the labels as they stand, so they are whatever the last
    // setPeriodLabels wrote.
    return {{QStringLiteral("会计年度"), Label4->text()}, {QStringLiteral("期间"), Label5->text()}};
}

QList<ListColumn> BookWindow::shownColumns() const {
    return {};
}

void BookWindow::printRows(db::Query* rows, const QString& formKey) {
    print_dataset(rows, formKey, printParameters(), shownColumns());
}

void BookWindow::printBooks(const ledger::BookRowSet& rows, const QString& formKey, int currentRow) {
    // The row set is printed through a BookRowsSource, with currentRow passed on (-1 by default).
    BookRowsSource source(rows, currentRow);
    print_rows(&source, formKey, printParameters(), shownColumns());
}

void BookWindow::BitBtn3Click() {
    // Nothing prints for a closed or empty query.
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    guarded([this] { printRows(ADOQuery1, printKey()); });
    focusGrid();
}

void BookWindow::guarded(const std::function<void()>& work) {
    // Only db::Error is caught here; any other exception leaves the handler.
    try {
        work();
    } catch (const db::Error& e) {
        show_db_error(e);
    }
}

void BookWindow::BitBtn5Click() {
    close();
}

} // namespace books
