/*
 * Formats scaled decimal amounts with a pattern of up to three ';'-separated sections (positive,
 * negative, zero), and turns such a pattern into a spreadsheet number format. sections splits the
 * pattern, parse reduces one section to a Section, and render or spreadsheetSection builds output
 * from it. formatDecimal picks the section from the value rounded to the first section's decimals.
 */
#include "platform/money/displayformat.h"

#include <QList>

namespace {

// Splits at ';' outside quotes.
QList<QStringView> sections(QStringView pattern) {
    // Always returns at least one part, possibly empty. Example: "0;(0)" gives "0" and "(0)"; a
    // ';' inside quotes stays in its section.
    QList<QStringView> out;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out << pattern.mid(start, i - start);
            start = i + 1;
        }
    }
    out << pattern.mid(start);
    return out;
}

struct Section {
    QString prefix;       // literal text before the first placeholder
    QString suffix;       // literal text after the last placeholder
    int minIntDigits = 0; // '0's in the integer part, counted from the first one
    int decimals = 0;     // placeholders after the point
    int minDecimals = 0;  // up to the last '0' after the point
    bool grouping = false;
    bool hasDigits = false;
};

// Example: "#,#00.0# kg" gives grouping, minIntDigits 2, decimals 2, minDecimals 1 and suffix "
// kg". Once literal text follows the placeholders, any later placeholder is literal too. Literal
// text between placeholders is dropped, because each placeholder clears the suffix.
Section parse(QStringView s) {
    Section out;
    bool seenPoint = false;
    bool seenFirstZero = false;
    bool inSuffix = false;
    QChar quote;
    auto literal = [&](QChar c) { (out.hasDigits ? out.suffix : out.prefix) += c; };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        const bool digit = c == u'0' || c == u'#';
        if (digit && !inSuffix) {
            out.hasDigits = true;
            out.suffix.clear();
            if (seenPoint) {
                ++out.decimals;
                if (c == u'0')
                    out.minDecimals = out.decimals;
            } else if (c == u'0' || seenFirstZero) {
                seenFirstZero = true;
                ++out.minIntDigits;
            }
        } else if (c == u'.' && !seenPoint && !inSuffix) {
            seenPoint = true;
        } else if (c == u',' && !seenPoint && !inSuffix) {
            out.grouping = true;
        } else {
            if (out.hasDigits)
                inSuffix = true;
            literal(c);
        }
    }
    return out;
}

qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// |scaled| / 10^places rounded half away from zero to `decimals` places, as
// an unsigned count of 10^-decimals.
quint64 roundedMagnitude(qint64 scaled, int places, int decimals) {
    // Negated in unsigned arithmetic so the smallest qint64 keeps its full magnitude.
    quint64 mag = scaled < 0 ? quint64(0) - quint64(scaled) : quint64(scaled);
    if (decimals >= places)
        return mag * quint64(pow10(decimals - places));
    const quint64 div = quint64(pow10(places - decimals));
    const quint64 q = mag / div;
    // Example: 12345 at two places rounded to one decimal: div 10, q 1234, and the remainder 5
    // doubled reaches 10, so the result is 1235, meaning 123.5.
    return (mag % div) * 2 >= div ? q + 1 : q;
}

QString render(const Section& sec, quint64 magnitude, bool minus) {
    if (!sec.hasDigits)
        return sec.prefix;
    const quint64 scale = quint64(pow10(sec.decimals));
    QString intDigits = QString::number(magnitude / scale);
    // Drops a lone "0" when no '0' is required, so "#.00" shows 0.5 as ".50".
    if (intDigits == u"0" && sec.minIntDigits == 0)
        intDigits.clear();
    if (intDigits.size() < sec.minIntDigits)
        intDigits = intDigits.rightJustified(sec.minIntDigits, u'0');
    if (sec.grouping) {
        // Example: "1234567" gets commas inserted at 4 and then at 1, giving "1,234,567".
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, u',');
    }
    QString frac;
    if (sec.decimals > 0) {
        frac = QString::number(magnitude % scale).rightJustified(sec.decimals, u'0');
        qsizetype keep = frac.size();
        // Trailing zeros are trimmed only down to minDecimals: with "0.0#", 1.50 shows as "1.5"
        // and 1.00 as "1.0".
        while (keep > sec.minDecimals && frac[keep - 1] == u'0')
            --keep;
        frac.truncate(keep);
    }
    QString out = sec.prefix;
    // The minus goes after the prefix, right before the digits.
    if (minus)
        out += u'-';
    out += intDigits;
    if (!frac.isEmpty())
        out += u'.' + frac;
    return out + sec.suffix;
}

