#include "platform/report/pdftext.h"

#include <QFile>
#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>

namespace report {

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// What the ToUnicode maps are mended with: the characters shown and the
// code points that share a glyph with one of them.
struct Mending {
    const ShownText& shown;
    QHash<char16_t, char16_t> twins;
};

// The character to name a glyph by in place of `named`, or 0 to keep it.
char16_t mended(char16_t named, const Mending& m) {
    if (m.shown.contains(named))
        return 0;
    if (named >= 0x09 && named <= 0x0d) // white space that shares the space's glyph
        return m.shown.contains(u' ') ? u' ' : 0;
    return m.twins.value(named, 0);
}

// The glyph of every code point of the basic plane in `font` (0 where it
// has none; the surrogates have none).
QList<quint32> glyphsOfBasicPlane(const QRawFont& font) {
    QString all;
    all.reserve(0x10000);
    for (int c = 0; c < 0x10000; ++c)
        all.append(QChar::isSurrogate(char32_t(c)) ? QChar(u' ') : QChar(char16_t(c)));
    QList<quint32> glyphs = font.glyphIndexesForString(all);
    glyphs.resize(0x10000);
    for (int c = 0xD800; c <= 0xDFFF; ++c)
        glyphs[c] = 0;
    return glyphs;
}

QString hex4(int code) {
    return u'<' + QString::number(code, 16).toUpper().rightJustified(4, u'0') + u'>';
}

// One line of a ToUnicode map with every destination mended: "<src> <dst>"
// of a bfchar section; "<lo> <hi> <dst>" (a run of consecutive code points,
// written out as a list once one of them changes) or "<lo> <hi> [<dst> ...]"
// of a bfrange section. Destinations of more than one code point stay.
QByteArray mendedLine(const QByteArray& line, bool ranges, const Mending& m) {
    static const QRegularExpression form(
        QStringLiteral("^(\\s*<([0-9A-Fa-f]{1,8})>\\s+<([0-9A-Fa-f]{1,8})>\\s*)(.*)$"));
    static const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    const QString text = QString::fromLatin1(line);
    const QRegularExpressionMatch f = form.match(text);
    if (!f.hasMatch())
        return line;
    auto mendedCode = [&](const QString& hex, bool* changed) {
        const int value = hex.toInt(nullptr, 16);
        const char16_t to = mended(char16_t(value), m);
        *changed = *changed || to;
        return hex4(to ? int(to) : value);
    };
    bool changed = false;
    if (!ranges) { // "<src> <dst>": the second code is the destination
        if (f.captured(3).size() != 4)
            return line;
        const QString dst = mendedCode(f.captured(3), &changed);
        return changed ? (text.left(f.capturedStart(3) - 1) + dst + text.mid(f.capturedEnd(3) + 1)).toLatin1()
                       : line;
    }
    const QString rest = f.captured(4);
    QString out;
    if (rest.startsWith(u'[')) {
        qsizetype at = 0;
        for (auto it = code.globalMatch(rest); it.hasNext();) {
            const QRegularExpressionMatch c = it.next();
            out += rest.mid(at, c.capturedStart() - at) + mendedCode(c.captured(1), &changed);
            at = c.capturedEnd();
        }
        out += rest.mid(at);
    } else {
        const QRegularExpressionMatch c = code.match(rest);
        if (!c.hasMatch() || c.capturedStart() != 0)
            return line;
        const int lo = f.captured(2).toInt(nullptr, 16);
        const int hi = f.captured(3).toInt(nullptr, 16);
        const int first = c.captured(1).toInt(nullptr, 16);
        if (hi < lo || first + (hi - lo) > 0xFFFF)
            return line;
        QStringList codes;
        for (int k = 0; k <= hi - lo; ++k)
            codes << mendedCode(QString::number(first + k, 16), &changed);
        out = codes.size() == 1 ? codes.first() + rest.mid(c.capturedEnd())
                                : u'[' + codes.join(u' ') + QStringLiteral(" ]");
    }
    return changed ? (f.captured(1) + out).toLatin1() : line;
}

// A ToUnicode map with its bfchar and bfrange sections mended.
QByteArray mendedMap(const QByteArray& map, const Mending& m) {
    QList<QByteArray> lines = map.split('\n');
    enum class Section { None, Chars, Ranges } section = Section::None;
    for (QByteArray& line : lines) {
        const QByteArray t = line.trimmed();
        if (t.endsWith("beginbfchar"))
            section = Section::Chars;
        else if (t.endsWith("beginbfrange"))
            section = Section::Ranges;
        else if (t.startsWith("end"))
            section = Section::None;
        else if (section != Section::None)
            line = mendedLine(line, section == Section::Ranges, m);
    }
    return lines.join('\n');
}

// A replacement of `length` bytes at `at` of the file.
struct Edit {
    qsizetype at;
    qsizetype length;
    QByteArray with;
};

// The file with the edits made (in the order of their places) and the
// offsets of its cross-reference table and of "startxref" moved with them;
// nothing when the file has no cross-reference table this can follow.
std::optional<QByteArray> edited(const QByteArray& pdf, QList<Edit> edits) {
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    auto moved = [&](qsizetype offset) {
        qsizetype by = 0;
        for (const Edit& e : edits)
            if (e.at < offset)
                by += e.with.size() - e.length;
        return offset + by;
    };
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    qsizetype digits = start + 9;
    while (digits < pdf.size() && (pdf[digits] == '\n' || pdf[digits] == '\r' || pdf[digits] == ' '))
        ++digits;
    qsizetype end = digits;
    while (end < pdf.size() && pdf[end] >= '0' && pdf[end] <= '9')
        ++end;
    bool ok = false;
    const qsizetype xref = pdf.mid(digits, end - digits).toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= start || !pdf.mid(xref).startsWith("xref") ||
        std::any_of(edits.begin(), edits.end(), [&](const Edit& e) { return e.at + e.length > xref; }))
        return std::nullopt;

