#pragma once
// The un-posting dialog ("恢复登帐"): returns the current month to the state
// before posting. Modal, freed on close.

#include <QDialog>

class QPushButton;

namespace db {
class Connection;
}

class Tfjz : public QDialog {
    Q_OBJECT
public:
    // On the open set's connection (dm1->ADOConnection1 when none is given).
    explicit Tfjz(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    QPushButton* BitBtn1 = nullptr; // 确定
    QPushButton* BitBtn2 = nullptr; // 取消

    void BitBtn1Click();

private:
    db::Connection& m_connection;
};
