#pragma once
// The conditions of the journal "日记帐条件": the period, one cash or bank
// account (the list is read again at every showing), the layout, the
// contra expansion and the unposted vouchers; "确定" builds the journal
// into the result window Trjz.

#include "ledger/books/bookpattern.h"

class QCheckBox;
class QComboBox;

// What a run of the journal was asked for; the window keeps it to build the
// same book again.
struct RjzConditions {
    int year = 0;
    int firstMonth = 1;
    int lastMonth = 1;
    QString code;
    bool foreignLayout = false;  // "外币式"
    bool expandContra = false;   // "按对方科目展开", never in the foreign layout
    bool includeUnposted = true; // "包括未记帐凭证"
};

inline const QString kChooseAccount = QStringLiteral("请选择科目    ");

class Trjz1 : public books::BookDialog {
    Q_OBJECT
public:
    // The result window reads on `connection` (the open set when none is given).
    explicit Trjz1(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    RjzConditions conditionsAsked() const;
    // The account of the account box: the text before its first "-"; empty
    // when the text holds none.
    QString accountCode() const;

    // Whenever the layout or the account changes: "外币式" unchecks and
    // disables the contra expansion, any other layout enables it.
    void layoutRule();

    QComboBox* ComboBox4 = nullptr; // the account, typed or chosen
    QComboBox* ComboBox1 = nullptr; // layout
    QCheckBox* CheckBox2 = nullptr; // 按对方科目展开
    QCheckBox* CheckBox1 = nullptr; // 包括未记帐凭证

protected:
    bool build() override;
    void showEvent(QShowEvent* event) override;

private:
    void readAccounts();
    db::Connection& connection() const;
    db::Connection* m_connection;
};
