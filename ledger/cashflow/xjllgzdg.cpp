/*
 * Shows the cash-flow working paper. build turns the lines from ledger::working_paper_lines into
 * an in-memory row set opened on ADOQuery1. Each move of that cursor refills the lower grid from
 * the stored split of the current voucher. m_filling silences showSplit while rows are opened or
 * marked, and m_splitShown remembers whose split is shown. BitBtn4Click runs the split window,
 * then copies the marks it stored back into the listed rows. rebuild repeats the last listing from
 * the kept conditions.
 */
#include "ledger/cashflow/xjllgzdg.h"

#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/cashflow/xjllcf.h"
#include "ledger/engine/bookconditions.h"
#include "ledger/voucher/sidelists.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Txjllgzdg::Txjllgzdg(db::Connection* connection, QWidget* parent)
    : books::BookWindow(QStringLiteral("工作底稿"), QStringLiteral("xjllgzdg1"), connection, parent) {
    // A split saved marks its lines in the rows shown, which are made by the
    // rules and never written.
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);
    // The names of the chart, read once per listing.
    ADOQuery1->addCalculatedField(QStringLiteral("kmmc"), [this](const db::Query& q) -> QVariant {
        // A code missing from the chart read by build yields a null name, so its kmmc cell shows
        // empty.
        return m_names.value(q.asString(QStringLiteral("itembm")).trimmed());
    });
    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->addColumn(controls::dateColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90));
    dxDBGrid1->addColumn(controls::textColumn(QStringLiteral("pzbh"), QStringLiteral("凭证号"), 60));
    dxDBGrid1->addColumn(controls::checkColumn(QStringLiteral("xjllcf"), QStringLiteral("已拆分"), 50));
    dxDBGrid1->addColumn(controls::textColumn(QStringLiteral("itembm"), QStringLiteral("科目编码"), 100));
    dxDBGrid1->addColumn(controls::textColumn(QStringLiteral("kmmc"), QStringLiteral("科目名称"), 160));
    dxDBGrid1->addColumn(controls::textColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 200));
    dxDBGrid1->addColumn(controls::amountColumn(QStringLiteral("jfje"), QStringLiteral("借方金额"), 110));
    dxDBGrid1->addColumn(controls::amountColumn(QStringLiteral("dfje"), QStringLiteral("贷方金额"), 110));
    dxDBGrid1->setModel(model());

    ADOQuery2 = new db::Query(&this->connection(), this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    // The split grid only displays; showSplit replaces its rows whenever the voucher changes.
    auto* splitModel = new db::DatasetModel(ADOQuery2, this);
    splitModel->setReadOnly(true);
    dxDBGrid2 = new controls::DBGrid(this);
    dxDBGrid2->setObjectName(QStringLiteral("dxDBGrid2"));
    dxDBGrid2->setReadOnly(true);
    dxDBGrid2->addColumn(controls::textColumn(QStringLiteral("bm"), QStringLiteral("代码"), 90));
    dxDBGrid2->addColumn(controls::textColumn(QStringLiteral("mc"), QStringLiteral("项目名称"), 240));
    dxDBGrid2->addColumn(controls::amountColumn(QStringLiteral("lrje"), QStringLiteral("流入金额"), 110));
    dxDBGrid2->addColumn(controls::amountColumn(QStringLiteral("lcje"), QStringLiteral("流出金额"), 110));
    dxDBGrid2->setModel(splitModel);
    dxDBGrid2->setMaximumHeight(180);
    body()->addWidget(dxDBGrid2);

    // The working paper prints nothing; its voucher button reads "显示".
    BitBtn2->setText(QStringLiteral("显示"));
    BitBtn3->hide();
    BitBtn4 = addButton(QStringLiteral("凭证拆分"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    // Fires on every cursor move, including those made while opening or marking rows, which
    // showSplit ignores through m_filling.
    connect(ADOQuery1, &db::Query::currentRowChanged, this, [this] { showSplit(); });
}

Txjllgzdg::~Txjllgzdg() {
    dxDBGrid1->setModel(nullptr);
    dxDBGrid2->setModel(nullptr);
}

QString Txjllgzdg::printKey() const {
    return QString();
}

// Gives -1 when the listing has no hh field or the row lies outside 0..recordCount()-1; for
// example, row 5 of a five-row listing gives -1.
int Txjllgzdg::hh(int row) const {
    const int field = ADOQuery1->fieldIndex(QStringLiteral("hh"));
    if (field < 0 || row < 0 || row >= ADOQuery1->recordCount())
        return -1;
    return ADOQuery1->valueAt(row, field).toInt();
}

void Txjllgzdg::build(const GzdgConditions& conditions) {
    const std::vector<ledger::PaperLine> lines = ledger::working_paper_lines(
        connection(), conditions.year, conditions.firstMonth, conditions.lastMonth, conditions.includeSplit);
    // Read before ADOQuery1 is opened, so the calculated kmmc column finds the names when rows are
    // shown.
    m_names = ledger::voucherAccountNames(connection(), sys().code_len[0], false);
    m_conditions = conditions;
    // Cleared so the showSplit call at the end reads the split even if the cursor lands on the
    // voucher shown before.
    m_splitShown.reset();
    db::RowSet shown;
    // The field order must match the order of the values appended for each line below.
    shown.setFields({db::integerField(QStringLiteral("kjnf")), db::integerField(QStringLiteral("kjyf")),
                     db::integerField(QStringLiteral("pzbh")), db::integerField(QStringLiteral("pzfl")),
                     db::dateField(QStringLiteral("rq")), db::textField(QStringLiteral("itembm")),
                     db::textField(QStringLiteral("pzzy")), db::moneyField(QStringLiteral("jfje")),
                     db::moneyField(QStringLiteral("dfje")), db::integerField(QStringLiteral("xjllcf")),
                     db::integerField(QStringLiteral("hh"))});
    for (const ledger::PaperLine& l : lines)
        shown.appendRow({int(l.key.kjnf), int(l.key.kjyf), int(l.key.pzbh), l.pzfl, l.rq, l.itembm, l.pzzy,
                         QVariant::fromValue(l.jfje), QVariant::fromValue(l.dfje), l.xjllcf, l.hh});
    // Opening moves the cursor, and each move would read a split; the flag defers this to the
    // single showSplit call after the labels.
    m_filling = true;
    ADOQuery1->open(std::move(shown));
    m_filling = false;
    setPeriodLabels(conditions.year, conditions.firstMonth, conditions.lastMonth);
    showSplit();
}

void Txjllgzdg::rebuild() {
    build(m_conditions);
}

std::optional<ledger::VoucherKey> Txjllgzdg::currentKey() const {
    // Narrows the base window's current voucher to the key the split functions take; empty when
    // the cursor is on no voucher.
    if (const auto k = currentVoucher())
        return ledger::VoucherKey{quint16(k->year), quint16(k->month), quint16(k->number)};
    return std::nullopt;
}

void Txjllgzdg::showSplit() {
    if (m_filling)
        return;
    const auto key = currentKey();
    if (key && m_splitShown && *key == *m_splitShown && ADOQuery2->isOpen())
        return;
    m_splitShown = key;
    guarded([&] {
        // With no voucher at the cursor, an empty list clears the lower grid.
        show_split_rows(*ADOQuery2,
                        key ? ledger::stored_split(connection(), *key) : std::vector<ledger::SplitRow>());
    });
}

void Txjllgzdg::BitBtn1Click() {
    // Reuses the condition dialog named xjllgzdg1, making it through the form factory only when
    // none exists. If it cannot be made, nothing happens.
    QWidget* dialog = find_or_make_form<QWidget>(
        QStringLiteral("xjllgzdg1"), [] { return formfactory::create(QStringLiteral("Txjllgzdg1")); });
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Txjllgzdg::BitBtn4Click() {
    const auto key = currentKey();
    if (!key)
        return;
    SysPublic& s = sys();
    // The voucher to split is passed through the shared state, set before the split window is made
    // with only the connection.
    s.voucher_year = key->kjnf;
    s.voucher_month = key->kjyf;
    s.voucher_no = key->pzbh;
    {
        // Scoped so the split window is gone before its stored marks are read back.
        Txjllcf split(&connection());
        dialogs::exec(&split);
    }
    guarded([&] {
        // The marks as the split left them in the database.
        const QHash<int, int> marks = ledger::split_marks(connection(), *key);
        // Cleared because the split has just changed, although the cursor returns to the same
        // voucher.
        m_splitShown.reset();
        // Kept as the fallback position if the voucher cannot be found again.
        const int first = ADOQuery1->recNo();
        m_filling = true;
        // Controls stay off and showSplit stays silent while the loop walks every row.
        ADOQuery1->disableControls();
        for (ADOQuery1->first(); !ADOQuery1->eof(); ADOQuery1->next()) {
            const ledger::VoucherKey k{quint16(ADOQuery1->asInt(QStringLiteral("kjnf"))),
                                       quint16(ADOQuery1->asInt(QStringLiteral("kjyf"))),
                                       quint16(ADOQuery1->asInt(QStringLiteral("pzbh")))};
            const int pzfl = ADOQuery1->asInt(QStringLiteral("pzfl"));
            // Only lines of this voucher whose pzfl has a stored mark change. With marks {2: 1},
            // only the line with pzfl 2 gets xjllcf 1.
            if (k == *key && marks.contains(pzfl))
                ADOQuery1->setValue(QStringLiteral("xjllcf"), marks.value(pzfl));
        }
        ADOQuery1->post();
        ADOQuery1->enableControls();
        m_filling = false;
        // The voucher's first line.
        db::LocateOptions options;
        // If the voucher is no longer found, the cursor returns to the record it was on before the
        // split.
        if (!ADOQuery1->locate(QStringLiteral("kjnf;kjyf;pzbh"), {key->kjnf, key->kjyf, key->pzbh}, options))
            ADOQuery1->setRecNo(first);
        showSplit();
    });
}
