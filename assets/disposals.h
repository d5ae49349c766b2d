#pragma once
// Disposals (`gdzc_jc`): at most one per card; while it exists the card's
// `zxyf` holds the period of its date, from which on the card leaves the
// card list, the monthly run and the asset queries. A disposal cannot be
// changed or deleted once its period (or a later one) has been run, and no
// disposal may date a card out of a period that has been run already.
// Saves and deletes check again under the set's write lock.

#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/money/money.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace assets {

struct Disposal {
    QString gzbh;
    QDateTime rq; // invalid when empty
    QString zjbm; // decrease method, may be empty
    Money qlsr;   // cleanup income
    Money qlfy;   // cleanup cost
    QString bz;   // remark
    bool operator==(const Disposal&) const = default;
};

namespace disposal_text {
inline const QString noAsset = QStringLiteral("请输入固定资产编号。    ");
inline const QString alreadyAdded = QStringLiteral("该资产减少变动单已经录入过。  ");
inline const QString alreadyChanged = QStringLiteral("该资产减少变动单已经录入过。。  ");
inline const QString noDate = QStringLiteral("请输入固定资产减少日期。   ");
inline const QString runNoChange = QStringLiteral("本月已经折旧不能修改。 ");
inline const QString runNoDelete = QStringLiteral("本月已经折旧不能删除。 ");
inline const QString gone = QStringLiteral("该资产减少变动单已被删除。   ");
} // namespace disposal_text

// A new disposal of the day.
Disposal new_disposal(const QDate& today);
// The disposal of a card, or nothing.
std::optional<Disposal> read_disposal(db::Connection& connection, const QString& gzbh);

// The refusal of "修改" / "删除" of a stored disposal: its period or a later
// one has been run.
QString disposal_change_refusal(db::Connection& connection, const Disposal& stored);
QString disposal_delete_refusal(db::Connection& connection, const Disposal& stored);

enum class DisposalField { Asset, Date, Income, Cost };
struct DisposalRefusal {
    QString text; // empty: the disposal may be saved
    DisposalField focus = DisposalField::Asset;
    bool isEmpty() const { return text.isEmpty(); }
};

// The checks of a save in their order: no asset, the asset's disposal made
// already (`loaded`: the disposal as opened, nothing for a new one), no
// date, a date before a period that has been run, and an amount past the
// range of an amount ("清理收入超出金额的范围").
DisposalRefusal disposal_refusal(db::Connection& connection, const Disposal& d,
                                 const std::optional<Disposal>& loaded);

// Saves the disposal and sets the card's disposal period (a disposal moved
// to another card returns the first one to service), after the checks once
// more under the lock. Returns the refusal with nothing written. Saves and
// deletes need the right to the asset cards (bz9) of the login state.
QString save_disposal(db::Connection& connection, const Disposal& d, const std::optional<Disposal>& loaded,
                      const SysPublic& state = sys());

// Deletes the disposal and returns its card to service, unless its period
// has been run meanwhile (the refusal) or it is gone.
QString delete_disposal(db::Connection& connection, const Disposal& stored, const SysPublic& state = sys());

} // namespace assets
