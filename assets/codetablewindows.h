#pragma once
// The windows of the three asset code tables, one pattern for all three: a
// list in code order (增加, 修改, 删除, 返回) and a modal editor of the name
// and, for change methods and usage states, the kind (确定, 取消). A new row
// gets its code when it is appended. The member table of codetables.h gives
// every difference; the six window classes only pick their member.

#include "assets/codetables.h"
#include "ledger/base/keyedlist.h"

class QComboBox;

class AssetCodeEditor : public KeyedEditDialog {
    Q_OBJECT
public:
    AssetCodeEditor(db::Connection& connection, db::Query& list, const assets::CodeTable& table,
                    QWidget* parent = nullptr);

    QComboBox* kindBox = nullptr; // "方式：", for the tables with a kind

protected:
    void loadFields() override;
    bool checkFields() override;
    bool storeFields() override;
    QString write(const QString& oldKey, const QString& newKey) override;

private:
    const assets::CodeTable& m_table;
};

class AssetCodeList : public KeyedListWindow {
    Q_OBJECT
public:
    AssetCodeList(db::Connection& connection, const assets::CodeTable& table, QWidget* parent = nullptr);

    const assets::CodeTable& table() const { return m_table; }

protected:
    KeyedEditDialog* makeEditor() override;
    QString deleteRefusal() override;
    bool confirmDelete() override;
    QString writeDelete(const QString& key) override;
    void tellRefusal(const QString& text) override;

private:
    const assets::CodeTable& m_table;
};

// The members, on the open set unless a connection is given.
class Tgdzc_zclb : public AssetCodeList {
    Q_OBJECT
public:
    explicit Tgdzc_zclb(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_zjfs : public AssetCodeList {
    Q_OBJECT
public:
    explicit Tgdzc_zjfs(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_syzk : public AssetCodeList {
    Q_OBJECT
public:
    explicit Tgdzc_syzk(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
