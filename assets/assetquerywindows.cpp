/*
 * Wires the five query pairs, each a period dialog plus a result window. A dialog's build finds or
 * creates the result window by object name, shows it and calls load. load resets the filter list
 * and period label, then calls fill. fill runs the matching query from assetqueries and opens the
 * row set in ADOQuery1, which the grid shows through model(). Choosing a filter, rebuild, printing
 * and double-clicking all work on that open row set. A null descriptor means the workload variant
 * throughout, and the subclasses only pass their descriptor.
 */
#include "assets/assetquerywindows.h"

#include "assets/assettemplates.h"
#include "assets/gdzc_kp2.h"
#include "core/dm1pas.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/dataset_model.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace assets;

namespace {

const QString kWorkloadWindow = QStringLiteral("gdzc_gzlcx");

// This is called only with the four month-query dialog classes, each of which is in
// asset_queries(), so the lookup finds its entry.
const AssetQuery& member(const char* dialogClass) {
    return *asset_query_of_dialog(QString::fromLatin1(dialogClass));
}

// The class is chosen from the descriptor, and a null descriptor means the workload window. The
// object name drops the leading "T", giving the window's name or kWorkloadWindow, so
// find_or_make_form can find this window again.
AssetQueryWindow* makeWindow(const AssetQuery* query, db::Connection* connection) {
    const QString cls = query ? query->windowClass : QStringLiteral("Tgdzc_gzlcx");
    AssetQueryWindow* w = nullptr;
    if (cls == QLatin1String("Tgdzc_zjcx"))
        w = new Tgdzc_zjcx(connection);
    else if (cls == QLatin1String("Tgdzc_zjcx_lb"))
        w = new Tgdzc_zjcx_lb(connection);
    else if (cls == QLatin1String("Tgdzc_zccx_lb"))
        w = new Tgdzc_zccx_lb(connection);
    else if (cls == QLatin1String("Tgdzc_zccx_bm"))
        w = new Tgdzc_zccx_bm(connection);
    else
        w = new Tgdzc_gzlcx(connection);
    w->setObjectName(cls.mid(1));
    return w;
}

// Same scheme as makeWindow, for the dialogs: the object name is the dialog class without its "T".
AssetPeriodDialog* makeDialog(const AssetQuery* query, db::Connection* connection) {
    const QString cls = query ? query->dialogClass : QStringLiteral("Tgdzc_gzlcx1");
    AssetPeriodDialog* d = nullptr;
    if (cls == QLatin1String("Tgdzc_zjcx1"))
        d = new Tgdzc_zjcx1(connection);
    else if (cls == QLatin1String("Tgdzc_zjcx_lb1"))
        d = new Tgdzc_zjcx_lb1(connection);
    else if (cls == QLatin1String("Tgdzc_zccx_lb1"))
        d = new Tgdzc_zccx_lb1(connection);
    else if (cls == QLatin1String("Tgdzc_zccx_bm1"))
        d = new Tgdzc_zccx_bm1(connection);
    else
        d = new Tgdzc_gzlcx1(connection);
    d->setObjectName(cls.mid(1));
    return d;
}

} // namespace

// --- the period dialog -----------------------------------------------------------------------

namespace {

// Month queries ask for one month. The workload asks for a start and end month joined by "至", with
// nothing after, two-digit months, a "查询范围" frame, and a message for a start month before the
// opening date.
books::PeriodAsk periodAsk(const AssetQuery* query) {
    if (query)
        return books::monthAsk();
    books::PeriodAsk ask;
    ask.periodCaption = QStringLiteral("期    间：");
    ask.between = QStringLiteral("至");
    ask.after.clear();
    ask.monthWidth = 2;
    ask.frame = QStringLiteral("查询范围");
    ask.beforeOpening = QStringLiteral("起始月份不能小于开帐日期");
    return ask;
}

} // namespace

AssetPeriodDialog::AssetPeriodDialog(const AssetQuery* query, db::Connection* connection, QWidget* parent)
    : books::BookDialog(query ? QStringLiteral("选择月份") : QStringLiteral("条件选择"), periodAsk(query),
                        parent),
      m_query(query), m_connection(connection) {
    setAttribute(Qt::WA_DeleteOnClose);
}

bool AssetPeriodDialog::build() {
    const QString name = m_query ? m_query->windowName : kWorkloadWindow;
    // An open window of that name is reused, and a new one is made only when none exists. Either
    // way load runs with the new period, replacing the rows shown.
    auto* w = find_or_make_form<AssetQueryWindow>(name, [&] { return makeWindow(m_query, m_connection); });
    books::showResult(w);
    // Month queries use only the start month; the end month matters only to the workload.
    w->load(year(), startMonth(), endMonth());
    return true;
}

