#pragma once
// "密码修改": the logged-in operator changes their own password.

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

class Tmmxg : public QDialog {
    Q_OBJECT
public:
    explicit Tmmxg(QWidget* parent = nullptr);

    QLineEdit* oldEdit() const { return m_old; }
    QLineEdit* newEdit() const { return m_new; }
    QLineEdit* confirmEdit() const { return m_confirm; }

    void okClick(); // 确定

private:
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    std::optional<QString> m_stored; // as read when the dialog opened
};
