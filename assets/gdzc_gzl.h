#pragma once
// The workload entry "工作量录入": the current period's row of every
// units-of-production card that needs one, prepared when the window is
// shown; only the month's workload is typed. Non-modal, on top, made once.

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

class Tgdzc_gzl : public QDialog {
    Q_OBJECT
public:
    explicit Tgdzc_gzl(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void FormShow();
    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"
    void dxDBGrid1DblClick();

    db::Query* ADOQuery1 = nullptr; // the period's rows
    db::Query* cards = nullptr;     // the names and expected workloads shown beside them
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Connection& m_connection;
    db::DatasetModel* m_model = nullptr;
};
