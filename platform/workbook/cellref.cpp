/*
 * Converts between 0-based cell positions and A1-style references, and rewrites the sheet names in
 * formula text. pointSheetReferences walks a formula once from left to right. It copies
 * double-quoted texts and bracketed parts unchanged and swaps a quoted or bare sheet name only
 * when a '!' follows it.
 */
#include "platform/workbook/cellref.h"

namespace workbook {

QString cellReference(int row, int column) {
    QString letters;
    // Letters form a base-26 number with no zero digit. For column 27, c starts at 28, giving 'B';
    // c becomes 1, giving 'A'; the result is "AB", and row 0 makes it "AB1".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

bool parseCellReference(QStringView ref, int* row, int* column) {
    // Only up to three capital letters are read, and lowercase or a '$' ends the letters at once,
    // so "b3" and "$B$3" are refused. "B3" gives row 2 and column 1.
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3)
        col = col * 26 + (ref[i++].unicode() - u'A' + 1);
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // The character after the letters must be a digit, so "A+3" and "A 3" are refused. Columns
    // above kMaxColumns, such as "XFE", fail even though three letters can spell them.
    if (i == 0 || !ok || r < 1 || r > kMaxRows || col > kMaxColumns || !ref[i].isDigit())
        return false;
    *row = r - 1;
    *column = col - 1;
    return true;
}

namespace {

bool nameChar(QChar c) {
    // Characters above 0x7f count as name characters, so sheet names written in CJK characters are
    // read as one bare name.
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c.unicode() > 0x7f;
}

QString quotedSheet(const QString& name) {
    // Apostrophes are doubled inside the quotes: O'Brien becomes 'O''Brien'.
    return QLatin1Char('\'') + QString(name).replace(u'\'', QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

QString pointSheetReferences(const QString& formula, const QString& from, const QString& to) {
    const auto isFrom = [&](const QString& name) { return name.compare(from, Qt::CaseInsensitive) == 0; };
    QString out;
    out.reserve(formula.size());
    const qsizetype n = formula.size();
    bool otherBook = false; // just after "[...]": the next sheet is another workbook's
    for (qsizetype i = 0; i < n;) {
        const QChar c = formula[i];
        if (c == u'"') { // a text: up to its closing quote, "" standing for one
            qsizetype j = i + 1;
            // A quote followed by another quote is skipped as a pair; the loop stops at a lone
            // quote. When the text has no closing quote, the rest of the formula is copied and the
            // scan ends.
            while (j < n && !(formula[j] == u'"' && (j + 1 >= n || formula[j + 1] != u'"')))
                j += formula[j] == u'"' ? 2 : 1;
            out += QStringView(formula).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            otherBook = false;
            continue;
        }
        if (c == u'[') { // another workbook, or a table's columns
            // Depth counts nested brackets, so a table reference such as T[[#This Row],[Amount]]
            // is copied whole up to its matching ']'.
            int depth = 0;
            qsizetype j = i;
            for (; j < n; ++j) {
                if (formula[j] == u'[')
                    ++depth;
                else if (formula[j] == u']' && --depth == 0)
                    break;
            }
            out += QStringView(formula).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            otherBook = true;
            continue;
        }
        if (c == u'\'') { // a quoted sheet name, '' standing for one quote
            QString name;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (formula[j] == u'\'') {
                    if (j + 1 < n && formula[j + 1] == u'\'') {
                        name += u'\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                name += formula[j];
            }
            const bool reference = j + 1 < n && formula[j + 1] == u'!';
            if (reference && !otherBook && isFrom(name))
                out += quotedSheet(to);
            else
                out += QStringView(formula).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            otherBook = false;
            continue;
        }
        if (nameChar(c)) {
            qsizetype j = i;
            while (j < n && nameChar(formula[j]))
                ++j;
            const QString name = formula.mid(i, j - i);
            const bool reference = j < n && formula[j] == u'!';
            // In 报表公式:Sheet3!B3 the name after ':' is the last sheet of a range, and it is left
            // alone. The first name is followed by ':' rather than '!', so it is never treated as
            // a reference.
            const bool lastOfSeveral = i > 0 && formula[i - 1] == u':' && reference;
            if (reference && !otherBook && !lastOfSeveral && isFrom(name))
                out += quotedSheet(to);
            else
                out += name;
            i = j;
            otherBook = false;
            continue;
        }
        out += c;
        ++i;
        if (c != u'!')
            otherBook = false;
    }
    return out;
}

} // namespace workbook
