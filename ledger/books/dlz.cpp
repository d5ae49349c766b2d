/*
 * Builds and shows the multi-column ledger. build stores the conditions, has the ledger engine
 * produce the rows of the definition's account for the chosen months, and opens them on the
 * window's query. It then lays out the columns from the definition and widens any that would cut a
 * figure. The column fields d1..dN follow the definition's order, while their display order groups
 * them by side. So makeColumns runs after the rows are open, and fitColumns runs after
 * makeColumns. rebuild repeats the whole run with the stored conditions, and shownColumns hands
 * the grid's layout to the print template.
 */
#include "ledger/books/dlz.h"

#include "core/syspublic.h"
#include "ledger/books/bookcolumns.h"
#include "ledger/engine/ledgerengine.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/money/displayformat.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>

#include <algorithm>

namespace {

// Caption of a side's total column: the side's text followed by 方, with 合计 appended only when the
// definition gives that side columns of its own.
QString sideTotal(ledger::Direction side, bool hasColumns) {
    const QString text = ledger::directionText(side) + QStringLiteral("方");
    return hasColumns ? text + QStringLiteral("合计") : text;
}

// Field of a side's total in the book rows: jfje for debit, dfje for anything else.
QString sideField(ledger::Direction side) {
    return side == ledger::Direction::Debit ? QStringLiteral("jfje") : QStringLiteral("dfje");
}

ledger::Direction otherSide(ledger::Direction side) {
    return side == ledger::Direction::Debit ? ledger::Direction::Credit : ledger::Direction::Debit;
}

} // namespace

Tdlz::Tdlz(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("多栏帐"), QStringLiteral("dlz1"), connection, parent) {
    setModalConditions(true);
    topPanel()->addWidget(new QLabel(QStringLiteral("科目："), this));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    topPanel()->addWidget(Label6, 1);
    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
}

void Tdlz::makeColumns() {
    using books::centred;
    using books::gridColumn;
    using books::moneyColumn;
    const std::vector<ledger::DefinitionColumn>& columns = m_conditions.definition.columns;
    const ledger::Direction own = m_conditions.direction;
    const QString ownText = ledger::directionText(own);
    // The model is detached while the columns are cleared and added, and attached again once they
    // are all in place.
    dxDBGrid1->setModel(nullptr);
    dxDBGrid1->clearColumns();
    dxDBGrid1->addColumn(
        gridColumn(QStringLiteral("rq"), QStringLiteral("日期"), 65, controls::ColumnKind::Date));
    dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("pzbh"), QStringLiteral("凭证号"), 42)));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 120));
    // The account's own side first, then the other; each side's columns
    // before that side's total.
    for (const bool ownSide : {true, false}) {
        bool any = false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // A column belongs to the own side only when its fx equals the own side's text; any
            // other value, blank included, places it on the other side.
            if ((columns[i].fx == ownText) != ownSide)
                continue;
            // The field keeps the column's position in the definition. For columns A 借, B 贷, C 借
            // on a debit account, the grid order is d1, d3, the debit total, d2, the credit total.
            dxDBGrid1->addColumn(moneyColumn(QStringLiteral("d%1").arg(i + 1), columns[i].columnmc, -1, 60));
            any = true;
        }
        const ledger::Direction side = ownSide ? own : otherSide(own);
        dxDBGrid1->addColumn(moneyColumn(sideField(side), sideTotal(side, any), -1, 60));
    }
    dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 30)));
    dxDBGrid1->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额"), -1, 60));
    dxDBGrid1->setModel(model());
}

void Tdlz::build(const DlzConditions& conditions) {
    m_conditions = conditions;
    const ledger::Definition& d = conditions.definition;
    m_rows.clear();
    ledger::PeriodOptions options;
    options.year = conditions.year;
    options.firstMonth = conditions.firstMonth;
    options.lastMonth = conditions.lastMonth;
    // Unposted vouchers are let in by lowering the least posting state a line needs from 1 to 0.
    options.minPosted = conditions.includeUnposted ? 0 : 1;
    ledger::LedgerEngine engine(connection(), sys().code_len);
    engine.build_multicolumn_ledger(m_rows, ledger::analysis_columns(d), d.itembm, options);

    // The definition's column count tells shownBookRows how many d fields each row carries.
    ADOQuery1->open(ledger::shownBookRows(m_rows, int(d.columns.size())));
    makeColumns();
    fitColumns();
    setPeriodLabels(conditions.year, conditions.firstMonth, conditions.lastMonth);
    // With no rows the account name stays blank.
    Label6->setText(m_rows.isEmpty() ? QString() : m_rows.at(0).kmmc_long);
}

void Tdlz::fitColumns() {
    // The columns take their designed widths; an amount or a date that would
    // not fit in one widens it, so no figure of the book is shown cut.
    const QFontMetrics metrics(dxDBGrid1->view()->font());
    for (int c = 0; c < dxDBGrid1->columnCount(); ++c) {
        controls::Column column = dxDBGrid1->column(c);
        QString widest;
        // For an amount column the widest text is the largest absolute value, given a minus sign
        // if any value is negative, even a smaller one. For example, 1234.50 and -3.00 give
        // -1234.50 in the column's display format.
        if (column.kind == controls::ColumnKind::Currency) {
            Money most;
            bool negative = false;
            for (const ledger::BookRow& row : m_rows.rows()) {
                const QVariant v = ledger::cellValue(row, column.field);
                if (v.isNull())
                    continue;
                const Money m = v.value<Money>();
                most = std::max(most, m.abs());
                negative = negative || m.isNegative();
            }
            widest = formatMoney(column.displayFormat, negative ? -most : most);
        } else if (column.kind == controls::ColumnKind::Date) {
            widest = QStringLiteral("0000-00-00");
        } else {
            continue;
        }
        // Two average characters of padding are added. A column is only ever widened, never
        // narrowed below its designed width.
        const int needed = metrics.horizontalAdvance(widest) + 2 * metrics.averageCharWidth();
        if (needed > column.width) {
            column.width = needed;
            dxDBGrid1->setColumn(c, column);
        }
    }
}

QList<ListColumn> Tdlz::shownColumns() const {
    QList<ListColumn> out;
    for (int c = 0; c < dxDBGrid1->columnCount(); ++c) {
        const controls::Column& g = dxDBGrid1->column(c);
        ListColumn l;
        l.caption = g.caption;
        l.field = g.field;
        l.width = g.width;
        // Dates print as month and day only; other columns keep the grid's display format.
        l.format = g.kind == controls::ColumnKind::Date ? QStringLiteral("MM-dd") : g.displayFormat;
        // Right alignment wins over centring when both bits are set; anything else prints left.
        l.align = g.alignment & Qt::AlignRight     ? report::HAlign::Right
                  : g.alignment & Qt::AlignHCenter ? report::HAlign::Center
                                                   : report::HAlign::Left;
        out << l;
    }
    return out;
}

void Tdlz::rebuild() {
    // Rereads the rows and remakes the columns, so a definition whose column count has changed is
    // laid out anew.
    build(m_conditions);
}

QString Tdlz::printKey() const {
    return QStringLiteral("dlz");
}
