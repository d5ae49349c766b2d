#pragma once
// The server connection dialog: which server to use and how to log in to it.
// Proves the answers by connecting to `master`, sets `base_conn_str` and keeps
// the answers in the INI file beside the program.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class Tlogin : public QDialog {
    Q_OBJECT
public:
    explicit Tlogin(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;         // server
    QRadioButton* RadioButton1 = nullptr; // Windows authentication
    QRadioButton* RadioButton2 = nullptr; // login name and password
    QLineEdit* Edit2 = nullptr;         // login name
    QLineEdit* Edit3 = nullptr;         // password
    QPushButton* BitBtn1 = nullptr;     // 下一步
    QPushButton* BitBtn2 = nullptr;     // 取消

    void BitBtn1Click();

private:
    void FormShow();
    void RadioButtonClick();

    QString m_iniPath;
};
