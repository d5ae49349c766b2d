/*
 * Checks a book's conditions before it is built and supplies its pieces: the start month against
 * the login state's opening and current period, the account range and the chart rows inside it,
 * the label texts, the detail options and the progress bar's steps. Each function stands alone and
 * keeps no state.
 */
#include "ledger/engine/bookconditions.h"

#include "core/syspublic.h"
#include "ledger/engine/linereader.h"

#include <algorithm>

namespace ledger {

// Year and month compare as a pair. With an opening period of 2024/3, 2024/2 is refused and 2025/1
// passes this test.
QString checkStartPeriod(int year, int startMonth) {
    const SysPublic& s = sys();
    if (year < s.open_year || (year == s.open_year && startMonth < s.open_month))
        return kStartBeforeOpening;
    if (year > s.cur_year || (year == s.cur_year && startMonth > s.cur_month))
        return kStartAfterCurrent;
    return QString();
}

QString checkAccountRange(const QString& startCode, const QString& endCode) {
    if (startCode.isEmpty() && endCode.isEmpty())
        return kChooseRange;
    // Text order is used here. When one bound is empty, the other is never compared against it.
    if (!startCode.isEmpty() && !endCode.isEmpty() && endCode < startCode)
        return kRangeOrder;
    return QString();
}

std::vector<Account> accountsInRange(db::Connection& connection, const QString& startCode,
                                     const QString& endCode) {
    QStringList where;
    QVariantList values;
    if (!startCode.isEmpty()) {
        where << QStringLiteral("itembm >= ?");
        values << startCode;
    }
    if (!endCode.isEmpty()) {
        where << QStringLiteral("itembm <= ?");
        values << endCode;
    }
    QString sql = QStringLiteral("select itembm, itemmc, jhd from iteminfo");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by itembm");
    std::vector<Account> out;
    db::Reader r(connection, sql, values);
    while (r.next())
        out.push_back({r.text(0), r.text(1), directionOfJhd(r.integer(2))});
    return out;
}

QString yearLabel(int year) {
    return QString::number(year) + QStringLiteral("年");
}

QString periodLabel(int firstMonth, int lastMonth) {
    return QString::number(firstMonth) + QStringLiteral("月--") + QString::number(lastMonth) +
           QStringLiteral("月");
}

DetailOptions detailOptions(int year, int firstMonth, int lastMonth, bool includeUnposted) {
    DetailOptions o;
    o.year = year;
    o.firstMonth = firstMonth;
    o.lastMonth = lastMonth;
    // A minimum of 0 takes in unposted lines as well as posted ones.
    o.minPosted = includeUnposted ? 0 : 1;
    o.expandContra = false;
    o.showAlways = true;
    return o;
}

int progressAfter(int done, int total) {
    // total / 10 to the nearest whole number, a half to the even one.
    const int whole = total / 10;
    const int rest = total % 10;
    const int k = rest > 5 || (rest == 5 && whole % 2 == 1) ? whole + 1 : whole;
    // With total 25: whole is 2 and rest is 5, and whole is even, so k = 2. At done 9 the bar
    // stands at 10 * (9 / 3) = 30. With total 0, k = 0, and the bar reaches the cap of 100 after
    // ten accounts.
    return std::min(100, 10 * (done / (k + 1)));
}

} // namespace ledger
