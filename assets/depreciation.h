#pragma once
// The monthly depreciation of one asset card by its method, and what the
// monthly run books of it. `calc_monthly_depreciation` is the routine: the
// rate and amount of the card's method alone, which the card editor shows.
// `monthly_booking` is the run's: that amount after the run's own rules
// (nothing for a card entered this period, in a state that is not
// depreciated, at its residual value or fully depreciated; never below the
// residual value; the last period takes the remainder). Both are exact
// decimal arithmetic over the card's values, with the period's workload
// handed in for the units-of-production method; they read and write
// nothing.

#include "platform/money/money.h"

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

// What the run reads of a card beyond the routine's basis.
struct RunCard {
    DepreciationBasis basis;
    QString method;                 // zjff
    std::optional<qint64> workload; // the period's; nothing without a row
    bool enteredThisPeriod = false; // rzyf is the run's period
    bool stateDepreciates = true;   // the usage state's flag is not "不计提折旧"
};

struct MonthlyBooking {
    Depreciation booked; // the record's rate and amount; 0 and 0 for a skipped card
    Money ljzj;          // accumulated depreciation after the run
    qint64 ytyf = 0;     // months (or workload) depreciated after the run
    bool operator==(const MonthlyBooking&) const = default;
};

// The run's booking of one card: the routine's rate and amount, then, in
// this order, 0 and 0 for a card entered this period, in a state that is not
// depreciated, whose net value is at or below its residual value, or whose
// expected months are all depreciated; else the amount is cut to what takes
// the net value to the residual value, and the period that uses up the
// expected months (or workload) takes that whole remainder. The rate stays
// as computed. The months depreciated grow by one (by the period's workload
// for units of production) only when an amount is booked.
MonthlyBooking monthly_booking(const RunCard& card);

// The expected residual value: cost times the residual rate in percent, to
// the cent, half away from zero.
Money residual_value(Money gzyz, Rate yjczl);

// Year * 12 + month: the period index of the asset tables.
inline int period_index(int year, int month) {
    return year * 12 + month;
}

} // namespace assets
