#pragma once
// The opening figures of a year "帐务期初数据": one row per balance row of
// the year with the account's name, direction, the three stored figures,
// the computed 期初余额 and the auxiliary accounting. Each edited row is
// written as soon as it is posted. "部门期初", "项目期初" and "外币期初" open
// the breakdowns of the current detail account as its flags allow; "平衡"
// checks that the figures add up. Non-modal, on top, exists once; freed
// when closed.

#include "ledger/base/openings.h"

#include <QWidget>

class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

class Tkmqc : public QWidget {
    Q_OBJECT
public:
    explicit Tkmqc(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Tkmqc(QWidget* parent = nullptr);

    // The one window, when it is open.
    static Tkmqc* find();

    // Writes what is pending, then shows the figures of `year` with the
    // columns that year may type in; false (after the error box) when the
    // pending row could not be written, and nothing is reloaded. A row
    // another desktop changed since it was read is dropped instead when the
    // operator agrees.
    bool openYear(int year);
    int year() const { return m_openings->year(); }
    ledger::OpeningRights rights() const { return m_rights; }

    // Posts a pending edit and writes it; false after the error box.
    bool postRow();

    void BitBtnBmqcClick(); // "部门期初"
    void BitBtnXmqcClick(); // "项目期初"
    void BitBtnWbqcClick(); // "外币期初"
    void BitBtnPhClick();   // "平衡"
    void BitBtnBackClick(); // "返回"

    db::Query* ADOQuery1 = nullptr; // the year's rows
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* BitBtnBmqc = nullptr;
    QPushButton* BitBtnXmqc = nullptr;
    QPushButton* BitBtnWbqc = nullptr;
    QPushButton* BitBtnPh = nullptr;
    QPushButton* BitBtnBack = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Posts a pending edit and writes it; throws what the write threw.
    void writeRow();
    // Before the rows are left (the window closed, a year read): writes
    // what is pending; false when it stays pending.
    bool leaveRow();
    void rowChanged();
    void setRights(const ledger::OpeningRights& rights);
    // After a refused write: the pending figures dropped, the columns locked.
    void refuseTyping(const QString& refusal);
    void backToGrid();
    // The current row's account when it is a detail account, for a dialog
    // opened on it; empty otherwise.
    QString detailAccount();

    db::Connection& m_connection;
    ledger::OpeningRows* m_openings;
    db::DatasetModel* m_model;
    ledger::OpeningRights m_rights;
};
