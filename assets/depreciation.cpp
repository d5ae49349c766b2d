/*
 * Computes monthly depreciation in integer arithmetic. Money is held in cents, rates in
 * millionths, and intermediate products in 128-bit integers, with one rounding per result.
 * calc_monthly_depreciation gives the rate and the amount for one of the four methods.
 * monthly_booking applies the run's cases on top of that and returns the amount booked, the new
 * accumulated depreciation and the new count of months done.
 */
#include "assets/depreciation.h"

#include <QStringList>

namespace assets {

namespace {

constexpr qint64 kMicros = 1000000;
// 100 percent in millionths of a percent.
constexpr qint64 kWholeInPercentMicros = 100 * kMicros;

// The 6-place rate numerator / denominator, as millionths.
qint64 round6(__int128 numerator, __int128 denominator) {
    return roundedQuotient(numerator * kMicros, denominator);
}

// 1 - c, where c is the residual rate in percent: as a fraction of
// kWholeInPercentMicros.
qint64 depreciableShare(Rate yjczl) {
    // For example, a 5% residual rate gives 95,000,000.
    return kWholeInPercentMicros - yjczl.micros();
}

Depreciation result(qint64 rateMicros, __int128 amountNumerator, __int128 amountDenominator) {
    // The rate, a fraction in millionths, is multiplied by 100 to become a percent in millionths.
    return {Rate::fromMicros(rateMicros * 100),
            Money::fromCents(roundedQuotient(amountNumerator, amountDenominator))};
}

} // namespace

QStringList depreciation_methods() {
    return {method::straightLine, method::sumOfYears, method::doubleDeclining, method::unitsOfProduction};
}

Depreciation calc_monthly_depreciation(const DepreciationBasis& card, const QString& m,
                                       const WorkloadLookup& workload) {
    const qint64 n = card.yjyf;
    // With no expected months, every method returns the default result, which also keeps the
    // divisions below away from zero.
    if (n <= 0)
        return {};
    const __int128 cost = card.gzyz.cents();
    const qint64 share = depreciableShare(card.yjczl);
    if (m == method::straightLine) {
        // r = (1 - c) / n
        const qint64 r = round6(share, __int128(kWholeInPercentMicros) * n);
        return result(r, cost * r, kMicros);
    }
    if (m == method::sumOfYears) {
        // r = (n - 12k) / (n (n + 12) / 2), k the whole years already depreciated
        const qint64 k = card.ytyf / 12;
        const qint64 r = round6(__int128(2) * (n - 12 * k), __int128(n) * (n + 12));
        return result(r, cost * share * r, __int128(kWholeInPercentMicros) * kMicros);
    }
    if (m == method::doubleDeclining) {
        // Applied to net value, ignoring the residual rate: with n = 60 this is 33333 millionths.
        const qint64 r = round6(2, n);
        return result(r, __int128(card.gzyz.cents() - card.ljzj.cents()) * r, kMicros);
    }
    if (m == method::unitsOfProduction) {
        // A missing lookup, or no workload for the card, gives the empty result.
        const std::optional<qint64> units = workload ? workload(card.gzbh) : std::nullopt;
        if (!units)
            return {};
        return result(0, cost * share * *units, __int128(kWholeInPercentMicros) * n);
    }
    return {};
}

MonthlyBooking monthly_booking(const RunCard& card) {
    const DepreciationBasis& b = card.basis;
    Depreciation d = calc_monthly_depreciation(b, card.method, [&](const QString&) { return card.workload; });
    const Money net = b.gzyz - b.ljzj;
    const Money residual = residual_value(b.gzyz, b.yjczl);
    const qint64 units = card.method == method::unitsOfProduction ? card.workload.value_or(0) : 1;
    // Nothing is booked in the entry period, for a state that is not depreciated, at or below the
    // residual, or once the expected months are done.
    if (card.enteredThisPeriod || !card.stateDepreciates || net <= residual || b.yjyf == b.ytyf)
        d = {};
    else if (net - d.amount < residual || b.yjyf - b.ytyf == units)
        d.amount = net - residual;
    const qint64 ytyf = d.amount.isZero() ? b.ytyf : b.ytyf + units;
    return {d, b.ljzj + d.amount, ytyf};
}

Money residual_value(Money gzyz, Rate yjczl) {
    // For example, 10,000.00 at 5% gives 500.00.
    return Money::fromCents(roundedQuotient(__int128(gzyz.cents()) * yjczl.micros(), kWholeInPercentMicros));
}

} // namespace assets
