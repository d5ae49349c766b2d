#pragma once
// The voucher form's tool bar: its buttons, in their order with their hints,
// each running the form's handler of the same name after whatever is being
// typed went into the line (the buttons take no focus, so a cell may still be
// in typing); 复核 shown only in review mode. Printing and the cash-flow split,
// which both work on the voucher as saved, are done here.

#include "platform/db/connection.h"

#include <QHash>
#include <QToolBar>

class QAbstractButton;
class QAction;
class QToolButton;
class Tzw_kjpz;

namespace ledger {

class VoucherToolBar : public QToolBar {
    Q_OBJECT
public:
    VoucherToolBar(db::Connection& connection, Tzw_kjpz& form);

    QAbstractButton* button(const QString& text) const;
    void setReviewVisible(bool visible);

    // 打印: the voucher to the print service, once it is saved.
    void printVoucher();
    // 拆分: the saved voucher's cash-flow lines split over their items.
    void splitVoucher();

private:
    // A tool button's handler, run once what is typed went into the line.
    void toolClicked();
    QToolButton* addTool(const QString& text, const QString& hint, void (Tzw_kjpz::*handler)());
    // Some line has an account (printing and splitting need one).
    bool hasAccountLine() const;

    db::Connection& m_connection;
    Tzw_kjpz& m_form;
    QHash<QString, QToolButton*> m_buttons;
    QHash<const QToolButton*, void (Tzw_kjpz::*)()> m_handlers;
    QAction* m_reviewAction = nullptr;
};

} // namespace ledger
