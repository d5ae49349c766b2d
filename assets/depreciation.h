#pragma once
// The monthly depreciation of one asset card by its method: the routine the
// card editor shows and the monthly run books. It is exact decimal
// arithmetic over the card's values, with the period's workload handed in
// for the units-of-production method; it reads and writes nothing itself.

#include "money.h"

#include <QString>

#include <functional>
#include <optional>

namespace assets {

// The four methods, by the names the cards store.
namespace method {
inline const QString straightLine = QStringLiteral("年平均折旧法");
inline const QString sumOfYears = QStringLiteral("年数总和法");
inline const QString doubleDeclining = QStringLiteral("双倍余额递减法");
inline const QString unitsOfProduction = QStringLiteral("工作量法");
} // namespace method

// The names in the order the card editor offers them.
QStringList depreciation_methods();

// What the routine reads of a card.
struct DepreciationBasis {
    QString gzbh; // asset number, for the workload lookup
    Money gzyz;   // cost
    Money ljzj;   // accumulated depreciation (double declining balance only)
    Rate yjczl;   // expected residual rate in percent
    int yjyf = 0; // expected months, or the expected total workload
    int ytyf = 0; // months depreciated so far (sum of the years' digits only)
};

struct Depreciation {
    Rate rate;    // monthly rate in percent: the 6-place rate times 100
    Money amount; // monthly amount
    bool operator==(const Depreciation&) const = default;
};

// The period's workload of an asset number; nothing when it has no row.
using WorkloadLookup = std::function<std::optional<qint64>(const QString& gzbh)>;

// The rate and amount of a card by `method` (compared as exact text). The
// rate is rounded to six places and the amount to the cent, both half away
// from zero, and the amount uses the rounded rate. An unknown method, an
// expected life (or workload) not above 0, or a units-of-production card
// without a workload row give 0 and 0.
Depreciation calc_monthly_depreciation(const DepreciationBasis& card, const QString& method,
                                       const WorkloadLookup& workload = {});

// The expected residual value: cost times the residual rate in percent, to
// the cent, half away from zero.
Money residual_value(Money gzyz, Rate yjczl);

// Year * 12 + month: the period index of the asset tables.
inline int period_index(int year, int month) {
    return year * 12 + month;
}

} // namespace assets
