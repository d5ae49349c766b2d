#pragma once
// The item list "工资项目定义": every salary item in item order with its
// kind, in-use flag, formula and field; items are added and changed through
// Tgz_xmdy1, deleted unless reserved or named in a formula, and moved up and
// down. Non-modal, centred, on top, exists once; a new set gets the three
// reserved items when it is first opened.

#include <QWidget>

class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class Query;
} // namespace db

class Tgz_xmdy : public QWidget {
    Q_OBJECT
public:
    explicit Tgz_xmdy(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Tgz_xmdy(QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // 增加
    void Button2Click(); // 修改
    void Button3Click(); // 删除
    void BitBtn1Click(); // ↑
    void BitBtn2Click(); // ↓

    db::Query* ADOQuery1 = nullptr;
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void moveItem(bool up);

    db::Connection& m_connection;
    bool m_shown = false;
};
