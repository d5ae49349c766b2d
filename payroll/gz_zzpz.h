#pragma once
// "制作工资费用分摊凭证": the allocation rows (department, formula, debit and
// credit account, the amount of the last making) in a cached grid, and
// 制作凭证, which sums every row over the current month's salaries and fills
// a new voucher in the voucher form with a credit and a debit line per row,
// merged by account when the operator wants. Non-modal, on top, exists once.

#include <QWidget>

class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class Query;
} // namespace db

class Tgz_zzpz : public QWidget {
    Q_OBJECT
public:
    explicit Tgz_zzpz(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_zzpz(QWidget* parent = nullptr);

    void FormShow();
    void Button1Click();                // 制作凭证
    void Button2Click();                // 删除
    void BitBtn1Click();                // 保存
    void BitBtn2Click();                // 取消
    void dxDBGrid1Column2ButtonClick(); // the formula editor
    void dxDBGrid1Column3ButtonClick(); // the debit account from the chart
    void dxDBGrid1Column4ButtonClick(); // the credit account from the chart

    db::Query* ADOQuery1 = nullptr;  // the rows, cached until saved
    db::Query* ADOQuerybm = nullptr; // every department
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Ends the typing in a cell and the row's edit.
    void postEdit();
    // Saves the rows in the grid's order; false (the error shown) on a failure.
    bool renumber();
    // The chart of accounts picking a detail account into `field`.
    void pickAccount(const QString& field);

    db::Connection& m_connection;
    bool m_shown = false;
};
