/*
 * The three-column detail ledger window. build lists the accounts in the chosen range in ComboBox1
 * and has the engine build every account's rows into m_rows in one pass. It then picks the grid
 * layout and shows one account. showAccount only filters m_rows for one code and sets its voucher
 * ordinals and title, so changing the combo shows another account without reading again. rebuild
 * repeats build with the stored conditions and keeps the account shown. "全部打印" prints the whole
 * set from the current row.
 */
#include "ledger/books/mxz.h"

#include "core/syspublic.h"
#include "ledger/books/bookcolumns.h"
#include "ledger/books/bookgrids.h"
#include "ledger/books/bookshading.h"
#include "ledger/engine/bookconditions.h"
#include "ledger/rules/accountcode.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

Tmxz::Tmxz(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("三栏明细帐"), QStringLiteral("mxz1"), connection, parent) {
    topPanel()->addWidget(new QLabel(QStringLiteral("科目："), this));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    topPanel()->addWidget(Label6, 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(15);
    ComboBox1->setMinimumContentsLength(24);
    topPanel()->addWidget(ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });

    dxDBGrid1 = addGrid();
    dxDBGrid2 = addGrid();
    books::defineDetailGrids(dxDBGrid1, dxDBGrid2, model());

    BitBtn4 = addButton(QStringLiteral("全部打印"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
}

controls::DBGrid* Tmxz::visibleGrid() const {
    // The foreign-currency layout uses dxDBGrid2; otherwise dxDBGrid1.
    return m_conditions.foreignLayout ? dxDBGrid2 : dxDBGrid1;
}

void Tmxz::build(const MxzConditions& conditions, const ledger::Progress& progress, bool keepShown) {
    // Remembered before the list is refilled, so a rebuild returns to the same account when it is
    // still in range.
    const QString before = keepShown ? m_shown : QString();
    m_conditions = conditions;

    const std::vector<ledger::Account> accounts =
        ledger::accountsInRange(connection(), conditions.startCode, conditions.endCode);
    QStringList codes;
    {
        // Quiet while refilling, so no showAccount runs before m_rows is built.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        for (const ledger::Account& a : accounts) {
            ComboBox1->addItem(a.code + QStringLiteral("-") + a.name, a.code);
            codes << a.code;
        }
    }

    m_rows.clear();
    ledger::DetailOptions options = ledger::detailOptions(conditions.year, conditions.firstMonth,
                                                          conditions.lastMonth, conditions.includeUnposted);
    // Accounts without lines are shown unless hideWithoutLines asks otherwise.
    options.showAlways = !conditions.hideWithoutLines;
    ledger::LedgerEngine engine(connection(), sys().code_len);
    engine.build_detail_ledger(m_rows, codes, options, progress);

    controls::DBGrid* shown = visibleGrid();
    books::showLayout(shown, shown == dxDBGrid1 ? dxDBGrid2 : dxDBGrid1, model());

    setPeriodLabels(conditions.year, conditions.firstMonth, conditions.lastMonth);

    // If "1002" was shown and is fourth in the new list, at is 3. If it is gone, at is 0, and an
    // empty list gives -1 with nothing shown.
    int at = before.isEmpty() ? -1 : codes.indexOf(before);
    if (at < 0)
        at = codes.isEmpty() ? -1 : 0;
    {
        // Quiet again, because showAccount is called directly below and would otherwise run twice.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(at);
    }
    showAccount(at < 0 ? QString() : codes.at(at));
}

void Tmxz::ComboBox1Change() {
    const QString code = ComboBox1->currentData().toString();
    // An empty list leaves the index at -1 with no data, and nothing is shown.
    if (!code.isEmpty())
        guarded([&] { showAccount(code); });
}

void Tmxz::showAccount(const QString& code) {
    m_shown = code;
    // Cleared before the rows are reopened, so old ordinals never apply to the new account.
    setRowOrdinals({});
    if (code.isEmpty()) {
        // An empty row set leaves the grid with no rows.
        ADOQuery1->open(ledger::shownBookRows(ledger::BookRowSet()));
        Label6->clear();
        return;
    }
    ADOQuery1->open(ledger::shownBookRows(m_rows, 0, code));
    const ledger::RowIndices mine = m_rows.rowsOf(code);
    setRowOrdinals(ledger::voucherOrdinals(m_rows, mine));
    if (!mine.empty())
        Label6->setText(m_rows.at(mine.front()).kmmc_long);
    else
        Label6->setText(ledger::account_full_name(ledger::CodeContext{connection(), sys()}, code));
}

void Tmxz::rebuild() {
    // Runs with an empty progress and keeps the account shown.
    build(m_conditions, {}, true);
}

QString Tmxz::printKey() const {
    return QStringLiteral("mxz");
}

void Tmxz::BitBtn4Click() {
    if (m_rows.isEmpty())
        return;
    // The row of the whole set that the shown account's current row is.
    const ledger::RowIndices shown = m_rows.rowsOf(m_shown);
    // at indexes the shown account's rows, and shown[at] maps it into the whole set. If that
    // account's rows are set rows 10, 11 and 12 and row 2 is current, printing starts at 12; out
    // of range gives -1.
    const int at = ADOQuery1->isOpen() ? ADOQuery1->currentIndex() : -1;
    guarded(
        [&] { printBooks(m_rows, QStringLiteral("mxz1"), at >= 0 && at < shown.size() ? shown[at] : -1); });
}
