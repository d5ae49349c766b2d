#pragma once
// The three read-only salary sheets of one month: the pay slips (a row per
// employee), the payment sheet (the same and a 合计 row over the rows shown)
// and the department summary (a row per department at every level and a
// 合计 row; 删除 takes a row off the sheet only). Each shows the item
// columns in use, prints through the print service with the period as its
// parameter "期间", and never writes: its rows are cached and never sent.
// Non-modal, on top, exists once, closed by 返回.

#include "syspublic.h"

#include <QString>
#include <QWidget>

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

class SalarySheet : public QWidget {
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
    void BitBtn1Click();    // 返回

    Kind kind() const { return m_kind; }
    QString printKey() const;
    // The built-in templates of the three print keys.
    static void registerTemplates();

    db::Query* ADOQuery1 = nullptr;  // the sheet's rows (and the print data)
    db::Query* ADOQueryxm = nullptr; // the items in use
    db::Query* ADOQueryyg = nullptr; // employee names
    db::Query* ADOQuerybm = nullptr; // department names (the summary's with 合计)
    QLabel* Panel2 = nullptr;
    QComboBox* ComboBox1 = nullptr; // nullptr in the summary
    controls::DBGrid* dxDBGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // nullptr but in the summary
    QPushButton* Button3 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    SalarySheet(Kind kind, db::Connection& connection, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The payment sheet's 合计 row over the rows now shown.
    void appendPaymentTotal();
    void fillSummary(int year, int month);

    Kind m_kind;
    db::Connection& m_connection;
    bool m_shown = false;
};

// Shows the sheet window called `name` (made unless it exists) on the month.
template <class Sheet> void open_sheet(const QString& name, db::Connection& connection, int year, int month) {
    auto* sheet = qobject_cast<Sheet*>(find_form(name));
    if (!sheet) {
        sheet = new Sheet(connection);
        sheet->setObjectName(name);
    }
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    sheet->openMonth(year, month);
}
