#pragma once
// The edit dialog of a code tree (the chart of accounts, the departments,
// the cash-flow items): it adds a sibling or a child of the tree's focused
// row, or changes it, on the tree's cached set. The code is shown as the
// parent's part (read-only, with a "---" separator, hidden when there is
// none) and the row's own segment, which is typed; then the name and the
// dictionary's own fields. Buttons: "确认", "取消", and previous, next and
// save-and-add-a-sibling, which ask "是否保存已做的修改？" before leaving a
// changed row. Whatever was not written is dropped when the dialog closes.
//
// A dictionary derives it and says where its rows are, how a code splits,
// which refusals it shows and how the row is written.

#include "ledger/base/chart.h"
#include "ledger/base/modalwindow.h"

#include <QString>
#include <QVariant>

class CodeTree;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace db {
class Query;
}

class CodeTreeEditor : public ModalWindow {
    Q_OBJECT
public:
    struct Texts {
        QString tailLength; // a typed segment of the wrong length
        QString emptyName;  // no name typed
        QString taken;      // the code is another row's
    };

    // `codeColumn` and `nameColumn` of the tree's rows; the two captions
    // stand before the code and the name box.
    CodeTreeEditor(const QString& codeColumn, const QString& nameColumn, const QString& codeCaption,
                   const QString& nameCaption, int nameLength, const Texts& texts, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    // Prepares the dialog for its mode: the parent and the code split, a new
    // row added to the cache in the add modes, the row put into edit when
    // changing, the boxes filled.
    void ini_edit();
    // True when saved or there was nothing to save, false when refused or
    // failed (after its message).
    bool save();

    void BitBtn1Click();    // "确认"
    void BitBtn2Click();    // "取消"
    void PriorClick();      // previous row
    void NextClick();       // next row
    void SaveAndAddClick(); // save and add another sibling

    // The dialog's state while it is open.
    int mode() const { return m_mode; } // ledger::EditMode
    QVariant parentId() const { return m_parentId; }
    QString head() const { return m_head; }
    QString tail() const { return m_tail; } // as loaded (change) or proposed (add)
    int tailLength() const { return m_tailLength; }
    int level() const { return m_level; }

    QLineEdit* Edit1 = nullptr;  // the parent's code, read-only
    QLabel* Label_sep = nullptr; // "---"
    QLineEdit* Edit2 = nullptr;  // the own segment
    QLineEdit* Edit3 = nullptr;  // the name
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtnPrior = nullptr;
    QPushButton* BitBtnNext = nullptr;
    QPushButton* BitBtnSaveAdd = nullptr;

protected:
    // The tree whose cached set is edited; null when there is none to edit.
    virtual CodeTree* codeTree() const = 0;
    // Called at show before anything else; false leaves the dialog idle.
    virtual bool prepare() { return codeTree() != nullptr; }
    // How a code splits for the mode (the chart also proposes a segment).
    virtual ledger::CodeSplit split(int mode, const QString& code) = 0;
    // Adds the new row under parentId() to the cached set(s).
    virtual void insertRow();
    // Whether a stored row's code may be changed.
    virtual bool codeChangeable(const QString& code) = 0;
    // True when another row than `oldCode` (empty when adding) has the code.
    virtual bool codeTaken(const QString& code, const QString& oldCode) = 0;
    // Writes the row with its fields stored (storeFields has run) under
    // `code`; returns a refusal made in the locked transaction (shown as a
    // warning) or an empty text; throws db::Error when writing failed.
    virtual QString write(const QString& oldCode, const QString& code) = 0;
    // Drops whatever is pending.
    virtual void discard();

    // The dictionary's own fields, from and into the current row; the code
    // and the name are handled here.
    virtual void loadFields() {}
    virtual bool fieldsChanged() const { return false; }
    virtual void storeFields() {}
    // Where the dictionary's own fields go, between the name and the buttons.
    QVBoxLayout* fieldsLayout() const { return m_fields; }

    db::Query* rows() const;
    void setMode(int mode) { m_mode = mode; }

private:
    void applySplit(const QString& code);
    bool changed() const;
    bool rowIsNew() const;
    void focusAsAtShow();
    void move(bool forward);

    QString m_codeColumn;
    QString m_nameColumn;
    Texts m_texts;
    QVBoxLayout* m_fields = nullptr;
    int m_mode = ledger::edit_mode_add_sibling;
    QVariant m_parentId;
    QString m_head;
    QString m_tail;
    int m_tailLength = 0;
    int m_level = 1;
};