// A literal text as the spreadsheet's notation quotes it (a quote closes
// the text, stands as \" and opens it again).
QString quotedLiteral(const QString& text) {
    if (text.isEmpty())
        return {};
    QString out;
    // Example: a"b becomes "a"\""b".
    for (const QChar c : text)
        out += c == u'"' ? QStringLiteral("\"\\\"\"") : QString(c);
    return u'"' + out + u'"';
}

QString spreadsheetSection(const Section& sec) {
    if (!sec.hasDigits)
        return quotedLiteral(sec.prefix);
    // The integer digits, '0' where one is always shown, grouped by
    // thousands with "#,##" in front when asked.
    QString digits(qMax(sec.minIntDigits, 1), u'#');
    // Example: minIntDigits 2 gives "00" and none gives "#"; with grouping these become "#,#00"
    // and "#,###".
    for (int i = 0; i < sec.minIntDigits; ++i)
        digits[digits.size() - 1 - i] = u'0';
    if (sec.grouping) {
        while (digits.size() < 4)
            digits.prepend(u'#');
        digits.insert(digits.size() - 3, u',');
    }
    QString out = quotedLiteral(sec.prefix) + digits;
    if (sec.decimals > 0)
        out += u'.' + QString(sec.minDecimals, u'0') + QString(sec.decimals - sec.minDecimals, u'#');
    return out + quotedLiteral(sec.suffix);
}

} // namespace

QString spreadsheetNumberFormat(QStringView pattern) {
    if (pattern.isEmpty())
        return {};
    const QList<QStringView> parts = sections(pattern);
    const QString positive = spreadsheetSection(parse(parts[0]));
    const bool hasNegative = parts.size() >= 2 && !parts[1].isEmpty();
    const bool hasZero = parts.size() >= 3 && !parts[2].isEmpty();
    // An empty section here means "as the first one"; in a spreadsheet it
    // shows nothing, so it is left out or spelled out.
    if (!hasNegative && !hasZero)
        return positive;
    // An empty negative section followed by a zero section still needs a negative one, so it is
    // spelled as the positive section with '-' in front: 0;;"nil" becomes 0;-0;"nil".
    const QString negative = hasNegative ? spreadsheetSection(parse(parts[1])) : u'-' + positive;
    if (!hasZero)
        return positive + u';' + negative;
    return positive + u';' + negative + u';' + spreadsheetSection(parse(parts[2]));
}

QString formatDecimal(QStringView pattern, qint64 scaled, int places) {
    if (pattern.isEmpty())
        return formatScaledDecimal(scaled, places);
    const QList<QStringView> parts = sections(pattern);
    const Section first = parse(parts[0]);
    const bool negative = scaled < 0;
    // Rounding uses the first section's decimals even when another section ends up being used, so
    // the zero section is chosen exactly when the first section would show zero.
    const bool roundsToZero = roundedMagnitude(scaled, places, first.decimals) == 0;

    if (roundsToZero && parts.size() >= 3 && !parts[2].isEmpty())
        return render(parse(parts[2]), 0, false);
    if (negative && !roundsToZero && parts.size() >= 2 && !parts[1].isEmpty()) {
        const Section neg = parse(parts[1]);
        // The negative section gets the magnitude only; any sign it shows comes from its own
        // literal text.
        return render(neg, roundedMagnitude(scaled, places, neg.decimals), false);
    }
    const quint64 mag = roundedMagnitude(scaled, places, first.decimals);
    // No minus when the rounded magnitude is zero, so -0.004 under "0.00" shows "0.00".
    return render(first, mag, negative && mag != 0);
}
