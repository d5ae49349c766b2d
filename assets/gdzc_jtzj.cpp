/*
 * Two closing dialogs: one runs the month's depreciation through assets::run_depreciation, the
 * other reverses it through assets::reverse_depreciation. Each uses the given connection or,
 * without one, the shared one, together with sys(). A click on OK hands runRule a lambda, and
 * shown turns the run's RunOutcome into the ClosingOutcome the dialog shows.
 */
#include "assets/gdzc_jtzj.h"

#include "assets/depreciationrun.h"
#include "core/dm1pas.h"
#include "core/syspublic.h"

#include <QPushButton>

namespace {

// The outcome of a run as the closing dialogs show it: the message, then
// the dialog closes either way.
ledger::ClosingOutcome shown(const assets::RunOutcome& o) {
    ledger::ClosingOutcome c;
    // done maps to Closed and anything else to Failed; closeDialog is set in both cases.
    c.result = o.done ? ledger::ClosingOutcome::Closed : ledger::ClosingOutcome::Failed;
    c.message = o.message;
    c.closeDialog = true;
    return c;
}

} // namespace

Tgdzc_jtzj::Tgdzc_jtzj(db::Connection* connection, QWidget* parent)
    : TClosingDialog(QStringLiteral("本月计提折旧"),
                     {QStringLiteral("      进行此步工作以后，系统将根据固定资产卡片的相关数据，"),
                      QStringLiteral("   自动计算本期应该折旧的折旧金额。"),
                      QStringLiteral("      计提折旧之前，必须对采用工作量折旧的固定资产进行本"),
                      QStringLiteral("   期的工作量录入。")},
                     parent),
      m_connection(connection ? *connection : dm1->ADOConnection1) {
    connect(okButton(), &QPushButton::clicked, this, &Tgdzc_jtzj::BitBtn1Click);
}

void Tgdzc_jtzj::BitBtn1Click() {
    // The run is wrapped in a lambda, so it happens only when runRule calls it.
    runRule([this] { return shown(assets::run_depreciation(m_connection, sys())); });
}

Tgdzc_fjtzj::Tgdzc_fjtzj(db::Connection* connection, QWidget* parent)
    : TClosingDialog(QStringLiteral("反计提折旧"),
                     {QStringLiteral("       只有本期已经作了计提折旧，才能进行反计提折旧。")}, parent),
      m_connection(connection ? *connection : dm1->ADOConnection1) {
    connect(okButton(), &QPushButton::clicked, this, &Tgdzc_fjtzj::BitBtn1Click);
}

void Tgdzc_fjtzj::BitBtn1Click() {
    runRule([this] { return shown(assets::reverse_depreciation(m_connection, sys())); });
}
