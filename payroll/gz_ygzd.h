#pragma once
// The employee list "员工字典": every employee of the set (in service first,
// then by number, or in the order of the grid's header sort), added and
// changed through Tgz_ygzd1, deleted unless paid, printed, and the
// education statistics printed. Non-modal, on top, exists once.

#include <QWidget>

class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

class Tgz_ygzd : public QWidget {
    Q_OBJECT
public:
    explicit Tgz_ygzd(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Tgz_ygzd(QWidget* parent = nullptr);

    void FormShow();
    void Button4Click(); // 增加
    void Button1Click(); // 修改
    void Button2Click(); // 删除
    void Button3Click(); // 打印预览
    void Button5Click(); // 人员结构统计
    // A click on a column header; Shift adds the column to the sort.
    void dxDBGrid1ColumnClick(int column, bool shift);

    db::Query* ADOQuery1 = nullptr;    // the employees
    db::Query* ADOQuerybmbm = nullptr; // the detail departments
    db::Query* ADOQuerytj = nullptr;   // the statistics, as printed
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // The template keys.
    static const QString kRegisterKey;   // "gz_ygzd"
    static const QString kStatisticsKey; // "gz_ygzdtj"
    static void registerTemplates();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void edit(int mode);

    db::Connection& m_connection;
    db::DatasetModel* m_departments;
    // The header sort: columns with their direction (true: descending).
    QList<std::pair<int, bool>> m_sort;
    bool m_shown = false;
};
