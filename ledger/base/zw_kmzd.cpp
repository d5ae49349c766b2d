/*
 * Shows the chart of accounts one class at a time: the selected tab sets the class parameter of
 * the account query, and the code tree displays that query's rows. FormShow clears the hand-back
 * texts, takes the mode from open_mode and opens the currencies, the accounts of the tab's class
 * and the balance rows of cur_year; FormClose closes all three. Adding and changing go through the
 * account dialog, which gets the three sets, the tree and the class anew before each modal show.
 * Deleting asks the ledger rules first and then writes through them.
 */
#include "ledger/base/zw_kmzd.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/syspublic.h"
#include "ledger/base/chart.h"
#include "ledger/base/codetree.h"
#include "ledger/base/kmzddy.h"
#include "ledger/base/zw_kmzd1.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

Tzw_kmzd::Tzw_kmzd(db::Connection& connection, QWidget* parent)
    : ModalWindow(parent), m_connection(connection) {
    setWindowTitle(QStringLiteral("科目字典维护"));
    ADOQuery1 = new db::Query(&connection, this);
    // :param1 is the class zl; openClass binds it from the current tab before each open.
    ADOQuery1->setSql(QStringLiteral("select * from iteminfo where zl=:param1"));
    // Batch optimistic locking keeps edits cached in the set until a ledger save writes them,
    // which lets the account dialog cancel them with cancelUpdates.
    ADOQuery1->setLockType(db::LockType::BatchOptimistic);
    ADOQuery2 = new db::Query(&connection, this);
    ADOQuery2->setSql(QStringLiteral("select * from accountcount where kjnf=:kjnf"));
    ADOQuery2->setLockType(db::LockType::BatchOptimistic);
    ADOTable1 = new db::Query(&connection, this);
    ADOTable1->setSql(QStringLiteral("select * from moneyhl order by name"));

    TabSet1 = new QTabBar(this);
    // Tab index i shows class i + 1, so the tabs run from class 1 to kAccountClassCount, matching
    // currentClass and setCurrentClass.
    for (int zl = 1; zl <= ledger::kAccountClassCount; ++zl)
        TabSet1->addTab(ledger::account_class_name(zl));
    dxDBTreeList1 = new CodeTree(this);
    dxDBTreeList1->setQuery(ADOQuery1);
    dxDBTreeList1->tree()->addColumn(QStringLiteral("itembm"), QStringLiteral("科目编码"), 140);
    dxDBTreeList1->tree()->addColumn(QStringLiteral("itemmc"), QStringLiteral("科目名称"), 240);
    dxDBTreeList1->tree()->setSortColumn(0);

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(TabSet1);
    left->addWidget(dxDBTreeList1, 1);
    layout->addLayout(left, 1);
    auto* side = new QVBoxLayout;
    const QList<QPushButton*> b =
        addButtons(this, side,
                   {QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("增加同级"),
                    QStringLiteral("增加下级"), QStringLiteral("修 改"), QStringLiteral("删 除"),
                    QStringLiteral("列表查询")});
    BitBtn1 = b[0];
    BitBtn2 = b[1];
    BitBtn3 = b[2];
    BitBtn4 = b[3];
    BitBtn5 = b[4];
    BitBtn6 = b[5];
    BitBtn7 = b[6];
    layout->addLayout(side);
    connect(BitBtn1, &QPushButton::clicked, this, &Tzw_kmzd::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tzw_kmzd::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tzw_kmzd::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tzw_kmzd::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tzw_kmzd::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tzw_kmzd::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tzw_kmzd::BitBtn7Click);
    connect(dxDBTreeList1, &CodeTree::activated, this, &Tzw_kmzd::activated);
    // A tab change before FormShow has opened the accounts does nothing; after that, each change
    // reloads the tree with the new class.
    connect(TabSet1, &QTabBar::currentChanged, this, [this] {
        if (ADOQuery1->isOpen())
            openClass();
    });
    resize(560, 480);
}

Tzw_kmzd::Tzw_kmzd(QWidget* parent) : Tzw_kmzd(dm1->ADOConnection1, parent) {}

// Prefers the dialog the form factory keeps under the name Tzw_kmzd1; only when there is none does
// it build its own child dialog, once, and reuse it afterwards.
Tzw_kmzd1* Tzw_kmzd::editor() {
    if (auto* shared = qobject_cast<Tzw_kmzd1*>(formfactory::autoWindow(QStringLiteral("Tzw_kmzd1"))))
        return shared;
    if (!m_ownEditor)
        m_ownEditor = new Tzw_kmzd1(this);
    return m_ownEditor;
}

int Tzw_kmzd::currentClass() const {
    return TabSet1->currentIndex() + 1;
}

void Tzw_kmzd::setCurrentClass(int zl) {
    TabSet1->setCurrentIndex(zl - 1);
}

