#include "bookgrids.h"

#include "dbgrid.h"
#include "displayformat.h"

namespace books {

using controls::Column;
using controls::ColumnKind;

Column bookColumn(const QString& field, const QString& caption, int width, ColumnKind kind, int band) {
    Column c;
    c.kind = kind;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.readOnly = true;
    c.band = band;
    c.captionAlignment = Qt::AlignCenter;
    if (kind == ColumnKind::Currency) {
        c.displayFormat = QString::fromLatin1(kMoneyDisplayFormat);
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    return c;
}

Column centred(Column c) {
    c.alignment = Qt::AlignCenter;
    return c;
}

Column moneyColumn(const QString& field, const QString& caption, int width, int band) {
    return bookColumn(field, caption, width, ColumnKind::Currency, band);
}

void defineAmountGrid(controls::DBGrid* grid) {
    grid->addColumn(bookColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90, ColumnKind::Date));
    grid->addColumn(centred(bookColumn(QStringLiteral("pzbh"), QStringLiteral("凭证编号"), 70)));
    grid->addColumn(bookColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 220));
    grid->addColumn(bookColumn(QStringLiteral("dfkm"), QStringLiteral("对方科目"), 120));
    grid->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("借方金额")));
    grid->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("贷方金额")));
    grid->addColumn(centred(bookColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40)));
    grid->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额")));
}

void defineForeignGrid(controls::DBGrid* grid) {
    const int none = grid->addBand(QString());
    const int debit = grid->addBand(QStringLiteral("借方金额"));
    const int credit = grid->addBand(QStringLiteral("贷方金额"));
    const int side = grid->addBand(QString());
    const int balance = grid->addBand(QStringLiteral("余额"));
    grid->addColumn(bookColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90, ColumnKind::Date, none));
    grid->addColumn(
        centred(bookColumn(QStringLiteral("pzbh"), QStringLiteral("编号"), 50, ColumnKind::Mask, none)));
    grid->addColumn(bookColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 180, ColumnKind::Mask, none));
    grid->addColumn(
        bookColumn(QStringLiteral("dfkm"), QStringLiteral("对方科目"), 100, ColumnKind::Mask, none));
    Column rate = bookColumn(QStringLiteral("hl"), QStringLiteral("汇率"), 70, ColumnKind::Mask, none);
    rate.displayFormat = QStringLiteral("#.######");
    rate.alignment = Qt::AlignRight | Qt::AlignVCenter;
    grid->addColumn(rate);
    grid->addColumn(moneyColumn(QStringLiteral("wbjf"), QStringLiteral("外币"), 90, debit));
    grid->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("本位币"), 90, debit));
    grid->addColumn(moneyColumn(QStringLiteral("wbdf"), QStringLiteral("外币"), 90, credit));
    grid->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("本位币"), 90, credit));
    grid->addColumn(
        centred(bookColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40, ColumnKind::Mask, side)));
    grid->addColumn(moneyColumn(QStringLiteral("wbye"), QStringLiteral("外币"), 90, balance));
    grid->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额"), 90, balance));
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
    hidden->setModel(nullptr);
    if (shown->model() != model)
        shown->setModel(model);
    shown->show();
}

} // namespace books