// --- the result window -----------------------------------------------------------------------

AssetQueryWindow::AssetQueryWindow(const AssetQuery* query, db::Connection* connection, QWidget* parent)
    : books::BookWindow(query ? query->windowCaption : QStringLiteral("累计工作量查询"), QString(),
                        connection, parent),
      m_query(query) {
    // One period text in place of the books' year and period.
    for (int i = 0; i < topPanel()->count(); ++i)
        if (QWidget* w = topPanel()->itemAt(i)->widget())
            w->hide();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    topPanel()->addWidget(Label1);
    topPanel()->addStretch(1);
    // Only month queries get a filter box. ComboBox1 stays nullptr for the workload, so each use
    // of it is behind a check on m_query or behind this connection.
    if (query) {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setMinimumWidth(200);
        topPanel()->addWidget(ComboBox1);
        // activated fires only on a user's choice, so load filling the box in code does not
        // trigger a second query.
        connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    }
    BitBtn2->hide(); // no voucher behind these rows
    // This removes every connection from BitBtn3 to this window, so 打印预览 runs printClick alone.
    disconnect(BitBtn3, nullptr, this, nullptr);
    connect(BitBtn3, &QPushButton::clicked, this, &AssetQueryWindow::printClick);

    // The columns' field names must match the row set built for this kind of query, or the cells
    // stay empty.
    dxDBGrid1 = addGrid();
    using namespace controls;
    const auto text = [&](const char* field, const QString& caption, int width) {
        dxDBGrid1->addColumn(textColumn(QString::fromLatin1(field), caption, width));
    };
    const auto number = [&](const char* field, const QString& caption, int width, const char* pattern) {
        dxDBGrid1->addColumn(
            numberColumn(QString::fromLatin1(field), caption, width, QString::fromLatin1(pattern)));
    };
    const auto amount = [&](const char* field, const QString& caption, int width) {
        dxDBGrid1->addColumn(amountColumn(QString::fromLatin1(field), caption, width));
    };
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    if (!query) {
        text("qj", u("期间"), 60);
        text("gzbh", u("资产编号"), 90);
        text("gzmc", u("资产名称"), 180);
        number("yjyf", u("预计工作总量"), 110, "#");
        number("gzl", u("本期工作量"), 100, "#");
        number("ljgzl", u("期末累计工作量"), 120, "#");
    } else if (query->depreciation) {
        text("mc", query->firstColumn, 120);
        text("gzbh", u("编号"), 80);
        text("gzmc", u("资产名称"), 150);
        amount("gzyz", u("入帐原值"), 110);
        amount("y_ljzj", u("期初累计折旧"), 110);
        number("yzjl", u("月折旧率%"), 80, "0.####");
        amount("yzje", u("本月折旧额"), 100);
        amount("ljzj", u("累计折旧"), 110);
        amount("zcjz", u("资产净值"), 110);
        amount("yjcz", u("预计残值"), 100);
    } else {
        text("mc", query->firstColumn, 120);
        text("gzbh", u("固资编号"), 80);
        text("gzmc", u("固资名称"), 150);
        text("ggxh", u("规格型号"), 120);
        amount("gzyz", u("原值"), 110);
        dxDBGrid1->addColumn(dateColumn(QStringLiteral("rq"), u("入帐日期"), 100));
        number("yjyf", u("预计使用月份（工作量）"), 150, "#");
        number("yjczl", u("残值率(%)"), 80, "#.####");
    }
    // The grid shows the window's rows, the total row included.
    dxDBGrid1->setModel(model());
    // The double-click that opens a card is connected only for month queries; the workload has no
    // card behind its rows.
    if (query)
        connect(dxDBGrid1, &controls::DBGrid::rowDoubleClicked, this, &AssetQueryWindow::dxDBGrid1DblClick);
}

void AssetQueryWindow::load(int year, int firstMonth, int lastMonth) {
    // The period is kept so that fill and rebuild can run the query again with a new filter.
    m_year = year;
    m_first = firstMonth;
    m_last = lastMonth;
    guarded([&] {
        if (m_query) {
            // A new period shows every row and no filter chosen.
            ComboBox1->clear();
            ComboBox1->addItems(filter_items(connection(), *m_query));
            // With no entry selected the box shows empty, and rebuild then sees index -1 and shows
            // every row.
            ComboBox1->setCurrentIndex(-1);
            Label1->setText(period_text(*m_query, year, firstMonth));
        } else {
            Label1->setText(workload_period_text(year, firstMonth, lastMonth));
        }
        fill(QString());
    });
}

