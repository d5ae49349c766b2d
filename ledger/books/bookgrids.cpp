/*
 * Lays out the two column sets of the three-column books and switches which grid shows the rows.
 * defineDetailGrids names both grids, defines the plain amount layout on the first and the banded
 * foreign layout on the second, and then hands the model to the amount grid. showLayout is also
 * the switch a book calls later to swap the two: it shows one grid on the model and hides and
 * detaches the other.
 */
#include "ledger/books/bookgrids.h"

#include "platform/controls/dbgrid.h"
#include "platform/money/displayformat.h"

namespace books {

using controls::Column;
using controls::ColumnKind;

void defineAmountGrid(controls::DBGrid* grid) {
    grid->addColumn(gridColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90, ColumnKind::Date));
    grid->addColumn(centred(gridColumn(QStringLiteral("pzbh"), QStringLiteral("凭证编号"), 70)));
    grid->addColumn(gridColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 220));
    grid->addColumn(gridColumn(QStringLiteral("dfkm"), QStringLiteral("对方科目"), 120));
    grid->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("借方金额")));
    grid->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("贷方金额")));
    grid->addColumn(centred(gridColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40)));
    grid->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额")));
}

void defineForeignGrid(controls::DBGrid* grid) {
    // The bands are made first so each column can name the band it sits in. The two untitled bands
    // hold the leading columns and the lone direction column, which stands between the credit and
    // balance bands.
    const int none = grid->addBand(QString());
    const int debit = grid->addBand(QStringLiteral("借方金额"));
    const int credit = grid->addBand(QStringLiteral("贷方金额"));
    const int side = grid->addBand(QString());
    const int balance = grid->addBand(QStringLiteral("余额"));
    grid->addColumn(gridColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90, ColumnKind::Date, none));
    grid->addColumn(
        centred(gridColumn(QStringLiteral("pzbh"), QStringLiteral("编号"), 50, ColumnKind::Mask, none)));
    grid->addColumn(gridColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 180, ColumnKind::Mask, none));
    grid->addColumn(
        gridColumn(QStringLiteral("dfkm"), QStringLiteral("对方科目"), 100, ColumnKind::Mask, none));
    // The rate is a masked column given its own format of up to six decimals and right alignment,
    // instead of moneyColumn's amount format.
    Column rate = gridColumn(QStringLiteral("hl"), QStringLiteral("汇率"), 70, ColumnKind::Mask, none);
    rate.displayFormat = QStringLiteral("#.######");
    rate.alignment = Qt::AlignRight | Qt::AlignVCenter;
    grid->addColumn(rate);
    grid->addColumn(moneyColumn(QStringLiteral("wbjf"), QStringLiteral("外币"), debit, 90));
    grid->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("本位币"), debit, 90));
    grid->addColumn(moneyColumn(QStringLiteral("wbdf"), QStringLiteral("外币"), credit, 90));
    grid->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("本位币"), credit, 90));
    grid->addColumn(
        centred(gridColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40, ColumnKind::Mask, side)));
    grid->addColumn(moneyColumn(QStringLiteral("wbye"), QStringLiteral("外币"), balance, 90));
    grid->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额"), balance, 90));
    grid->setBandsVisible(true);
}

void defineDetailGrids(controls::DBGrid* amount, controls::DBGrid* foreign, QAbstractItemModel* model) {
    amount->setObjectName(QStringLiteral("dxDBGrid1"));
    defineAmountGrid(amount);
    foreign->setObjectName(QStringLiteral("dxDBGrid2"));
    defineForeignGrid(foreign);
    showLayout(amount, foreign, model);
}

void showLayout(controls::DBGrid* shown, controls::DBGrid* hidden, QAbstractItemModel* model) {
    hidden->hide();
    // Taking the model off the hidden grid leaves only one grid following the rows at a time.
    hidden->setModel(nullptr);
    // The shown grid is given the model only when it is on another model or none, so showing the
    // grid that is already current leaves it as it is.
    if (shown->model() != model)
        shown->setModel(model);
    shown->show();
}

} // namespace books
