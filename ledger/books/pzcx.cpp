/*
 * Lists the voucher lines that match a query and gives each row its voucher shading. run keeps the
 * conditions, re-reads the account names and opens the query. Two calculated fields add the
 * account name and the day. hh works out the shading lazily as rows are asked for. rebuild runs
 * the query again and returns to the voucher that was current, and currentLine gives the id of the
 * current line.
 */
#include "ledger/books/pzcx.h"

#include "core/errorbox.h"
#include "ledger/books/bookgrids.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QPushButton>

Tpzcx::Tpzcx(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("凭证查询"), QStringLiteral("pzcx1"), connection, parent) {
    setPeriodPanelVisible(false);
    BitBtn2->setText(QStringLiteral("显示"));

    // A copy of the lines, never written back, read as it is shown.
    ADOQuery1->setFetchAsShown(true);
    // Errors raised while fetching arrive through this signal rather than as exceptions from run,
    // and each one is shown in an error box.
    connect(ADOQuery1, &db::Query::fetchFailed, this,
            [](const QString& message) { show_db_error(db::Error(message)); });
    ADOQuery1->addCalculatedField(QStringLiteral("kmmc"), [this](const db::Query& q) -> QVariant {
        // An itembm that is missing from m_names gives an empty name, because QHash::value returns
        // a default-constructed value.
        return m_names.value(q.asString(QStringLiteral("itembm")));
    });
    // The engine may hand the date back as text with a time; the list shows a day.
    ADOQuery1->addCalculatedField(QStringLiteral("rq_date"), [](const db::Query& q) -> QVariant {
        return q.asDate(QStringLiteral("rq"));
    });

    using books::gridColumn;
    using controls::ColumnKind;
    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    controls::Column year = gridColumn(QStringLiteral("kjnf"), QStringLiteral("年"), 40);
    year.visible = false;
    controls::Column month = gridColumn(QStringLiteral("kjyf"), QStringLiteral("月"), 30);
    month.visible = false;
    dxDBGrid1->addColumn(year);
    dxDBGrid1->addColumn(month);
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("rq_date"), QStringLiteral("日期"), 90, ColumnKind::Date));
    dxDBGrid1->addColumn(books::centred(gridColumn(QStringLiteral("pzbh"), QStringLiteral("凭证号"), 60)));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("fhbz"), QStringLiteral("审核"), 40, ColumnKind::Check));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("jzbz"), QStringLiteral("登帐"), 40, ColumnKind::Check));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("itembm"), QStringLiteral("科目编码"), 100));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("kmmc"), QStringLiteral("科目名称"), 160));
    dxDBGrid1->addColumn(gridColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 220));
    dxDBGrid1->addColumn(books::moneyColumn(QStringLiteral("jfje"), QStringLiteral("借方金额")));
    dxDBGrid1->addColumn(books::moneyColumn(QStringLiteral("dfje"), QStringLiteral("贷方金额")));
    dxDBGrid1->setModel(model());
}

void Tpzcx::run(const ledger::VoucherQueryConditions& conditions) {
    m_conditions = conditions;
    // The shading belongs to the previous result, so it is emptied here; hh fills it again from
    // the new rows.
    m_shading.clear();
    // Read with the lines, so an account added since shows its name.
    m_names = ledger::accountNames(connection());
    ledger::setVoucherQuery(*ADOQuery1, conditions);
    ADOQuery1->open();
    ADOQuery1->first();
}

int Tpzcx::hh(int row) const {
    // A row outside the current record count gets -1 instead of a shading.
    if (row < 0 || row >= ADOQuery1->recordCount())
        return -1;
    // The shading grows only when a row past its end is asked for. The index that follows needs
    // the extension to reach at least this row.
    if (row >= int(m_shading.size()))
        ledger::extendVoucherShading(*ADOQuery1, m_shading);
    return m_shading[std::size_t(row)];
}

std::optional<qint64> Tpzcx::currentLine() const {
    // If the query is not open or has no rows, there is no line, and so no voucher to show.
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return std::nullopt;
    return ADOQuery1->asInt64(QStringLiteral("id"));
}

void Tpzcx::rebuild() {
    // The voucher just changed; its first line is where the list stands
    // again, or the first line when the voucher is gone.
    const auto key = currentVoucher();
    run(m_conditions);
    if (!key)
        return;
    db::LocateOptions options;
    options.caseInsensitive = true;
    // Matches kjnf, kjyf and pzbh against the saved key and pzfl against 1, ignoring case. If
    // nothing matches, the query stays where run left it.
    ADOQuery1->locate(QStringLiteral("kjnf;kjyf;pzbh;pzfl"), {key->year, key->month, key->number, 1},
                      options);
}

QString Tpzcx::printKey() const {
    return QStringLiteral("pzcx");
}

QList<std::pair<QString, QString>> Tpzcx::printParameters() const {
    // Returns an empty list, so this print adds no parameters of its own.
    return {};
}

void Tpzcx::BitBtn1Click() {
    showConditionsModally();
}
