/*
 * The condition dialog of the account summary. conditionsAsked gathers the date range, number
 * range and review and posting choices into one conditions value. build finds or makes the single
 * "kmhz" result window and takes captions from the fields as they display. It then runs that
 * window through fillAndShow.
 */
#include "ledger/books/kmhz1.h"

#include "core/syspublic.h"
#include "ledger/books/conditionedits.h"
#include "ledger/books/kmhz.h"
#include "platform/controls/editors.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

Tkmhz1::Tkmhz1(db::Connection* connection, QWidget* parent)
    : books::BookDialog(QStringLiteral("科目汇总条件"), PeriodCheck::DateRange, parent),
      m_connection(connection) {
    dates = new books::DateRangeEdit(this);
    conditions()->addRow(QStringLiteral("日  期："), dates);

    dxCurrencyEdit3 = books::numberEdit(QStringLiteral("dxCurrencyEdit3"), this);
    dxCurrencyEdit4 = books::numberEdit(QStringLiteral("dxCurrencyEdit4"), this);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(dxCurrencyEdit3);
    numbers->addWidget(new QLabel(QStringLiteral("至"), this));
    numbers->addWidget(dxCurrencyEdit4);
    conditions()->addRow(QStringLiteral("凭证号："), numbers);

    RadioGroup1 = new books::FlagGroup(QStringLiteral("RadioGroup1"), this);
    conditions()->addRow(QStringLiteral("复  核："), RadioGroup1);
    RadioGroup2 = new books::FlagGroup(QStringLiteral("RadioGroup2"), this);
    conditions()->addRow(QStringLiteral("登  帐："), RadioGroup2);
}

ledger::AccountSummaryConditions Tkmhz1::conditionsAsked() const {
    ledger::AccountSummaryConditions c;
    c.dates = dates->range();
    c.numberFrom = books::numberOf(dxCurrencyEdit3);
    c.numberTo = books::numberOf(dxCurrencyEdit4);
    c.reviewed = RadioGroup1->choice();
    c.posted = RadioGroup2->choice();
    return c;
}

bool Tkmhz1::build() {
    // A window already open under "kmhz" is reused, and its rows are replaced. m_connection
    // matters only when the window is made here.
    auto* window = find_or_make_form<Tkmhz>(QStringLiteral("kmhz"), [&] { return new Tkmhz(m_connection); });
    // The captions the print takes: the dates and numbers as the fields show them.
    SummaryCaptions captions;
    // Built from the displayed text, not from range(), so the print shows the dates as typed, e.g.
    // "日期：" + from + " 至 " + to.
    captions.dates = QStringLiteral("日期：") + dates->dxDateEdit1->edit()->text() + QStringLiteral(" 至 ") +
                     dates->dxDateEdit2->edit()->text();
    // The number captions are the edits' text as shown, while the conditions take numberOf of the
    // same edits.
    captions.numberFrom = dxCurrencyEdit3->text();
    captions.numberTo = dxCurrencyEdit4->text();
    // conditionsAsked is evaluated inside the callback, when fillAndShow runs it.
    return books::fillAndShow(window, [&] { window->run(conditionsAsked(), captions); });
}
