#pragma once
// "报表管理": the list of reports with the ledger-to-report run (帐转表),
// 删除 (the row goes, the workbook stays), 新建 (a workbook holding only
// "报表公式"), 编辑 (the workbook in the desktop's spreadsheet program,
// without waiting), 公式说明 and 修改名称. Non-modal, on top, made once.

#include <QWidget>

#include <functional>

class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

namespace reports_ui {
// Opens a workbook in the desktop's program for .xlsx files, or else in a
// spreadsheet program started directly; false when neither could be done.
// Tests put their own in its place.
using Opener = std::function<bool(const QString& path)>;
void setOpener(Opener opener);
// What is missing on this computer when `path` could not be opened: the
// desktop's opener (xdg-open), a program for .xlsx files, or both.
QString cannotOpenReason(const QString& path);
} // namespace reports_ui

class Tbaobiao1 : public QWidget {
    Q_OBJECT
public:
    // On the open set and the program's INI file when none is given.
    explicit Tbaobiao1(db::Connection* connection = nullptr, const QString& folder = QString(),
                       QWidget* parent = nullptr);

    void Button1Click(); // 帐转表
    void Button2Click(); // 删除
    void Button3Click(); // 新建
    void Button4Click(); // 编辑
    void Button5Click(); // 公式说明
    void Button6Click(); // 修改名称

    db::Query* list() const { return m_list; }
    controls::DBGrid* grid() const { return m_grid; }
    QString folder() const { return m_folder; }
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString currentPath() const;
    int editName(int mode);

    db::Connection& m_connection;
    QString m_folder;
    db::Query* m_list;
    db::DatasetModel* m_model;
    controls::DBGrid* m_grid;
};
