/*
 * Shows and edits the opening figures of one year through ledger::OpeningRows, whose rows query
 * the grid reads through a KeptRowsModel. A row's pending figures are written when the cursor
 * leaves it (currentRowChanged runs rowChanged), before a button acts on the row (postRow), and
 * before a year is read or the window closes (leaveRow). A refused write drops what was typed and
 * may lock the figure columns through setRights. The three breakdown buttons follow the current
 * row's flags, and "平衡" walks the written figures level by level.
 */
#include "ledger/base/kmqc.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "ledger/base/bmqc.h"
#include "ledger/base/keptrows.h"
#include "ledger/base/modalwindow.h"
#include "ledger/base/wbqc.h"
#include "ledger/base/xmqc.h"
#include "platform/controls/dbgrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The object name find() looks for through find_form, so at most one of these windows is found and
// reused.
const QString kName = QStringLiteral("kmqc");

} // namespace

Tkmqc::Tkmqc(db::Connection& connection, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_connection(connection),
      m_openings(new ledger::OpeningRows(connection, this)) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("帐务期初数据"));
    // Freed on close, so find() returns null once the window is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    ADOQuery1 = &m_openings->rows();
    m_model = new KeptRowsModel(ADOQuery1, this);
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(m_model);
    // Each entry gives the field, the caption, the width, whether the column shows money, and
    // whether it is shown at all.
    dxDBGrid1->setDeleteConfirmation(false);
    const struct {
        const char* field;
        const char* caption;
        int width;
        bool amount;
        bool visible;
    } columns[] = {{"itembm", "科目编码", 100, false, true},     {"kmmc", "科目名称", 160, false, true},
                   {"jhdmc", "方向", 40, false, true},           {"ncye", "年初余额", 110, true, true},
                   {"ljjf", "累计借方金额", 110, true, true},    {"ljdf", "累计贷方金额", 110, true, true},
                   {"qcye", "期初余额", 110, true, true},        {"fzhsmc", "辅助核算", 160, false, true},
                   {"wbncye", "年初外币余额", 100, true, false}, {"wbljjf", "外币累计借方", 100, true, false},
                   {"wbljdf", "外币累计贷方", 100, true, false}, {"wbqcye", "期初外币余额", 100, true, false},
                   {"wbhs", "外币核算", 40, false, false},       {"bmhs", "部门核算", 40, false, false},
                   {"xmhs", "项目核算", 40, false, false}};
    for (const auto& c : columns) {
        const QString field = QString::fromLatin1(c.field), caption = QString::fromUtf8(c.caption);
        controls::Column col = c.amount ? controls::amountColumn(field, caption, c.width)
                                        : controls::textColumn(field, caption, c.width);
        // Every column starts outside the Tab order; setRights puts back only the figures the year
        // may type in.
        col.tabStop = false;
        dxDBGrid1->addColumn(col.shown(c.visible));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dxDBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QList<QPushButton*> b =
        addButtons(this, buttons,
                   {QStringLiteral("部门期初"), QStringLiteral("项目期初"), QStringLiteral("外币期初"),
                    QStringLiteral("平衡"), QStringLiteral("返回")});
    BitBtnBmqc = b[0];
    BitBtnXmqc = b[1];
    BitBtnWbqc = b[2];
    BitBtnPh = b[3];
    BitBtnBack = b[4];
    layout->addLayout(buttons);
    // Off until rowChanged reads the current row's wbhs, bmhs and xmhs flags.
    for (QPushButton* flagged : {BitBtnBmqc, BitBtnXmqc, BitBtnWbqc})
        flagged->setEnabled(false);
    connect(BitBtnBmqc, &QPushButton::clicked, this, &Tkmqc::BitBtnBmqcClick);
    connect(BitBtnXmqc, &QPushButton::clicked, this, &Tkmqc::BitBtnXmqcClick);
    connect(BitBtnWbqc, &QPushButton::clicked, this, &Tkmqc::BitBtnWbqcClick);
    connect(BitBtnPh, &QPushButton::clicked, this, &Tkmqc::BitBtnPhClick);
    connect(BitBtnBack, &QPushButton::clicked, this, &Tkmqc::BitBtnBackClick);
    // A row is written as soon as the cursor leaves it.
    connect(ADOQuery1, &db::Query::currentRowChanged, this, &Tkmqc::rowChanged);
    resize(900, 520);
}

