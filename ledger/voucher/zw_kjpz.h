#pragma once
// The voucher form: one voucher at a time, its header, its lines in a grid
// with the digit-cell amount editor laid over the focused amount cell, the
// panel of the current line and the tool bar. New, open and review modes;
// the automatic vouchers of the profit-and-loss transfer, payroll and
// depreciation are filled in through appendLine() and saved here as well.
// The rules (checks, numbering, save, delete, review) are ledger::Voucher's.

#include "sidelists.h"
#include "voucher.h"
#include "voucherlinemodel.h"

#include <QDialog>
#include <QHash>
#include <QSet>

#include <utility>

class QAbstractButton;
class QAction;
class QLabel;
class QSpinBox;
class QToolButton;

namespace controls {
class DBGrid;
class DateEdit;
} // namespace controls

namespace ledger {
class AmountEdit;
}

class Tzw_kjpz : public QDialog {
    Q_OBJECT
public:
    enum Mode { voucher_mode_new = 1, voucher_mode_open = 2, voucher_mode_review = 3 };

    // On the open set's connection (dm1->ADOConnection1 when none is given).
    explicit Tzw_kjpz(db::Connection* connection = nullptr, QWidget* parent = nullptr);
    ~Tzw_kjpz() override;

    // --- showing and loading ---------------------------------------------
    void FormShow();
    void FormClose();
    void ini_input_pz();
    void ini_modified_pz(quint16 year, quint16 month, quint16 number);
    bool searth_one_pz(int year, int month, int kind, quint16 current, quint16* foundYear,
                       quint16* foundMonth, quint16* foundNumber);
    bool is_pz_modified() const;
    bool delete_false_row();
    void show_fzhs();
    bool is_xjkmpz() const;
    void sumfoor();
    bool save_pz();

    // --- the interface for automatic vouchers ----------------------------
    // Removes every line (nothing is written).
    void clearLines();
    // Appends a line: the defaults of a new line, then the maker's values.
    // Returns its index.
    int appendLine(const ledger::VoucherLine& line);
    // A line appended before, changed by its maker (merging by account).
    ledger::VoucherLine& lineAt(int index);
    void lineUpdated(int index);
    // To the first line, with the footers refreshed.
    void linesDone();

    // --- tool bar ----------------------------------------------------------
    void priorClick();
    void nextClick();
    void addLineClick();
    void deleteLineClick();
    void swapClick();
    void balanceClick();
    void splitClick();
    void deleteClick();
    void newClick();
    void saveClick();
    void printClick();
    void exitClick();
    void reviewClick();

    // --- line editing ------------------------------------------------------
    void DBGrid1Column4ButtonClick(int row); // the account button
    void summaryButtonClick(int row);

    // --- parts of the window (tests drive the form through them) ----------
    controls::DBGrid* grid() const { return m_grid; }
    ledger::AmountEdit* amountEdit() const { return m_amount; }
    QSpinBox* numberEdit() const { return m_number; }
    controls::DateEdit* dateEdit() const { return m_date; }
    QSpinBox* attachmentsEdit() const { return m_attachments; }
    QAbstractButton* button(const QString& text) const;
    QLabel* preparerLabel() const { return m_preparer; }
    QLabel* reviewerLabel() const { return m_reviewer; }
    QLabel* posterLabel() const { return m_poster; }
    QToolButton* panelItem(const QString& caption) const;
    ledger::Voucher& voucher() { return m_voucher; }
    ledger::VoucherLineModel* lineModel() const { return m_model; }
    int formMode() const { return m_formMode; }
    // Field column of the grid.
    int gridColumn(ledger::VoucherLineModel::Field field) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    // A blank line at `at`, under the rule on others' vouchers.
    void insertLine(int at);
    void buildGrid();
    QToolButton* addTool(const QString& text, const QString& hint, void (Tzw_kjpz::*handler)());
    // What is being typed in a cell or the amount editor goes into the line.
    void commitTyping();
    // Header widgets <-> the voucher.
    void showHeader();
    void takeHeader();
    void showPeople(const QString& preparer, const QString& reviewer, const QString& poster);
    // After the rules changed the voucher's lines.
    void linesReplaced();
    void showOutcome(const ledger::VoucherOutcome& outcome);
    void focusGrid(int row = -1, int column = -1);
    void readSideLists();
    // The account of a line: the pickers a detail account asks for, in the
    // order currency, department, project.
    void putAccount(int row, const QString& code);
    // True when some picker was shown.
    bool completeLine(int row);
    // The pickers of the account typed into a line, or the chart when it is
    // no detail account.
    void completeTypedAccount();
    void openForeign(int row);
    void openDepartment(int row);
    void openProject(int row);
    // Modal picker of another window through the form factory; true when
    // something was picked (return_text not empty).
    bool pick(const QString& className, quint16 mode);
    // After a picker: the keyboard back in the grid, on the cell the line
    // goes on with (`field` of `row`).
    void keyboardToGrid();
    void goOnFrom(int row, ledger::VoucherLineModel::Field field);
    // What 前一张, 后一张, 新增, 保存 and 退出 share: drops the blank lines
    // and, when lines remain and the voucher is modified, saves it (after
    // asking `question` when `ask` is given; No drops the changes). False
    // when a failed or refused save must end the operator's action.
    bool saveIfModified(bool ask, const QString& question);
    void browse(ledger::Voucher::SearchKind kind);
    std::optional<ledger::VoucherOutcome> othersRefusal() const;
    // Some line has an account (printing and splitting need one).
    bool hasAccountLine() const;

    // Grid events.
    void onKey(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    void onValidate(int row, int column, const QString& text, bool* accept);
    void onEdited(int row, int column, const QString& text);
    void onButton(int row, int column);
    void onCellMoved();
    void placeAmountEditor();
    void hideAmountEditor();
    void leaveAmountEditor(int key, Qt::KeyboardModifiers modifiers, bool commit);
    void bindAmountEditor();
    bool onAmountColumn() const;

    db::Connection& m_connection;
    ledger::Voucher m_voucher;
    ledger::VoucherLineModel* m_model;
    controls::DBGrid* m_grid = nullptr;
    ledger::AmountEdit* m_amount = nullptr;
    QSpinBox* m_number = nullptr;
    controls::DateEdit* m_date = nullptr;
    QSpinBox* m_attachments = nullptr;
    QLabel* m_preparer = nullptr;
    QLabel* m_reviewer = nullptr;
    QLabel* m_poster = nullptr;
    QHash<QString, QToolButton*> m_buttons;
    QAction* m_reviewAction = nullptr;
    QHash<QString, QToolButton*> m_panel;
    QList<ledger::CodeName> m_departments, m_projects;
    QSet<QString> m_cashFlow;
    int m_formMode = voucher_mode_new;
    int m_lastCell = -1;
    int m_accountCheckRow = -1;
    // The cell the amount editor is typing into.
    int m_amountRow = -1;
    bool m_amountDebit = true;
    bool m_headerGuard = false;
    // A typed account whose pickers are still to come: its row and code.
    std::pair<int, QString> m_typedAccount{-1, QString()};
};

// The voucher form as a new voucher, shown without waiting, holding the
// prepared `lines` (an open form is restarted as new first); nothing when the
// form cannot be made.
Tzw_kjpz* open_prepared_voucher(const std::vector<ledger::VoucherLine>& lines);
