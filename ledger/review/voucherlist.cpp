/*
 * A parameterised query on the given connection feeds a dataset model, which feeds a read-only
 * row-select grid. Two calculated fields add the account name, taken from m_names, which readChart
 * fills, and the date as a date. open and reread re-execute the query. openVoucher hands the
 * current row's voucher to the voucher form through sys() and finds its place again afterwards.
 * VoucherListWindow builds the window, the list and its columns. Each non-spontaneous showing
 * places the window and rereads the names, and closing closes the query.
 */
#include "ledger/review/voucherlist.h"

#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/rules/ledgerdb.h"
#include "ledger/rules/voucher.h"
#include "ledger/voucher/sidelists.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/pushbuttons.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/dialogs.h"

#include "core/dm1pas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace ledger {

VoucherList::VoucherList(db::Connection& connection, const QString& sql, bool decorated, QWidget* gridParent)
    : QObject(gridParent), m_connection(connection), m_query(std::make_unique<db::Query>(&connection)),
      m_decorated(decorated) {
    m_query->setSql(sql);
    m_query->setLockType(db::LockType::BatchOptimistic);
    // The chart copy: one read of the names, not one per line.
    m_query->addCalculatedField(QStringLiteral("kmmc"), [this](const db::Query& q) -> QVariant {
        // Until readChart has run, m_names is empty and every name shows as an empty string.
        return m_names.value(q.asString(QStringLiteral("itembm")));
    });
    // The engine may hand the date back as text with a time; the grid's date
    // column shows a date.
    m_query->addCalculatedField(QStringLiteral("rq_date"), [](const db::Query& q) -> QVariant {
        return q.asDate(QStringLiteral("rq"));
    });
    m_model = new db::DatasetModel(m_query.get(), this);
    m_grid = new controls::DBGrid(gridParent);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    // The field index is looked up on each call. A missing pzbh field or a row outside the data
    // set gives an invalid QColor. Voucher 7 gives 7 % 2 = 1, the tool-tip colour; voucher 8 gives
    // white.
    m_grid->setRowColor([this](int row) -> QColor {
        const int field = m_query->fieldIndex(QStringLiteral("pzbh"));
        if (field < 0 || row < 0 || row >= m_query->recordCount())
            return QColor();
        return m_query->valueAt(row, field).toInt() % 2 ? QToolTip::palette().color(QPalette::ToolTipBase)
                                                        : QColor(Qt::white);
    });
}

VoucherList::~VoucherList() {
    // The grid goes with its window; the model must not outlive the data set.
    m_grid->setModel(nullptr);
}

void VoucherList::addColumns(bool withPreparer) {
    using controls::Column;
    using controls::ColumnKind;
    auto add = [this](ColumnKind kind, const char* field, const QString& caption, int width,
                      bool visible = true) {
        const QString f = QString::fromLatin1(field);
        // Any kind other than Currency, Date or Check, Mask included, becomes a text column.
        Column c = kind == ColumnKind::Currency ? controls::amountColumn(f, caption, width)
                   : kind == ColumnKind::Date   ? controls::dateColumn(f, caption, width)
                   : kind == ColumnKind::Check  ? controls::checkColumn(f, caption, width)
                                                : controls::textColumn(f, caption, width);
        m_grid->addColumn(c.shown(visible));
    };
    // The year and month columns exist but are hidden; the date and number identify the row on
    // screen.
    add(ColumnKind::Mask, "kjnf", QStringLiteral("年"), 40, false);
    add(ColumnKind::Mask, "kjyf", QStringLiteral("月"), 30, false);
    add(ColumnKind::Date, "rq_date", QStringLiteral("日期"), 80);
    add(ColumnKind::Mask, "pzbh", QStringLiteral("凭证号"), 50);
    add(ColumnKind::Check, "fhbz", QStringLiteral("审核"), 40);
    add(ColumnKind::Check, "jzbz", QStringLiteral("登帐"), 40);
    add(ColumnKind::Mask, "itembm", QStringLiteral("科目编码"), 90);
    add(ColumnKind::Mask, "kmmc", QStringLiteral("科目名称"), 160);
    add(ColumnKind::Mask, "pzzy", QStringLiteral("摘要"), 160);
    add(ColumnKind::Currency, "jfje", QStringLiteral("借方金额"), 100);
    add(ColumnKind::Currency, "dfje", QStringLiteral("贷方金额"), 100);
    if (withPreparer)
        add(ColumnKind::Mask, "zd", QStringLiteral("制单"), 70);
}