// Uses the data module's connection.
Tkmqc::Tkmqc(QWidget* parent) : Tkmqc(dm1->ADOConnection1, parent) {}

Tkmqc* Tkmqc::find() {
    return qobject_cast<Tkmqc*>(find_form(kName));
}

// A db::Error from post or write leaves this method unhandled; a refusal text is handled here
// instead.
void Tkmqc::writeRow() {
    ADOQuery1->post();
    const QString refusal = m_openings->write();
    if (!refusal.isEmpty())
        refuseTyping(refusal);
}

// On a failed write the pending edit stays in the set and the keyboard goes back to the grid, so
// the operator can correct it.
bool Tkmqc::postRow() {
    try {
        writeRow();
    } catch (const db::Error& e) {
        show_row_write_error(e, this);
        backToGrid();
        return false;
    }
    return true;
}

bool Tkmqc::leaveRow() {
    try {
        writeRow();
    } catch (const db::Error& e) {
        // A row another desktop changed since can never be written as
        // typed: the operator may drop it and go.
        if (!drop_refused_row(e, this))
            return false;
        ADOQuery1->cancelUpdates();
    }
    return true;
}

void Tkmqc::refuseTyping(const QString& refusal) {
    // The figures can never be written as typed: they go back to what is
    // stored, and nothing more can be typed in; a figure past the range
    // alone goes back, and the year can still be typed in.
    const bool pastRange = !m_openings->pastRange().isEmpty();
    ADOQuery1->cancelUpdates();
    if (!pastRange)
        setRights({});
    show_info(refusal);
    backToGrid();
}

void Tkmqc::backToGrid() {
    // After a message or a dialog the keyboard is in the grid again, on the
    // cell it shows as current: the row the data set stands on, the column
    // the grid stood in. A window not active yet gives the grid the keyboard
    // once it is.
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    // While a cell editor is open, the cell stays where it is and only the focus returns.
    if (!dxDBGrid1->isEditing())
        dxDBGrid1->setCurrentCell(ADOQuery1->currentIndex(), std::max(0, dxDBGrid1->currentColumn()));
    dxDBGrid1->setFocus(Qt::OtherFocusReason);
}

bool Tkmqc::openYear(int year) {
    // The old year's pending row is written first; if it stays pending, the new year is not read.
    if (m_openings->isOpen() && !leaveRow())
        return false;
    try {
        m_openings->open(year);
    } catch (const db::Error& e) {
        show_db_error(e, this);
        return false;
    }
    setRights(ledger::opening_rights(sys(), year));
    // Refreshes the breakdown buttons for the row the reopened set stands on.
    rowChanged();
    // The keyboard starts on the first figure the year may type in.
    for (const char* field : {"ncye", "ljjf"})
        if (const int c = dxDBGrid1->columnOfField(QString::fromLatin1(field));
            !dxDBGrid1->column(c).readOnly) {
            dxDBGrid1->setCurrentCell(ADOQuery1->currentIndex(), c);
            break;
        }
    dxDBGrid1->setFocus();
    return true;
}

void Tkmqc::setRights(const ledger::OpeningRights& rights) {
    m_rights = rights;
    for (const auto& [field, editable] :
         {std::pair{"ncye", rights.yearOpening}, std::pair{"ljjf", rights.accumulated},
          std::pair{"ljdf", rights.accumulated}}) {
        const int c = dxDBGrid1->columnOfField(QString::fromLatin1(field));
        controls::Column col = dxDBGrid1->column(c);
        col.readOnly = !editable;
        // Enter and Tab go from figure to figure and on to the next account.
        col.tabStop = editable;
        dxDBGrid1->setColumn(c, col);
    }
}

