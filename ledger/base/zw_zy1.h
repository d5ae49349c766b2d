#pragma once
// The summary dialog "摘要修改": one text of the summary window's cached
// table. Made once at start; the summary window hands it its table.

#include "ledger/base/modalwindow.h"

class QLineEdit;
class QPushButton;
namespace db {
class Connection;
class Query;
} // namespace db

class Tzw_zy1 : public ModalWindow {
    Q_OBJECT
public:
    explicit Tzw_zy1(QWidget* parent = nullptr);

    // The summary window's cached table, on the set's connection.
    void setTable(db::Connection* connection, db::Query* table);

    void FormShow() override;
    void FormClose() override;

    // true when written, false when refused or failed.
    bool save_zy();
    void BitBtn1Click(); // "确认"
    void BitBtn2Click(); // "取消"
    void BitBtn3Click(); // "增加"

    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

private:
    db::Connection* m_connection = nullptr;
    db::Query* m_table = nullptr;
};
