#pragma once
// The card list "固定资产卡片": the cards in service and those disposed in
// the current period or later, by number; cards are added, changed and
// deleted through the editor Tgdzc_kp1, and the list prints under "gdzc_kp".

#include "ledger/base/modalwindow.h"

class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

class Tgdzc_kp : public ModalWindow {
    Q_OBJECT
public:
    explicit Tgdzc_kp(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    void Button4Click(); // "增加"
    void Button1Click(); // "修改"
    void Button2Click(); // "删除"
    void Button3Click(); // "打印预览"

    db::Query* ADOQuery1 = nullptr; // the cards listed
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* BitBtn1 = nullptr;

private:
    void edit(int mode);
    // Reads the list again, on the card of `number` when it is listed.
    void reload(const QString& number);

    db::Connection& m_connection;
    db::DatasetModel* m_model = nullptr;
};
