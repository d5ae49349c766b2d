#pragma once
// The asset cards (`gdzc_kp`) and their accessories (`gdzc_kpfj`): reading a
// card, the number proposal, the checks of a save in their order, the save
// itself (a renamed card carries its depreciation records, workload and
// disposal) and the delete, which takes the card's accessories, workload
// and disposal with it.
//
// Saves and deletes run in one transaction under the set's write lock and
// check there again what they depend on, so a second desktop that ran the
// depreciation or deleted the card meanwhile is noticed.

#include "assets/depreciation.h"
#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/money/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace db {
class Reader;
}

namespace assets {

struct AssetCard {
    QString gzbh, gzmc, ggxh;
    QString lbbm, bmbm, zjbm, zkbm; // class, department, increase method, usage state
    QString cfwz;                   // location
    Money gzyz, ljzj;               // cost, accumulated depreciation
    QDate rq;                       // entry date; invalid when empty
    int rzyf = 0;                   // entry period index
    QString zjff;                   // depreciation method
    Rate yjczl;                     // expected residual rate, percent
    int yjyf = 0, ytyf = 0;         // expected and depreciated months (or workload)
    Rate yzjl;                      // monthly rate, percent
    Money yzje;                     // monthly amount
    QString dykm;                   // expense account
    int zxyf = 0;                   // disposal period, 0 in service

    DepreciationBasis basis() const { return {gzbh, gzyz, ljzj, yjczl, yjyf, ytyf}; }
    Money netValue() const { return gzyz - ljzj; }                 // 净值
    Money residual() const { return residual_value(gzyz, yjczl); } // 预计净残值
    bool operator==(const AssetCard&) const = default;
};

// A card as a new one starts: numbers at 0, no method, entered today.
AssetCard new_card(const QDate& today);

struct Accessory {
    QString sbmc, fjggxh, jldw;
    std::optional<Rate> sl;
    std::optional<Money> je;
    QDate syrq;
    QString bz;
};

// The card's columns as a select list, each after `alias` and a dot when one
// is given; the card read from a row of such a list that starts at column
// `first`. The list has card_column_count() columns.
QString card_select_list(const QString& alias = {});
int card_column_count();
AssetCard read_card_row(const db::Reader& reader, int first = 0);

// The card of that number, or nothing.
std::optional<AssetCard> read_card(db::Connection& connection, const QString& gzbh);
// The accessories of a card in line order.
QList<Accessory> read_accessories(db::Connection& connection, const QString& gzbh);

// The number a new card is offered: the number of cards plus one, at least
// four digits ("0004"); empty when a card already has that number.
QString propose_card_number(db::Connection& connection);

// True when the depreciation run has booked the card in any period.
bool card_has_records(db::Connection& connection, const QString& gzbh);

// The fields a refusal of the save puts the focus on.
enum class CardField {
    Number,
    Name,
    Class,
    Department,
    IncreaseMethod,
    State,
    Cost,
    EntryDate,
    Method,
    ExpectedMonths,
    MonthsDone,
    ExpenseAccount,
};

struct CardRefusal {
    QString text; // empty: the card may be saved
    CardField focus = CardField::Number;
    bool isEmpty() const { return text.isEmpty(); }
};

namespace card_text {
inline const QString noNumber = QStringLiteral("请输入固定资产编号。    ");
inline const QString numberTaken = QStringLiteral("固定资产编号重复,请重新输入。  ");
inline const QString noName = QStringLiteral("请输入固定资产名称。   ");
inline const QString noClass = QStringLiteral("请输入固定资产类别所属部门。   ");
inline const QString noDepartment = QStringLiteral("请输入固定资产所属部门。   ");
inline const QString noIncreaseMethod = QStringLiteral("请输入固定资产增减方式。   ");
inline const QString noState = QStringLiteral("请输入固定资产使用状况。   ");
inline const QString noCost = QStringLiteral("请输入固定资产入帐原值。   ");
inline const QString negativeNet = QStringLiteral("固定资产净值不能小于0。   ");
inline const QString noEntryDate = QStringLiteral("请输入固定资产入帐日期。   ");
inline const QString noMethod = QStringLiteral("请输入折旧方法。   ");
inline const QString noExpectedMonths = QStringLiteral("请输入固定资产预计使用月份。   ");
inline const QString tooManyMonths = QStringLiteral("已计提月份不能大于预计使用月份。   ");
inline const QString noExpenseAccount = QStringLiteral("请输入对应折旧科目。   ");
inline const QString residualMismatch = QStringLiteral("已达到计提使用月份,但净值不等于预计净残值。   ");
inline const QString depreciated = QStringLiteral("该资产已做过折旧，部分数据修改受限。   ");
inline const QString inUse = QStringLiteral("已使用不能删除。  ");
inline const QString gone = QStringLiteral("该固定资产卡片已被删除。   ");
} // namespace card_text

// The checks of a save in their order; the first that fails wins. `oldNumber`
// is the number the card had when it was opened (empty for a new card).
// Sets `rzyf` from the entry date on the way, as the save stores it.
CardRefusal card_refusal(db::Connection& connection, AssetCard& card, const QString& oldNumber);

// Saves `card` (its number trimmed) with its accessories: a new one when
// `loaded` is nothing, else the card that was opened as `loaded`. Only what
// differs from `loaded` is written, so values another desktop moved since
// (a run, another editor) are kept. Under the lock it checks again that
// the number is free and the card still there; once the card has
// depreciation records its valuation can no longer change. Accessories
// without a name are dropped, the others numbered 1..n; `accessoriesChanged`
// false keeps the stored lines (moved along with a renamed card). Returns
// the refusal with nothing written, or an empty text; throws db::Error with
// nothing written. Saves and deletes need the right to the asset cards
// (bz9) of the login state ("您没有使用授权！  " without it).
QString save_card(db::Connection& connection, AssetCard card, const std::optional<AssetCard>& loaded,
                  const QList<Accessory>& accessories, bool accessoriesChanged,
                  const SysPublic& state = sys());

// Deletes the card with its accessories, workload rows and disposal, unless
// it has depreciation records (asked under the lock): then the refusal.
QString delete_card(db::Connection& connection, const QString& gzbh, const SysPublic& state = sys());

} // namespace assets
