#pragma once
// Display patterns for exact decimals, with the meaning the program's pattern
// strings have always had: up to three sections "positive;negative;zero"
// (further sections are ignored), '0' a digit always shown, '#' a digit shown
// only when significant, '.' the decimal point (left out when no decimals
// follow it), ',' anywhere in the integer part switching on thousands
// grouping, text in quotes and any other character shown as it is.
//
//   "##,###.00;-##,###.00;#;#"   1234.5 -> "1,234.50", -3 -> "-3.00", 0 -> ""
//   "0.##"                        1.50 -> "1.5", 0 -> "0"
//   "#.##"                        0.5 -> ".5", 0 -> ""
//
// A value is rounded half away from zero to the decimals of its section; a
// value that rounds to zero takes the zero section when there is one.

#include "platform/money/money.h"

#include <QString>
#include <QStringView>

inline constexpr char kMoneyDisplayFormat[] = "##,###.00;-##,###.00;#;#";

// value = scaled / 10^places.
QString formatDecimal(QStringView pattern, qint64 scaled, int places);

// The pattern in the number-format notation of spreadsheet files
// ("#,##0.00;-#,##0.00;"), so that a value exported as a number shows there
// as it prints; literal text is quoted. An empty pattern gives "" (the
// spreadsheet's general format).
QString spreadsheetNumberFormat(QStringView pattern);

inline QString formatMoney(QStringView pattern, Money m) {
    return formatDecimal(pattern, m.cents(), 2);
}
inline QString formatMoney(Money m) {
    return formatMoney(QString::fromLatin1(kMoneyDisplayFormat), m);
}
inline QString formatRate(QStringView pattern, Rate r) {
    return formatDecimal(pattern, r.micros(), 6);
}
inline QString formatInteger(QStringView pattern, qint64 v) {
    return formatDecimal(pattern, v, 0);
}
