#pragma once
// A code dictionary of fixed-length levels shown as a tree (the departments,
// and the cash-flow items after them): the window with "返回", "增加同级",
// "增加下级", "修 改" and "删 除" over the whole table, read into a cached
// set, and the edit dialog made for each add or change. A dictionary derives
// both, giving its columns, captions and any field of its own.

#include "ledger/base/codedictionary.h"
#include "ledger/base/codetreeeditor.h"
#include "ledger/base/modalwindow.h"

class CodeTree;
class CodeDictionaryWindow;
class QPushButton;
namespace db {
class Connection;
class Query;
} // namespace db

class CodeDictionaryEditor : public CodeTreeEditor {
    Q_OBJECT
public:
    CodeDictionaryEditor(CodeDictionaryWindow* window, const QString& codeCaption, const QString& nameCaption,
                         int nameLength);

protected:
    CodeTree* codeTree() const override;
    ledger::CodeSplit split(int mode, const QString& code) override;
    bool codeChangeable(const QString& code) override;
    bool codeTaken(const QString& code, const QString& oldCode) override;
    QString write(const QString& oldCode, const QString& code) override;

    CodeDictionaryWindow* window() const { return m_window; }

private:
    CodeDictionaryWindow* m_window;
};

class CodeDictionaryWindow : public ModalWindow {
    Q_OBJECT
public:
    CodeDictionaryWindow(db::Connection& connection, const ledger::CodeDictionary& dictionary,
                         QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    void BitBtn1Click(); // "返回"
    void BitBtn2Click(); // "增加同级"
    void BitBtn3Click(); // "增加下级"
    void BitBtn4Click(); // "修 改"
    void BitBtn5Click(); // "删 除"

    db::Connection& connection() const { return m_connection; }
    const ledger::CodeDictionary& dictionary() const { return m_dictionary; }

    db::Query* ADOQuery1 = nullptr; // the whole table, changes held until written
    CodeTree* dxDBTreeList1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;

protected:
    // The edit dialog, made for one add or change and freed after it.
    virtual CodeDictionaryEditor* makeEditor() = 0;

private:
    void showEditor(int mode);
    QString focusedCode() const;

    db::Connection& m_connection;
    const ledger::CodeDictionary& m_dictionary;
};
