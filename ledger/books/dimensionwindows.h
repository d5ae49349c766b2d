#pragma once
// The department and project books: the ledgers 部门总帐, 部门科目总帐,
// 项目总帐 and 项目科目总帐 (each month of every pair of a member and a
// flagged account) and the detail books 部门明细, 部门科目明细, 项目明细
// and 项目科目明细 (the lines of every pair with the running balance). One
// condition dialog and one result window serve all eight, configured by the
// book: its dimension, whether one member's accounts or one account's
// members are shown, and whether it lists months or lines. Every pair is
// built at once; the selector only chooses which rows are shown.

#include "ledger/books/bookpattern.h"
#include "ledger/books/booktemplates.h"
#include "ledger/engine/bookrows.h"
#include "ledger/engine/dimensionbooks.h"

#include <QHash>
#include <QList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace controls {
class DBGrid;
}

namespace books {

struct DimensionBook {
    QString name;    // of the result window, also its print key: "bmzz"
    QString caption; // of the result window: "部门总帐"
    ledger::DimensionKind kind = ledger::DimensionKind::Department;
    bool byAccount = false; // the selector picks an account and shows its members
    bool detail = false;    // the lines of each pair, not its months
    bool shaded = false;    // the accounts of the shown member alternate in colour

    QString dialogName() const { return name + u'1'; }
};

// The eight books, and the one whose result window has this name.
const QList<DimensionBook>& dimensionBooks();
const DimensionBook& dimensionBook(const QString& name);

// The built-in print template of a book: its columns, with the year, the
// period and what the selector picked under the title.
report::Template dimensionBookTemplate(const DimensionBook& book);

struct DimensionConditions {
    int year = 0;
    int startMonth = 1;
    int endMonth = 1;
    bool includeUnposted = false;
};

} // namespace books

// The condition dialog "条件选择": the year, the months and "包括未记帐".
// Made afresh at every opening and freed when closed, so every opening
// proposes the current period with the box off.
class DimensionBookDialog : public books::BookDialog {
    Q_OBJECT
public:
    // The result window reads on `connection` (the open set when none is given).
    DimensionBookDialog(const books::DimensionBook& book, db::Connection* connection = nullptr,
                        QWidget* parent = nullptr);

    books::DimensionConditions conditionsAsked() const;
    const books::DimensionBook& book() const { return m_book; }

    QCheckBox* CheckBox2 = nullptr; // 包括未记帐

protected:
    bool build() override;

private:
    books::DimensionBook m_book;
    db::Connection* m_connection;
};

class DimensionBookWindow : public books::BookWindow {
    Q_OBJECT
public:
    DimensionBookWindow(const books::DimensionBook& book, db::Connection* connection = nullptr,
                        QWidget* parent = nullptr);

    // Reads the members and flagged accounts, builds every pair, fills the
    // selector and shows the first row's member (or account).
    void build(const books::DimensionConditions& conditions);
    const books::DimensionConditions& conditions() const { return m_conditions; }
    const books::DimensionBook& book() const { return m_book; }
    // Rows built, of every member and account.
    int builtRows() const;

    // The selector changed: the rows of the code before its first "-".
    void ComboBox1Change();
    // "查询条件": the condition dialog, made when there is none, modally.
    void BitBtn1Click() override;
    // "打印预览": the rows shown, also none.
    void BitBtn3Click() override;

    QLabel* Label6 = nullptr;       // name of what the selector picked
    QComboBox* ComboBox1 = nullptr; // the selector, editable
    controls::DBGrid* dxDBGrid1 = nullptr;

protected:
    std::optional<books::VoucherKey> currentVoucher() const override;
    void rebuild() override;
    QString printKey() const override;
    QList<std::pair<QString, QString>> printParameters() const override;

private:
    void build(const books::DimensionConditions& conditions, bool keepView);
    db::RowSet shownRows() const;
    void applyView(const QString& text);
    // The code a row is picked by: its member, or its account.
    QString viewCode(const QString& itembm, const QString& member) const;

    books::DimensionBook m_book;
    books::DimensionConditions m_conditions;
    ledger::DimensionLists m_lists;
    QHash<QString, QString> m_names; // of the shown name column, by code
    std::vector<ledger::DimensionLedgerRow> m_ledger;
    ledger::BookRowSet m_detail;
    std::vector<ledger::DimensionPairRows> m_pairs; // the detail rows of each pair
};

// The dialog and the result window of a book by its name ("bmzz"); the
// form factory makes them as "Tbmzz1" and "Tbmzz".
DimensionBookDialog* makeDimensionDialog(const QString& name, db::Connection* connection = nullptr);
DimensionBookWindow* makeDimensionWindow(const QString& name, db::Connection* connection = nullptr);
