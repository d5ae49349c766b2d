/*
 * Lists the current period's unposted lines for review. It offers batch review of the lines still
 * unreviewed, single review in the voucher window, printing, and a query dialog. The fhbz
 * parameter decides whether reviewed lines are shown too. Batch review sends the ids the list
 * shows and rereads the list afterwards, whether or not it failed. registerReviewListTemplate
 * gives the print layout under the same key "pzsh" that printing uses.
 */
#include "ledger/review/pzsh.h"

#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "ledger/rules/review.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/controls/dbgrid.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/displayformat.h"

#include <QDialog>
#include <QPushButton>

namespace {

const QString kFormKey = QStringLiteral("pzsh");

// The list's statement; `id` names each line for the batch review.
const QString kListSql = QStringLiteral(
    "select id,kjnf,kjyf,pzbh,pzfl,rq,itembm,pzzy,jfje,dfje,fhbz,jzbz,wbjf,hl,total,linecount,zd,fh,jz,fjs  "
    "from account "
    "where jzbz=0 and fhbz <= :fhbz and kjnf=:kjnf and kjyf=:kjyf  order by kjnf,kjyf,pzbh,pzfl ");

} // namespace

Tpzsh::Tpzsh(db::Connection* connection, QWidget* parent)
    : VoucherListWindow(connection, QStringLiteral("pzsh"), QStringLiteral("凭证审核"), kListSql, true, true,
                        parent) {
    // With fhbz at 1, both unreviewed lines (0) and reviewed lines (1) are listed, and only
    // unposted lines are ever listed.
    m_list->query()->setParam(QStringLiteral("fhbz"), 1);
    const QList<QPushButton*> b =
        layOut(nullptr, {QStringLiteral("批量审核"), QStringLiteral("单张审核"), QStringLiteral("打印凭证"),
                         QStringLiteral("查询条件"), QStringLiteral("返回")});
    BitBtn1 = b[0];
    BitBtn2 = b[1];
    BitBtn3 = b[2];
    BitBtn4 = b[3];
    BitBtn5 = b[4];
    connect(BitBtn1, &QPushButton::clicked, this, &Tpzsh::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tpzsh::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tpzsh::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tpzsh::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
    connect(grid(), &controls::DBGrid::rowDoubleClicked, this, [this] { BitBtn2Click(); });
}

void Tpzsh::openMonth(int year, int month, bool unreviewedOnly) {
    // Setting fhbz to 0 limits the list to lines not yet reviewed.
    m_list->query()->setParam(QStringLiteral("fhbz"), unreviewedOnly ? 0 : 1);
    m_list->open(year, month);
}

void Tpzsh::BitBtn1Click() {
    if (m_list->isEmpty())
        return;
    db::Query* q = m_list->query();
    // The lines the list shows to be reviewed: any of them another desktop
    // changed since is told as such.
    QList<qint64> ids;
    ids.reserve(q->recordCount());
    const int id = q->fieldIndex(QStringLiteral("id")), reviewed = q->fieldIndex(QStringLiteral("fhbz"));
    const int posted = q->fieldIndex(QStringLiteral("jzbz"));
    // Only lines still unreviewed and unposted are sent. Lines shown as reviewed are skipped.
    for (int row = 0; row < q->recordCount(); ++row)
        if (q->valueAt(row, reviewed).toInt() == 0 && q->valueAt(row, posted).toInt() == 0)
            ids << q->valueAt(row, id).toLongLong();
    ledger::ReviewOutcome outcome;
    try {
        outcome = ledger::batch_review(m_connection, sys(), ids);
    } catch (const db::Error& e) {
        // Nothing was written; the list shows the lines as they are.
        m_list->reread();
        show_db_error(e, this);
        return;
    }
    m_list->reread();
    // The main message comes first, then the notice about lines changed elsewhere. Empty texts are
    // skipped.
    for (const QString& text : {outcome.message, outcome.listOutOfDate})
        if (!text.isEmpty())
            show_info(text);
}

void Tpzsh::BitBtn2Click() {
    m_list->openVoucher(Tzw_kjpz::voucher_mode_review);
}

void Tpzsh::BitBtn3Click() {
    print_dataset(m_list->query(), kFormKey);
}

void Tpzsh::BitBtn4Click() {
    // An existing "pzsh1" form is reused, or one is made by the factory. If the factory does not
    // give a QDialog, the cast yields null and nothing opens.
    auto* dialog = find_or_make_form<QDialog>(QStringLiteral("pzsh1"), [] {
        return qobject_cast<QDialog*>(formfactory::create(QStringLiteral("Tpzsh1")));
    });
    if (dialog)
        dialogs::exec(dialog);
}

void registerReviewListTemplate() {
    // Registered under "pzsh", the same key that BitBtn3Click passes to print_dataset.
    registerDefaultTemplate(kFormKey, [] {
        const QString money = QString::fromLatin1(kMoneyDisplayFormat);
        const auto left = report::HAlign::Left;
        const auto right = report::HAlign::Right;
        return listTemplate(
            QStringLiteral("凭证审核"),
            {{QStringLiteral("日期"), QStringLiteral("rq_date"), 220, QStringLiteral("yyyy-MM-dd"), left},
             {QStringLiteral("凭证号"), QStringLiteral("pzbh"), 140, QString(), left},
             {QStringLiteral("科目编码"), QStringLiteral("itembm"), 220, QString(), left},
             {QStringLiteral("科目名称"), QStringLiteral("kmmc"), 420, QString(), left},
             {QStringLiteral("摘要"), QStringLiteral("pzzy"), 420, QString(), left},
             {QStringLiteral("借方金额"), QStringLiteral("jfje"), 260, money, right},
             {QStringLiteral("贷方金额"), QStringLiteral("dfje"), 260, money, right},
             {QStringLiteral("制单"), QStringLiteral("zd"), 160, QString(), left}},
            true);
    });
}