void AssetQueryWindow::fill(const QString& code) {
    // A month query reads only the start month's period; the workload uses the whole range.
    if (m_query)
        ADOQuery1->open(asset_query_row_set(
            *m_query, asset_query_rows(connection(), *m_query, period_index(m_year, m_first), code)));
    else
        ADOQuery1->open(workload_query_row_set(workload_query_rows(connection(), m_year, m_first, m_last)));
}

void AssetQueryWindow::ComboBox1Change() {
    const QString item = ComboBox1->currentText();
    // An empty text means nothing is selected, and the current rows stay as they are.
    if (item.isEmpty())
        return;
    guarded([&] { fill(filter_code(*m_query, item)); });
}

void AssetQueryWindow::rebuild() {
    // This reruns the query with the chosen filter, or with no filter when nothing is chosen or
    // this is the workload.
    fill(m_query && ComboBox1->currentIndex() >= 0 ? filter_code(*m_query, ComboBox1->currentText())
                                                   : QString());
}

QString AssetQueryWindow::printKey() const {
    return m_query ? m_query->printKey : kWorkloadWindow;
}

void AssetQueryWindow::BitBtn1Click() {
    // The dialog deletes itself on close. The QPointer turns null if it is already gone, so the
    // delete then does nothing; otherwise the dialog is destroyed here.
    QPointer<AssetPeriodDialog> d = makeDialog(m_query, &connection());
    d->showModal();
    delete d.data();
}

void AssetQueryWindow::printClick() {
    // For a month query the total row keeps an open set non-empty, so only an unopened set or an
    // empty workload stops here.
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    // The period label is passed as "日期范围", which queryTemplate prints under the title.
    guarded([&] { print_dataset(ADOQuery1, printKey(), {{QStringLiteral("日期范围"), Label1->text()}}); });
}

void AssetQueryWindow::dxDBGrid1DblClick() {
    // No card stands behind a workload row.
    if (!m_query || !ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    show_asset_card(ADOQuery1->asString(QStringLiteral("gzbh")), &connection(), this);
}

// --- the five pairs --------------------------------------------------------------------------

Tgdzc_zjcx1::Tgdzc_zjcx1(db::Connection* c, QWidget* p) : AssetPeriodDialog(&member("Tgdzc_zjcx1"), c, p) {}
// Windows look up their descriptor by the dialog class as well, because asset_query_of_dialog
// searches only dialog classes.
Tgdzc_zjcx::Tgdzc_zjcx(db::Connection* c, QWidget* p) : AssetQueryWindow(&member("Tgdzc_zjcx1"), c, p) {}
Tgdzc_zjcx_lb1::Tgdzc_zjcx_lb1(db::Connection* c, QWidget* p)
    : AssetPeriodDialog(&member("Tgdzc_zjcx_lb1"), c, p) {}
Tgdzc_zjcx_lb::Tgdzc_zjcx_lb(db::Connection* c, QWidget* p)
    : AssetQueryWindow(&member("Tgdzc_zjcx_lb1"), c, p) {}
Tgdzc_zccx_lb1::Tgdzc_zccx_lb1(db::Connection* c, QWidget* p)
    : AssetPeriodDialog(&member("Tgdzc_zccx_lb1"), c, p) {}
Tgdzc_zccx_lb::Tgdzc_zccx_lb(db::Connection* c, QWidget* p)
    : AssetQueryWindow(&member("Tgdzc_zccx_lb1"), c, p) {}
Tgdzc_zccx_bm1::Tgdzc_zccx_bm1(db::Connection* c, QWidget* p)
    : AssetPeriodDialog(&member("Tgdzc_zccx_bm1"), c, p) {}
Tgdzc_zccx_bm::Tgdzc_zccx_bm(db::Connection* c, QWidget* p)
    : AssetQueryWindow(&member("Tgdzc_zccx_bm1"), c, p) {}
// A null descriptor makes both of these the workload pair.
Tgdzc_gzlcx1::Tgdzc_gzlcx1(db::Connection* c, QWidget* p) : AssetPeriodDialog(nullptr, c, p) {}
Tgdzc_gzlcx::Tgdzc_gzlcx(db::Connection* c, QWidget* p) : AssetQueryWindow(nullptr, c, p) {}
