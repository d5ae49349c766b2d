#pragma once
// A flat list over a cached set, kept through an edit dialog that names each
// entry by a unique key: the currencies, and the projects after them. The
// list window adds, changes and deletes; the dialog checks the key (empty,
// taken by another row) and writes the list.

#include "ledger/base/modalwindow.h"
#include "ledger/base/uniquekey.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QString>

class QFormLayout;
class QLineEdit;
class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class DatasetModel;
}

class KeyedEditDialog : public ModalWindow {
    Q_OBJECT
public:
    // Works on the current row of `list`, the key in column `key.column`.
    KeyedEditDialog(db::Connection& connection, db::Query& list, const ledger::UniqueKey& key,
                    const QString& keyCaption, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    void OkClick();     // "确定"
    void CancelClick(); // "取消"

    int mode() const { return m_mode; }         // 1 add, 2 change (2 or 3 handed over)
    QString oldKey() const { return m_oldKey; } // change mode: the key as it was

    QLineEdit* keyEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    // The dialog's other fields, from and into the current row. storeFields
    // may refuse (it then shows its own message) by returning false.
    virtual void loadFields() {}
    virtual bool storeFields() { return true; }
    // Checked after an empty key and before a taken one; false (after its
    // own message) keeps the dialog open.
    virtual bool checkFields() { return true; }
    // Writes the pending rows of the list; returns a refusal found inside
    // the save's locked transaction (nothing written) or an empty text;
    // throws db::Error.
    virtual QString write(const QString& oldKey, const QString& newKey);
    // Adds a labelled field below the key.
    void addField(const QString& caption, QWidget* editor);

    db::Connection& m_connection;
    db::Query& m_list;

private:
    ledger::UniqueKey m_key;
    QFormLayout* m_form = nullptr;
    int m_mode = 1;
    QString m_oldKey;
};

class KeyedListWindow : public ModalWindow {
    Q_OBJECT
public:
    // `table` is read whole (sorted by the key) into a cached set.
    KeyedListWindow(db::Connection& connection, const QString& table, const QString& keyColumn,
                    QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    void AddClick();    // "增加"
    void ChangeClick(); // "修改"
    void DeleteClick(); // "删除"

    db::Query* list() const { return m_list; }
    controls::DBGrid* grid() const { return m_grid; }

    QPushButton* backButton = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* changeButton = nullptr;
    QPushButton* deleteButton = nullptr;

protected:
    virtual KeyedEditDialog* makeEditor() = 0;
    // Why the current entry may not be deleted, or an empty text.
    virtual QString deleteRefusal() { return QString(); }
    // The question before a delete; true goes on.
    virtual bool confirmDelete() = 0;
    // Writes the pending delete of the entry `key`; returns a refusal found
    // inside the delete's locked transaction (nothing written) or an empty
    // text; throws db::Error.
    virtual QString writeDelete(const QString& key);
    // The box that tells why a delete is refused.
    virtual void tellRefusal(const QString& text);

    db::Connection& m_connection;

private:
    void edit(int mode);

    QString m_keyColumn;
    db::Query* m_list;
    db::DatasetModel* m_model;
    controls::DBGrid* m_grid;
};
