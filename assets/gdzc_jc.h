#pragma once
// The disposal list "固定资产减少": every disposal by date, with the card's
// name and the decrease method; disposals are added and changed through
// Tgdzc_jc1 and deleted here, the list prints under "gdzc_jc", and a
// double-click shows the card. Non-modal, on top, made once.

#include <QDialog>

class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

class Tgdzc_jc : public QDialog {
    Q_OBJECT
public:
    explicit Tgdzc_jc(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void FormShow();
    void Button4Click(); // "增加"
    void Button1Click(); // "修改"
    void Button2Click(); // "删除"
    void Button3Click(); // "打印预览"
    void dxDBGrid1DblClick();

    db::Query* ADOQuery1 = nullptr; // the disposals
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void edit(int mode);
    void reload(const QString& number);

    db::Connection& m_connection;
    db::Query* m_cards = nullptr;
    db::Query* m_methods = nullptr;
    db::DatasetModel* m_model = nullptr;
};
