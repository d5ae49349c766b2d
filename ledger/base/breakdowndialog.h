#pragma once
// What the department and project opening dialogs share: the account's full
// name above a grid of the departments (projects) with their opening
// balances, taken from return_text (the account) and open_mode (the year);
// closing writes what was typed, and a failed write keeps the dialog open
// with it.

#include "ledger/base/modalwindow.h"
#include "ledger/base/openings.h"

class QLabel;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class DatasetModel;
} // namespace db

class OpeningBreakdownDialog : public ModalWindow {
    Q_OBJECT
public:
    OpeningBreakdownDialog(db::Connection& connection, ledger::OpeningBreakdown::Kind kind,
                           const QString& caption, const QString& column, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;
    // An earlier year's figures are shown, not typed.
    void setEditable(bool editable) { m_editable = editable; }

    ledger::OpeningBreakdown* breakdown() const { return m_breakdown; }

    QLabel* Label1 = nullptr; // the account's full name
    controls::DBGrid* dxDBGrid1 = nullptr;

    // Closing in any way writes first.
    void done(int result) override;

private:
    db::Connection& m_connection;
    ledger::OpeningBreakdown::Kind m_kind;
    ledger::OpeningBreakdown* m_breakdown = nullptr;
    db::DatasetModel* m_model;
    bool m_editable = true;
};
