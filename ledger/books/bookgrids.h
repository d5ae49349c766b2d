#pragma once
// The two layouts of the three-column books (the detail ledger
// and the journal): the amount layout "金额式" and the banded
// foreign-currency layout "外币式".

#include "ledger/books/bookcolumns.h"

class QAbstractItemModel;

namespace controls {
class DBGrid;
}

namespace books {

// 日期, 凭证编号, 摘要, 对方科目, 借方金额, 贷方金额, 方向, 余额.
void defineAmountGrid(controls::DBGrid* grid);
// The same with bands: the foreign amount beside each amount, and the rate.
void defineForeignGrid(controls::DBGrid* grid);
// Both layouts of a three-column book, named "dxDBGrid1" and "dxDBGrid2";
// the amount layout shows the rows.
void defineDetailGrids(controls::DBGrid* amount, controls::DBGrid* foreign, QAbstractItemModel* model);
// Shows one layout on the rows and hides and detaches the other.
void showLayout(controls::DBGrid* shown, controls::DBGrid* hidden, QAbstractItemModel* model);

} // namespace books
