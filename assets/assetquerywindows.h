#pragma once
// The windows of the asset and depreciation queries: a period dialog (a
// month, or for the workload a range of months of a year) that loads its
// result window, and the result windows on the book pattern: the period
// text, a filter list (the four month queries), the rows with their total,
// 查询条件 (the dialog again, modally), 打印预览 and 返回; a double-click
// shows the row's card.

#include "assets/assetqueries.h"
#include "ledger/books/bookpattern.h"

class QComboBox;
class QLabel;
namespace controls {
class DBGrid;
}

class AssetQueryWindow;

// The period dialog of the book pattern: "选择月份" (a month) or, for the
// workload, "条件选择" (a range of months of a year); 确定 loads the result
// window and closes the dialog.
class AssetPeriodDialog : public books::BookDialog {
    Q_OBJECT
public:
    // `query` for a month query; nothing for the workload's range of months.
    AssetPeriodDialog(const assets::AssetQuery* query, db::Connection* connection, QWidget* parent = nullptr);

protected:
    bool build() override;

private:
    const assets::AssetQuery* m_query;
    db::Connection* m_connection;
};

class AssetQueryWindow : public books::BookWindow {
    Q_OBJECT
public:
    AssetQueryWindow(const assets::AssetQuery* query, db::Connection* connection, QWidget* parent = nullptr);

    // Loads the rows of a month (all of them), or of the workload's range.
    void load(int year, int firstMonth, int lastMonth);
    void ComboBox1Change();
    void BitBtn1Click() override; // "查询条件"
    void printClick();            // "打印预览"
    void dxDBGrid1DblClick();

    QLabel* Label1 = nullptr;       // the period text
    QComboBox* ComboBox1 = nullptr; // the filter (month queries)
    controls::DBGrid* dxDBGrid1 = nullptr;

protected:
    std::optional<books::VoucherKey> currentVoucher() const override { return std::nullopt; }
    void rebuild() override;
    QString printKey() const override;

private:
    void fill(const QString& code);

    const assets::AssetQuery* m_query;
    int m_year = 0, m_first = 0, m_last = 0;
};

// The five pairs; each picks its member (Tgdzc_zjcx1/Tgdzc_zjcx: depreciation by department;
// Tgdzc_zjcx_lb1/Tgdzc_zjcx_lb: depreciation by class; Tgdzc_zccx_lb1/Tgdzc_zccx_lb: assets by class;
// Tgdzc_zccx_bm1/Tgdzc_zccx_bm: assets by department; Tgdzc_gzlcx1/Tgdzc_gzlcx: the workload of a range of
// months).
class Tgdzc_zjcx1 : public AssetPeriodDialog {
public:
    explicit Tgdzc_zjcx1(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_zjcx : public AssetQueryWindow {
public:
    explicit Tgdzc_zjcx(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_zjcx_lb1 : public AssetPeriodDialog {
public:
    explicit Tgdzc_zjcx_lb1(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_zjcx_lb : public AssetQueryWindow {
public:
    explicit Tgdzc_zjcx_lb(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_zccx_lb1 : public AssetPeriodDialog {
public:
    explicit Tgdzc_zccx_lb1(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_zccx_lb : public AssetQueryWindow {
public:
    explicit Tgdzc_zccx_lb(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_zccx_bm1 : public AssetPeriodDialog {
public:
    explicit Tgdzc_zccx_bm1(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_zccx_bm : public AssetQueryWindow {
public:
    explicit Tgdzc_zccx_bm(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_gzlcx1 : public AssetPeriodDialog {
public:
    explicit Tgdzc_gzlcx1(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
class Tgdzc_gzlcx : public AssetQueryWindow {
public:
    explicit Tgdzc_gzlcx(db::Connection* connection = nullptr, QWidget* parent = nullptr);
};
