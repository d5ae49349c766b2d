#pragma once
// The item dialog "项目编辑": the name, the kind and the in-use flag of the
// list's current item, and its formula, changed only through the formula
// editor. A reserved item, or one that a formula names, keeps its name,
// kind and flag: only its formula can change.

#include "ledger/base/modalwindow.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace db {
class Connection;
class Query;
} // namespace db

class Tgz_xmdy1 : public ModalWindow {
    Q_OBJECT
public:
    Tgz_xmdy1(db::Connection& connection, db::Query& list, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    // Enables or disables the name, the kind and the in-use flag.
    void setNameEditable(bool editable);
    // The defaults of a new item.
    void append_init();
    // The checks and the save; true when saved.
    bool savedata();

    void BitBtn1Click(); // 确定
    void BitBtn2Click(); // 取消
    void Button1Click(); // 保存并增加
    void Button2Click(); // 编辑公式

    int mode() const { return m_mode; }

    QLineEdit* xmmc = nullptr;
    QComboBox* zjbz = nullptr;
    QCheckBox* sybz = nullptr;
    QLineEdit* exp = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    void load();
    void store();
    bool pending() const;

    db::Connection& m_connection;
    db::Query& m_list;
    int m_mode = 1;
    QString m_former;
    bool m_modified = false;
    bool m_loading = false;
};
