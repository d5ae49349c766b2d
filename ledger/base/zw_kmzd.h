#pragma once
// The chart window "科目字典维护": the accounts of one class at a time as a
// code tree. Mode 1 keeps the chart (main menu); modes 2 and 3 pick an
// account for the books and the voucher lines, handing back return_text
// (code) and return_text2 (name); mode 3 takes only a detail account on a
// double-click. Made once at start; the account dialog Tzw_kmzd1 works on
// its cached sets.

#include "ledger/base/modalwindow.h"

class CodeTree;
class QPushButton;
class QTabBar;
class Tzw_kmzd1;
namespace db {
class Connection;
class Query;
} // namespace db

class Tzw_kmzd : public ModalWindow {
    Q_OBJECT
public:
    enum { chart_mode_maintain = 1, chart_mode_pick_any = 2, chart_mode_pick_detail = 3 };

    explicit Tzw_kmzd(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Tzw_kmzd(QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"
    void BitBtn3Click(); // "增加同级"
    void BitBtn4Click(); // "增加下级"
    void BitBtn5Click(); // "修 改"
    void BitBtn6Click(); // "删 除"
    void BitBtn7Click(); // "列表查询"

    db::Connection& connection() { return m_connection; }
    int mode() const { return m_mode; }
    // The class shown: tab index + 1.
    int currentClass() const;
    void setCurrentClass(int zl);

    db::Query* ADOQuery1 = nullptr; // accounts of the class shown
    db::Query* ADOQuery2 = nullptr; // balance rows of the current year
    db::Query* ADOTable1 = nullptr; // currencies
    CodeTree* dxDBTreeList1 = nullptr;
    QTabBar* TabSet1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn7 = nullptr;

    // The account dialog: the long-lived one when the program made it.
    Tzw_kmzd1* editor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openClass();
    void activated();
    void returnRow();
    void showEditor(int mode);

    db::Connection& m_connection;
    Tzw_kmzd1* m_ownEditor = nullptr;
    int m_mode = chart_mode_maintain;
};
