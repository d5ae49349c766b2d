#pragma once
// The voucher form: one voucher at a time in new, open and review modes. It
// composes its pieces, each doing one job: the header and footer
// (VoucherHeaderFields), the lines in the grid with the digit-cell amount editor
// (VoucherGrid), the completion of a line by its pickers and the panel of the
// current line (VoucherPickers), the tool bar (VoucherToolBar); the door for
// the automatic vouchers of the profit-and-loss transfer, payroll and
// depreciation is preparedvoucher.* (open_prepared_voucher and appendLine()).
// The form itself loads, saves, browses, deletes and reviews the voucher; the
// rules (checks, numbering, save, delete, review) are ledger::Voucher's.

#include "ledger/rules/voucher.h"
#include "ledger/voucher/preparedvoucher.h"
#include "ledger/voucher/sidelists.h"
#include "ledger/voucher/voucherlinemodel.h"

#include <QDialog>
#include <QSet>

class QAbstractButton;
class QLabel;
class QSpinBox;
class QToolButton;

namespace controls {
class DBGrid;
class DateEdit;
} // namespace controls

namespace ledger {
class AmountEdit;
class VoucherGrid;
class VoucherHeaderFields;
class VoucherPickers;
class VoucherToolBar;
} // namespace ledger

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
    // What is being typed in a cell or the amount editor goes into the line
    // (and a typed account gets its pickers).
    void commitTyping();

    // --- the interface for automatic vouchers (preparedvoucher.cpp) -------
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
    controls::DBGrid* grid() const;
    ledger::AmountEdit* amountEdit() const;
    QSpinBox* numberEdit() const;
    controls::DateEdit* dateEdit() const;
    QSpinBox* attachmentsEdit() const;
    QAbstractButton* button(const QString& text) const;
    QLabel* preparerLabel() const;
    QLabel* reviewerLabel() const;
    QLabel* posterLabel() const;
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
    // After the rules changed the voucher's lines.
    void linesReplaced();
    void showOutcome(const ledger::VoucherOutcome& outcome);
    // What 前一张, 后一张, 新增, 保存 and 退出 share: drops the blank lines
    // and, when lines remain and the voucher is modified, saves it (after
    // asking `question` when `ask` is given; No drops the changes). False
    // when a failed or refused save must end the operator's action.
    bool saveIfModified(bool ask, const QString& question);
    void browse(ledger::Voucher::SearchKind kind);

    db::Connection& m_connection;
    ledger::Voucher m_voucher;
    ledger::VoucherLineModel* m_model;
    ledger::VoucherToolBar* m_tools = nullptr;
    ledger::VoucherHeaderFields* m_header = nullptr;
    ledger::VoucherGrid* m_lines = nullptr;
    ledger::VoucherPickers* m_pickers = nullptr;
    QSet<QString> m_cashFlow;
    int m_formMode = voucher_mode_new;
};
