/*
 * Shows and saves the opening balances of one account, broken down by department or project. The
 * constructor builds the label and a grid with a read-only name column, sorted ascending, and an
 * amount column. FormShow reads the account and year from the shared settings, opens a new
 * breakdown and binds its rows to the grid. done saves before closing; FormClose unbinds the rows
 * and deletes the breakdown. The amount column picks up setEditable only at the next FormShow.
 */
#include "ledger/base/breakdowndialog.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/base/keptrows.h"
#include "ledger/rules/accountcode.h"
#include "platform/controls/dbgrid.h"

#include <QLabel>
#include <QVBoxLayout>

OpeningBreakdownDialog::OpeningBreakdownDialog(db::Connection& connection,
                                               ledger::OpeningBreakdown::Kind kind, const QString& caption,
                                               const QString& column, QWidget* parent)
    : ModalWindow(parent), m_connection(connection), m_kind(kind), m_model(new KeptRowsModel(nullptr, this)) {
    setWindowTitle(caption);
    Label1 = new QLabel(this);
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setDeleteConfirmation(false);
    // Enter and Tab go from figure to figure, past the names.
    controls::Column name = controls::textColumn(QStringLiteral("mc"), column, 200).editable(false);
    name.sort = controls::SortState::Ascending;
    dxDBGrid1->addColumn(name);
    dxDBGrid1->addColumn(
        controls::amountColumn(QStringLiteral("qcye"), QStringLiteral("期初余额"), 120).editable());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(dxDBGrid1, 1);
    resize(380, 360);
}

void OpeningBreakdownDialog::FormShow() {
    const SysPublic& s = sys();
    const QString account = s.return_text;
    const int year = s.open_mode;
    // Showing again replaces the earlier breakdown with one for the account and year now in the
    // settings.
    delete m_breakdown;
    m_breakdown = new ledger::OpeningBreakdown(m_connection, m_kind, year, account, this);
    m_breakdown->open();
    m_model->setQuery(&m_breakdown->rows());
    dxDBGrid1->setModel(m_model);
    // Column 1 is the amount column added second in the constructor; it is changed as a copy and
    // set back.
    controls::Column amount = dxDBGrid1->column(1);
    amount.readOnly = !m_editable;
    dxDBGrid1->setColumn(1, amount);
    Label1->setText(ledger::account_full_name({m_connection, sys()}, account));
    // The keyboard starts on the first figure.
    dxDBGrid1->setCurrentCell(0, 1);
    dxDBGrid1->setFocus();
}

void OpeningBreakdownDialog::done(int result) {
    // No breakdown (not shown yet, or already closed) or a read-only dialog means closing writes
    // nothing.
    if (m_breakdown && m_editable) {
        try {
            // A refused year closes the dialog without writing anything.
            const QString refusal = m_breakdown->save();
            if (!refusal.isEmpty())
                show_info(refusal);
        } catch (const db::Error& e) {
            // Returning before the base close keeps the dialog open with the typed figures.
            show_save_error(e, this);
            return;
        }
    }
    ModalWindow::done(result);
}

void OpeningBreakdownDialog::FormClose() {
    // The model is unbound before the breakdown is deleted, so it never points at freed rows.
    m_model->setQuery(nullptr);
    delete m_breakdown;
    m_breakdown = nullptr;
}