void Tzw_kmzd::FormShow() {
    SysPublic& s = sys();
    s.return_text.clear();
    s.return_text2.clear();
    // An open_mode outside 1 to 3, for example 0 or 4, falls back to maintaining the chart.
    m_mode = s.open_mode >= chart_mode_maintain && s.open_mode <= chart_mode_pick_detail
                 ? int(s.open_mode)
                 : int(chart_mode_maintain);
    ADOTable1->open();
    // The accounts of the current tab open before the balance rows, which are bound to cur_year
    // through :kjnf.
    openClass();
    ADOQuery2->setParam(QStringLiteral("kjnf"), s.cur_year);
    ADOQuery2->open();
    dxDBTreeList1->tree()->setFocus();
}

void Tzw_kmzd::FormClose() {
    ADOQuery1->close();
    ADOQuery2->close();
    ADOTable1->close();
}

void Tzw_kmzd::openClass() {
    // Closing first lets the new class binding take effect on the next open.
    ADOQuery1->close();
    ADOQuery1->setParam(QStringLiteral("param1"), currentClass());
    ADOQuery1->open();
}

void Tzw_kmzd::returnRow() {
    SysPublic& s = sys();
    // With no accounts in the class, both texts become empty instead of reading a missing row.
    s.return_text = ADOQuery1->isEmpty() ? QString() : ADOQuery1->asString(QStringLiteral("itembm"));
    s.return_text2 = ADOQuery1->isEmpty() ? QString() : ADOQuery1->asString(QStringLiteral("itemmc"));
}

void Tzw_kmzd::BitBtn1Click() {
    returnRow();
    accept();
}

void Tzw_kmzd::BitBtn2Click() {
    reject();
}

void Tzw_kmzd::activated() {
    // Double-click by mode: 1 opens the focused account for change, 2 picks any account, 3 picks
    // only a focused row with no children; on a parent row in mode 3 nothing happens.
    switch (m_mode) {
    case chart_mode_maintain:
        BitBtn5Click();
        break;
    case chart_mode_pick_any:
        BitBtn1Click();
        break;
    default:
        if (dxDBTreeList1->hasRows() && !dxDBTreeList1->focusedHasChildren())
            BitBtn1Click();
        break;
    }
}

void Tzw_kmzd::keyPressEvent(QKeyEvent* event) {
    // Escape hands back the focused account and accepts, just as 确定 does, rather than cancelling.
    if (event->key() == Qt::Key_Escape) {
        BitBtn1Click();
        return;
    }
    ModalWindow::keyPressEvent(event);
}

void Tzw_kmzd::showEditor(int mode) {
    // open_mode carries the edit mode to the dialog. The sets, the tree and the tab's class are
    // handed over every time, because the dialog may be the shared one.
    sys().open_mode = quint16(mode);
    Tzw_kmzd1* d = editor();
    d->setChart({&m_connection, ADOQuery1, ADOQuery2, ADOTable1, dxDBTreeList1, currentClass()});
    d->showModal();
}

void Tzw_kmzd::BitBtn3Click() {
    showEditor(ledger::edit_mode_add_sibling);
}

void Tzw_kmzd::BitBtn4Click() {
    // With no accounts in the class there is nothing to add under.
    if (!dxDBTreeList1->hasRows())
        return;
    // The ledger rules decide from the focused account's level kmjc and its code whether it may
    // get a child; a non-empty text is the reason shown instead.
    const QString refusal = ledger::add_child_refusal(m_connection, ADOQuery1->asInt(QStringLiteral("kmjc")),
                                                      ADOQuery1->asString(QStringLiteral("itembm")));
    if (!refusal.isEmpty()) {
        dialogs::inform(this, refusal, dialogs::captions::notice);
        return;
    }
    showEditor(ledger::edit_mode_add_child);
}

void Tzw_kmzd::BitBtn5Click() {
    if (dxDBTreeList1->hasRows())
        showEditor(ledger::edit_mode_change);
}

void Tzw_kmzd::BitBtn6Click() {
    if (!dxDBTreeList1->hasRows())
        return;
    const QString code = ADOQuery1->asString(QStringLiteral("itembm"));
    // The refusal also weighs whether the focused account has children in the tree.
    const QString refusal = ledger::delete_refusal(m_connection, code, dxDBTreeList1->focusedHasChildren());
    if (!refusal.isEmpty()) {
        dialogs::inform(this, refusal, dialogs::captions::notice);
        return;
    }
    // The question is asked only after the rules allow the deletion.
    if (!dialogs::okCancel(this, QStringLiteral("提示"), QStringLiteral("科目删除后不可恢复，确认要删除？")))
        return;
    try {
        // Deletes the account and its balance rows for cur_year through both cached sets; a
        // database error is shown and the window stays open.
        ledger::delete_account(m_connection, *ADOQuery1, *ADOQuery2, code, sys().cur_year);
    } catch (const db::Error& e) {
        show_save_error(e, this);
    }
}

void Tzw_kmzd::BitBtn7Click() {
    // The list view lives on the stack only for its modal show.
    Tkmzddy list(m_connection, this);
    list.showModal();
}
