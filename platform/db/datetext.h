#pragma once
// Dates kept as text: "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss[.zzz]", the form
// the data layer writes them in and PostgreSQL sends them in. Read without a
// time-zone lookup, which a year of lines would repeat for every line.
// Internal to the data layer.

#include <QDate>
#include <QTime>

namespace db {

inline char16_t dateTextCode(QChar c) {
    return c.unicode();
}
inline char16_t dateTextCode(char c) {
    return char16_t(uchar(c));
}

// False for any other text (the caller then reads it the slow way).
template <typename View> bool readDateText(View s, QDate& date, QTime& time) {
    auto at = [&s](qsizetype i) { return dateTextCode(s[i]); };
    auto digits = [&at](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = at(i);
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    if (s.size() < 10 || at(4) != u'-' || at(7) != u'-')
        return false;
    date = QDate(digits(0, 4), digits(5, 2), digits(8, 2));
    time = QTime(0, 0);
    if (s.size() > 10) {
        if (s.size() < 19 || (at(10) != u' ' && at(10) != u'T') || at(13) != u':' || at(16) != u':')
            return false;
        int ms = 0;
        if (s.size() > 19) {
            // Fractions of a second to the millisecond; nothing else may follow.
            if (at(19) != u'.' || s.size() == 20)
                return false;
            int scale = 100;
            for (qsizetype i = 20; i < s.size(); ++i) {
                const char16_t c = at(i);
                if (c < u'0' || c > u'9')
                    return false;
                ms += (c - u'0') * scale;
                scale /= 10;
            }
        }
        time = QTime(digits(11, 2), digits(14, 2), digits(17, 2), ms);
    }
    return date.isValid() && time.isValid();
}

} // namespace db
