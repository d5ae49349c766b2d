#pragma once
// The standard summaries "凭证摘要": a tree of categories and the summaries
// in them, kept here (mode 1, main menu) and picked from (mode 2, the voucher
// form's summary cell, which reads return_text). Made once at start.

#include "ledger/base/modalwindow.h"

class CodeTree;
class QPushButton;
class Tzw_zy1;
namespace db {
class Connection;
class Query;
} // namespace db

class Tzw_zy : public ModalWindow {
    Q_OBJECT
public:
    explicit Tzw_zy(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Tzw_zy(QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    void BitBtn1Click(); // "返回"
    void BitBtn2Click(); // "增加同级"
    void BitBtn3Click(); // "增加下级"
    void BitBtn4Click(); // "修改"
    void BitBtn5Click(); // "删除"

    db::Query* ADOTable1 = nullptr;
    CodeTree* dxDBTreeList1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr; // "展开"
    QPushButton* BitBtn7 = nullptr; // "收敛"

    int mode() const { return m_mode; }
    // The edit dialog: the long-lived one when the program made it.
    Tzw_zy1* editor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showEditor();
    void activated();

    db::Connection& m_connection;
    Tzw_zy1* m_ownEditor = nullptr;
    int m_mode = 1;
};