void VoucherList::readChart() {
    // Called from FormShow on every non-spontaneous showing, so chart edits appear the next time
    // the window is shown.
    m_names = voucherAccountNames(m_connection, sys().code_len[0], m_decorated);
}

void VoucherList::open(int year, int month) {
    // Parameters are set on a closed query. The cursor ends on the first row.
    m_query->close();
    m_query->setParam(QStringLiteral("kjnf"), year);
    m_query->setParam(QStringLiteral("kjyf"), month);
    m_query->open();
    m_query->first();
}

// Keeps the parameters last set and moves the cursor to the first row, so callers locate their row
// again afterwards.
void VoucherList::reread() {
    m_query->close();
    m_query->open();
    m_query->first();
}

void VoucherList::close() {
    m_query->close();
}

bool VoucherList::isEmpty() const {
    // A closed query counts as empty, so openVoucher refuses before reading any field.
    return !m_query->isOpen() || m_query->isEmpty();
}

bool VoucherList::openVoucher(quint16 mode) {
    if (isEmpty())
        return false;
    SysPublic& s = sys();
    const quint16 year = quint16(m_query->asInt(QStringLiteral("kjnf")));
    const quint16 month = quint16(m_query->asInt(QStringLiteral("kjyf")));
    const quint16 number = quint16(m_query->asInt(QStringLiteral("pzbh")));
    const qint64 line = m_query->asInt64(QStringLiteral("id"));
    try {
        // Checks the line's id against its year, month and number before the form opens. A stale
        // row only rereads the list and tries to land on the same id. True is returned even when
        // nothing was opened, and false only on an empty list.
        if (!voucher_line_stands(m_connection, line, year, month, number)) {
            show_info(kListOutOfDate);
            reread();
            // The line may stand in its voucher under another number now.
            m_query->locate(QStringLiteral("id"), QVariant(line));
            return true;
        }
    } catch (const db::Error& e) {
        // A database error is shown over the grid, and the list is left as it was.
        show_db_error(e, m_grid);
        return true;
    }
    s.voucher_year = year;
    s.voucher_month = month;
    s.voucher_no = number;
    // Clearing return_text stops a "modified" left by an earlier form from causing a reread.
    s.return_text.clear();
    s.open_mode = mode;
    // A window that is not a QDialog opens nothing.
    auto* form = qobject_cast<QDialog*>(formfactory::autoWindow(QStringLiteral("Tzw_kjpz")));
    if (!form)
        return true;
    dialogs::exec(form);
    if (s.return_text == voucher_text::modified) {
        reread();
        db::LocateOptions options;
        options.caseInsensitive = true;
        // Locates on year, month, number and pzfl 1; if no row matches, the cursor stays on the
        // first row that reread left.
        m_query->locate(QStringLiteral("kjnf;kjyf;pzbh;pzfl"), {year, month, number, 1}, options);
    }
    return true;
}

void VoucherList::placeBelowToolArea(QWidget* window) {
    place_result_window(window);
}

QWidget* VoucherList::findWindow(const QString& name) {
    return find_form(name);
}

VoucherListWindow::VoucherListWindow(db::Connection* connection, const QString& name, const QString& title,
                                     const QString& sql, bool decorated, bool withPreparer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      m_connection(connection ? *connection : dm1->ADOConnection1) {
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    VoucherList::placeBelowToolArea(this);
    m_list = new VoucherList(m_connection, sql, decorated, this);
    m_list->addColumns(withPreparer);
}

QList<QPushButton*> VoucherListWindow::layOut(QWidget* top, const QStringList& captions) {
    QList<QPushButton*> made;
    // The buttons come back in caption order for the subclass to connect. Calling this a second
    // time would try to install a second layout on the window.
    QHBoxLayout* buttons = controls::buttonRow(this, captions, &made);
    auto* layout = new QVBoxLayout(this);
    if (top)
        layout->addWidget(top);
    // Stretch 1 gives the grid all the spare height.
    layout->addWidget(m_list->grid(), 1);
    layout->addLayout(buttons);
    return made;
}

void VoucherListWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void VoucherListWindow::FormShow() {
    VoucherList::placeBelowToolArea(this);
    m_list->readChart();
}

void VoucherListWindow::closeEvent(QCloseEvent* event) {
    // The query is closed before the base close handling runs.
    m_list->close();
    setObjectName(QString());
    QWidget::closeEvent(event);
}

} // namespace ledger