void Tkmqc::rowChanged() {
    // Only a row left with changes is written; a write error is shown, but the cursor still moves.
    if (ADOQuery1->isModified()) {
        try {
            const QString refusal = m_openings->write();
            if (!refusal.isEmpty())
                refuseTyping(refusal);
        } catch (const db::Error& e) {
            show_row_write_error(e, this);
        }
    }
    // Without rows, every breakdown button is off, whatever the flags were.
    const bool any = ADOQuery1->isOpen() && !ADOQuery1->isEmpty();
    BitBtnWbqc->setEnabled(any && ADOQuery1->asInt(QStringLiteral("wbhs")) != 0);
    BitBtnBmqc->setEnabled(any && ADOQuery1->asInt(QStringLiteral("bmhs")) != 0);
    BitBtnXmqc->setEnabled(any && ADOQuery1->asInt(QStringLiteral("xmhs")) != 0);
}

QString Tkmqc::detailAccount() {
    // The row is written before any dialog opens on it; if the write fails, nothing opens.
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty() || !postRow())
        return QString();
    const QString code = ADOQuery1->asString(QStringLiteral("itembm")).trimmed();
    // A non-detail account returns empty, and the button does nothing.
    if (!ledger::is_detail_account({m_connection, sys()}, code))
        return QString();
    SysPublic& s = sys();
    // The shared state carries the account code and the year to the breakdown dialog.
    s.return_text = code;
    s.open_mode = quint16(m_openings->year());
    return code;
}

void Tkmqc::BitBtnBmqcClick() {
    if (detailAccount().isEmpty())
        return;
    Tbmqc dialog(m_connection, this);
    // Department and project openings may be typed only when the year-opening right is held.
    dialog.setEditable(m_rights.yearOpening);
    dialog.showModal();
    backToGrid();
}

void Tkmqc::BitBtnXmqcClick() {
    if (detailAccount().isEmpty())
        return;
    Txmqc dialog(m_connection, this);
    dialog.setEditable(m_rights.yearOpening);
    dialog.showModal();
    backToGrid();
}

void Tkmqc::BitBtnWbqcClick() {
    if (detailAccount().isEmpty())
        return;
    // The foreign dialog edits ADOQuery1 itself under the same rights, so postRow afterwards
    // writes what it changed.
    Twbqc dialog(*ADOQuery1, m_rights, this);
    dialog.showModal();
    postRow();
    backToGrid();
}

void Tkmqc::BitBtnPhClick() {
    // The check runs on written figures only; a failed write stops it.
    if (!postRow() || !ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    const ledger::OpeningCheck check = m_openings->check(ledger::CodeLevels(sys().code_len));
    switch (check.kind) {
    case ledger::WalkResult::ChildrenDiffer:
        // check.row counts the walk's rows, which follow the data set's order from 0; the record
        // number passed here is one more.
        ADOQuery1->setRecNo(check.row + 1);
        dialogs::warn(this, check.text);
        break;
    case ledger::WalkResult::Unbalanced:
        ADOQuery1->first();
        dialogs::warn(this, check.text);
        break;
    case ledger::WalkResult::Balanced:
        ADOQuery1->first();
        dialogs::inform(this, check.text, dialogs::captions::notice);
        break;
    }
    // Brings the window back in front after the message box.
    activateWindow();
    backToGrid();
}

void Tkmqc::BitBtnBackClick() {
    close();
}

void Tkmqc::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window through closeEvent, so pending figures are written or kept as for
    // "返回".
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tkmqc::closeEvent(QCloseEvent* event) {
    // What was typed stays on screen when it could not be written, unless
    // the operator drops a row another desktop changed since.
    if (m_openings->isOpen() && !leaveRow()) {
        event->ignore();
        return;
    }
    // The rows are released only once nothing is left pending.
    m_openings->close();
    QWidget::closeEvent(event);
}