    // The table: subsections "first count" of entries "oooooooooo ggggg n\r\n" (20 bytes each).
    QByteArray table = pdf.mid(xref, start - xref);
    qsizetype at = table.indexOf('\n') + 1;
    while (at > 0 && at < table.size()) {
        const qsizetype lineEnd = table.indexOf('\n', at);
        if (lineEnd < 0)
            break;
        const QList<QByteArray> head = table.mid(at, lineEnd - at).trimmed().split(' ');
        if (head.size() != 2)
            break; // "trailer"
        const int count = head[1].toInt(&ok);
        if (!ok)
            return std::nullopt;
        at = lineEnd + 1;
        for (int k = 0; k < count; ++k, at += 20) {
            if (at + 20 > table.size() || table[at + 10] != ' ' || table[at + 16] != ' ')
                return std::nullopt;
            if (table[at + 17] != 'n')
                continue;
            const qsizetype offset = table.mid(at, 10).toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            table.replace(at, 10, QByteArray::number(moved(offset)).rightJustified(10, '0'));
        }
    }

    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype from = 0;
    for (const Edit& e : edits) {
        out += pdf.mid(from, e.at - from);
        out += e.with;
        from = e.at + e.length;
    }
    out += pdf.mid(from, xref - from);
    out += table;
    out += "startxref\n" + QByteArray::number(moved(xref)) + pdf.mid(end);
    return out;
}

} // namespace

void ShownText::add(const QFont& font, const QString& text) {
    if (text.isEmpty())
        return;
    // The size and the decorations draw from the same character map.
    QFont key = font;
    key.setPixelSize(100);
    key.setUnderline(false);
    key.setStrikeOut(false);
    QSet<char16_t>& chars = m_byFont[key];
    for (const QChar c : text) {
        chars.insert(c.unicode());
        m_all.insert(c.unicode());
    }
}

QHash<char16_t, char16_t> ShownText::twins() const {
    // The fonts that draw the shown characters, fallbacks included, as the
    // text engine chooses them.
    QList<QRawFont> fonts;
    for (auto it = m_byFont.cbegin(); it != m_byFont.cend(); ++it) {
        QString text;
        for (const char16_t c : it.value())
            if (!QChar::isSurrogate(c))
                text.append(QChar(c));
        QTextLayout layout(text, it.key());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            if (const QRawFont font = run.rawFont(); font.isValid() && !fonts.contains(font))
                fonts << font;
    }
    QHash<char16_t, char16_t> twins;
    for (const QRawFont& font : fonts) {
        const QList<quint32> glyphs = glyphsOfBasicPlane(font);
        QHash<quint32, char16_t> shownGlyph;
        for (const char16_t c : m_all)
            if (const quint32 g = glyphs[c])
                shownGlyph.insert(g, c);
        for (int c = 0; c < 0x10000; ++c)
            if (const quint32 g = glyphs[c]; g && !m_all.contains(char16_t(c)))
                if (const auto it = shownGlyph.constFind(g); it != shownGlyph.cend())
                    twins.insert(char16_t(c), it.value());
    }
    return twins;
}

bool mendPdfTextLayer(const QString& path, const ShownText& shown, QString* error) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.errorString());
        return false;
    }
    const QByteArray pdf = in.readAll();
    in.close();
    const Mending mending{shown, shown.twins()};
    // Every object a font's /ToUnicode names holds its map as a plain
    // stream with its length written in its dictionary.
    static const QRegularExpression reference(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression length(QStringLiteral("/Length\\s+(\\d+)(?![\\d\\s]*R)"));
    QList<Edit> edits;
    QSet<QByteArray> seen;
    const QString text = QString::fromLatin1(pdf);
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QByteArray number = it.next().captured(1).toLatin1();
        if (seen.contains(number))
            continue;
        seen.insert(number);
        const qsizetype object = pdf.indexOf("\n" + number + " 0 obj");
        const qsizetype stream = object < 0 ? -1 : pdf.indexOf("stream", object);
        if (stream < 0)
            continue;
        const QString dictionary = text.mid(object, stream - object);
        const QRegularExpressionMatch l = length.match(dictionary);
        if (!l.hasMatch() || dictionary.contains(QLatin1String("/Filter")))
            continue;
        qsizetype data = stream + 6;
        if (pdf.mid(data, 2) == "\r\n")
            data += 2;
        else if (data < pdf.size() && pdf[data] == '\n')
            ++data;
        const qsizetype size = l.captured(1).toLongLong();
        if (data + size > pdf.size())
            continue;
        const QByteArray map = pdf.mid(data, size);
        const QByteArray better = mendedMap(map, mending);
        if (better == map)
            continue;
        edits << Edit{object + l.capturedStart(1), l.capturedLength(1), QByteArray::number(better.size())}
              << Edit{data, size, better};
    }
    if (edits.isEmpty())
        return true;
    const std::optional<QByteArray> out = edited(pdf, edits);
    if (!out)
        return true; // a file of another make: left as it was written
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*out) != out->size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace report
