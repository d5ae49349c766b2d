#pragma once
// The three read-only salary sheets of one month, result windows of the
// book pattern: the pay slips (a row per employee), the payment sheet (the
// same and a 合计 row over the rows shown) and the department summary (a row
// per department at every level and a 合计 row; 删除 takes a row off the
// sheet only). Each shows the item columns in use, prints through the print
// service with the period as its parameter "期间", and never writes: its
// rows are built in memory. Non-modal, on top, exists once, closed by 返回.

#include "core/syspublic.h"
#include "ledger/books/bookpattern.h"

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
namespace controls {
class DBGrid;
}
namespace db {
class Connection;
class Query;
} // namespace db

class SalarySheet : public books::BookWindow {
    Q_OBJECT
public:
    enum Kind { PaySlips, Payment, Summary };

    void FormShow();
    // The month chosen in its picker.
    void openMonth(int year, int month);
    void build_item_columns();

    void ComboBox1Change(); // the department filter
    void Button1Click();    // 删除 (the summary)
    void Button3Click();    // 打印预览

    Kind kind() const { return m_kind; }
    QString printKey() const override;
    // The built-in templates of the three print keys.
    static void registerTemplates();

    db::Query* ADOQueryxm = nullptr; // the items in use
    QLabel* Panel2 = nullptr;
    QComboBox* ComboBox1 = nullptr; // nullptr in the summary
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // 删除, nullptr but in the summary
    QPushButton* Button3 = nullptr; // 打印预览

protected:
    SalarySheet(Kind kind, db::Connection& connection, QWidget* parent);
    // Reads the month again with the filter shown.
    void rebuild() override;
    std::optional<books::VoucherKey> currentVoucher() const override { return std::nullopt; }
    PrintParameters printParameters() const override;
    void showEvent(QShowEvent* event) override;

private:
    void fill(const QString& departmentCode);

    Kind m_kind;
    int m_year = 0;
    int m_month = 0;
    bool m_shown = false;
};

// Shows the sheet window called `name` (made unless it exists) on the month.
template <class Sheet> void open_sheet(const QString& name, db::Connection& connection, int year, int month) {
    auto* sheet = qobject_cast<Sheet*>(find_form(name));
    if (!sheet) {
        sheet = new Sheet(connection);
        sheet->setObjectName(name);
    }
    books::showResult(sheet);
    sheet->openMonth(year, month);
}
