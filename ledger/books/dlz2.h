#pragma once
// "多栏帐定义": the editor of one multi-column definition, a summary account
// with the sub-accounts that become its columns and the side each is
// analysed on. Modal, made per use: open_mode 1 adds, 2 changes the
// definition named in return_text; a save hands back "pz_modified".

#include "ledger/base/modalwindow.h"
#include "ledger/books/multicolumn.h"

class QLineEdit;
class QPushButton;

namespace controls {
class ButtonEdit;
class DBGrid;
} // namespace controls
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

class Tdlz2 : public ModalWindow {
    Q_OBJECT
public:
    explicit Tdlz2(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void FormShow() override;

    void dxButtonEdit1ButtonClick(); // the account: a summary account from the chart
    void Button1Click();             // "自动编排"
    void Button2Click();             // "删除"
    void BitBtn1Click();             // "确定"
    void BitBtn2Click();             // "取消"

    int mode() const { return m_mode; }
    QString oldName() const { return m_loaded.name; }
    // The columns as the grid holds them.
    std::vector<ledger::DefinitionColumn> columns() const;

    controls::ButtonEdit* dxButtonEdit1 = nullptr; // 多栏帐科目
    QLineEdit* dxEdit1 = nullptr;                  // 多栏帐名称
    controls::DBGrid* dxDBGrid1 = nullptr;
    db::Query* ADOQuery1 = nullptr; // the definition's rows, cached
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    db::Connection& connection() const;

    db::Connection* m_connection;
    db::DatasetModel* m_model = nullptr;
    int m_mode = 1;
    ledger::Definition m_loaded; // as read: what the save replaces
};
