#pragma once
// The column filter "选择要显示的项目" of the salary grid: a tick per
// addition and deduction in use (the totals always show). 确定 rebuilds the
// grid's columns; the ticks stay while the grid is open.

#include "ledger/base/modalwindow.h"

class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Query;
}

class Tgz_gzlr2 : public ModalWindow {
    Q_OBJECT
public:
    // `items` is the grid window's item list.
    explicit Tgz_gzlr2(db::Query* items, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // 确定
    QPushButton* BitBtn2 = nullptr; // 取消

private:
    db::Query* m_items;
};
