#pragma once
// How a voucher line is completed: the summary and the chart of accounts
// opened from their cells, the account typed into a line (checked once the
// grid has taken the cell, then the pickers its account asks for, in the
// order currency, department, project), the panel below the lines that shows
// the current line's rate, foreign amount, department and project and opens
// their pickers, and the department and project lists the pickers offer,
// read once per showing.

#include "ledger/voucher/sidelists.h"
#include "ledger/voucher/voucherlinemodel.h"

#include <QHash>
#include <QObject>

#include <utility>

class QHBoxLayout;
class QToolButton;
class QWidget;

namespace ledger {

class VoucherGrid;

class VoucherPickers : public QObject {
    Q_OBJECT
public:
    // The panel is made on `window`, which owns the pickers it makes.
    VoucherPickers(db::Connection& connection, VoucherLineModel* model, VoucherGrid& grid, QWidget* window);

    QHBoxLayout* panelRow() const { return m_panelRow; }
    QToolButton* panelItem(const QString& caption) const { return m_panel.value(caption); }

    // The names and lists, read when the form is shown; dropped on close
    // with an account typed and not yet completed.
    void readSideLists();
    void dropSideLists();
    // The current line into the panel.
    void showCurrentLine();
    // An account typed and not completed yet is completed now.
    void completePending();

    // The chart of accounts for the line's account, then its pickers.
    void accountButtonClick(int row);
    // The summaries for the line's summary.
    void summaryButtonClick(int row);

private:
    // Modal picker of another window through the form factory; true when
    // something was picked (return_text not empty).
    bool pick(const QString& className, quint16 mode);
    // The account of a line: the pickers a detail account asks for.
    void putAccount(int row, const QString& code);
    // True when some picker was shown.
    bool completeLine(int row);
    // The pickers of the account typed into a line, or the chart when it is
    // no detail account.
    void completeTypedAccount();
    void openForeign(int row);
    void openDepartment(int row);
    void openProject(int row);

    // Grid events.
    void onValidate(int row, int column, const QString& text, bool* accept);
    void onEdited(int row, int column, const QString& text);
    void onButton(int row, int column);

    db::Connection& m_connection;
    VoucherLineModel* m_model;
    VoucherGrid& m_grid;
    QWidget* m_window;
    QHBoxLayout* m_panelRow;
    QHash<QString, QToolButton*> m_panel;
    QList<CodeName> m_departments, m_projects;
    int m_accountCheckRow = -1;
    // A typed account whose pickers are still to come: its row and code.
    std::pair<int, QString> m_typedAccount{-1, QString()};
};

} // namespace ledger
