#pragma once
// The salary grid "工资录入" of one month: a row per employee with the
// amounts of the items in use (typed where an item has no formula, each
// finished row written at once), filtered by department, columns hidden
// through Tgz_gzlr2, rows deleted, and the month recalculated. Non-modal,
// on top, exists once, closed by 返回.

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class Error;
class DatasetModel;
class Query;
} // namespace db

class Tgz_gzlr : public QWidget {
    Q_OBJECT
public:
    explicit Tgz_gzlr(db::Connection& connection, QWidget* parent = nullptr);
    explicit Tgz_gzlr(QWidget* parent = nullptr);

    void FormShow();
    // The month chosen in the picker: read, and offered a copy of the month
    // before when it is empty.
    void openMonth(int year, int month);
    void build_item_columns();

    void ComboBox1Change();
    void Button1Click(); // 删除
    void Button2Click(); // 项目过滤
    void Button4Click(); // 重新计算
    void BitBtn1Click(); // 返回
    void dxDBGrid1DblClick();

    int year() const { return m_year; }
    int month() const { return m_month; }

    db::Query* ADOQuery1 = nullptr;  // the month's rows
    db::Query* ADOQueryxm = nullptr; // the items in use; hh is the shown flag
    db::Query* ADOQueryyg = nullptr; // employee names
    db::Query* ADOQuerybm = nullptr; // department names
    QLabel* Panel2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Ends a pending edit: the typing in a cell, then the row; false (after
    // the error box) when the row could not be written and stays. Before the
    // rows are left (`leaving`: the window closed, other rows read), a row
    // another desktop changed since it was read is dropped instead when the
    // operator agrees.
    bool postEdit(bool leaving = false);
    void tellWriteFailed(const db::Error& e);
    void reopen(const QString& departmentCode);

    db::Connection& m_connection;
    db::DatasetModel* m_model;
    int m_year = 0;
    int m_month = 0;
    bool m_shown = false;
};
