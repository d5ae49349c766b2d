/*
 * Reads and writes the engine's two line-based text formats: templates, and prepared (laid-out)
 * reports. Each file is UTF-8, with a "<magic> <version>" first line, then one "keyword key=value
 * …" line per record, and a closing "end" line. Writers build lines with line(), quote() and
 * itemFields(). Readers run formatLines first, then a LineReader per line to split it into a key
 * map, then a Values wrapper that checks the keys and converts each value, keeping the first error
 * only. A loader returns nothing at the first bad line, so a caller never receives a partly read
 * template or report.
 */
#include "platform/report/templateformat.h"

#include "platform/jpeg/jpeg.h"
#include "platform/report/expression.h"
#include "platform/report/layout.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>

namespace report {

namespace {

// formatLines requires the magic followed by a space, so "kestrel-report " never matches a
// prepared file's first line, which begins with "kestrel-prepared-report".
const char kMagic[] = "kestrel-report";
const char kPreparedMagic[] = "kestrel-prepared-report";

// Escapes exactly the five characters LineReader::parse unescapes, so a value stays on one line
// and round-trips. For example, a"b becomes "a\"b", and a line break becomes \n.
QString quote(const QString& s) {
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out + u'"';
}

// Writes "none" for an invalid colour; Values::color accepts "none" only where allowNone is set,
// and otherwise needs lowercase #rrggbb.
QString colorText(const QColor& c) {
    return c.isValid() ? c.name(QColor::HexRgb) : QStringLiteral("none");
}

// Bit i maps to letters[i]: with "biu", bits 5 (bold and underline) give "bu". No bits give "-",
// because flags() refuses an empty value.
QString flagsText(int bits, const char* letters) {
    QString out;
    for (int i = 0; letters[i]; ++i)
        if (bits & (1 << i))
            out += QChar::fromLatin1(letters[i]);
    return out.isEmpty() ? QStringLiteral("-") : out;
}

const char* kStyleLetters = "biu";
const char* kFrameLetters = "ltrb";

const char* itemKindName(ItemType t) {
    switch (t) {
    case ItemType::Text:
        return "text";
    case ItemType::Line:
        return "line";
    case ItemType::Rect:
        return "rect";
    case ItemType::Picture:
        return "picture";
    }
    // Fallback for an enum value outside the four cases.
    return "text";
}
const char* halignName(HAlign a) {
    return a == HAlign::Left ? "left" : a == HAlign::Center ? "center" : "right";
}
const char* valignName(VAlign a) {
    return a == VAlign::Top ? "top" : a == VAlign::Middle ? "middle" : "bottom";
}

using Fields = QList<std::pair<QString, QString>>;

// Values that may hold spaces must already be quoted, because the reader ends an unquoted value at
// the next space.
QString line(const char* keyword, const Fields& fields) {
    QString out = QString::fromLatin1(keyword);
    for (const auto& [k, v] : fields)
        out += u' ' + k + u'=' + v;
    return out + u'\n';
}

// ---- reading

class LineReader {
public:
    // number is the 1-based line of the file, used only in error messages.
    LineReader(const QString& text, int number) : m_text(text), m_number(number) {}

    // Grammar: the keyword runs up to the first space, and each pair must be preceded by exactly
    // one space. A double space puts a space into the next key and is refused, and a trailing
    // space leaves a key with no '='. Empty, spaced and duplicate keys are refused.
    bool parse(QString* keyword, QMap<QString, QString>* values, QString* error) {
        qsizetype i = m_text.indexOf(u' ');
        *keyword = i < 0 ? m_text : m_text.left(i);
        i = i < 0 ? m_text.size() : i;
        while (i < m_text.size()) {
            if (m_text[i] != u' ')
                return fail(error, QStringLiteral("有多余的字符"));
            ++i;
            const qsizetype eq = m_text.indexOf(u'=', i);
            if (eq < 0)
                return fail(error, QStringLiteral("有键没有值"));
            const QString key = m_text.mid(i, eq - i);
            if (key.isEmpty() || key.contains(u' ') || values->contains(key))
                return fail(error, QStringLiteral("键“%1”无效或重复").arg(key));
            i = eq + 1;
            QString value;
            // A quoted value runs to the first unescaped quote. Afterwards the loop needs a space
            // or the end of the line, so "a"b is refused as extra characters.
            if (i < m_text.size() && m_text[i] == u'"') {
                ++i;
                bool closed = false;
                while (i < m_text.size()) {
                    const QChar c = m_text[i++];
                    if (c == u'"') {
                        closed = true;
                        break;
                    }
                    if (c != u'\\') {
                        value += c;
                        continue;
                    }
                    // A backslash as the last character leaves closed false, so it reports an
                    // unclosed quote.
                    if (i >= m_text.size())
                        break;
                    const QChar e = m_text[i++];
                    if (e == u'\\' || e == u'"')
                        value += e;
                    else if (e == u'n')
                        value += u'\n';
                    else if (e == u'r')
                        value += u'\r';
                    else if (e == u't')
                        value += u'\t';
                    else
                        return fail(error, QStringLiteral("转义符 \\%1 无效").arg(e));
                }
                if (!closed)
                    return fail(error, QStringLiteral("引号没有闭合"));
            } else {
                // An unquoted value runs to the next space and may be empty: "fill=" yields "".
                const qsizetype end = m_text.indexOf(u' ', i);
                value = m_text.mid(i, end < 0 ? -1 : end - i);
                i = end < 0 ? m_text.size() : end;
            }
            values->insert(key, value);
        }
        return true;
    }

    // Always returns false, so callers can write return fail(...).
    bool fail(QString* error, const QString& why) const {
        *error = QStringLiteral("第 %1 行：%2").arg(m_number).arg(why);
        return false;
    }

private:
    QString m_text;
    int m_number;
};

// Holds one line's map and converts its fields. After the first problem, ok stays false and later
// problems do not overwrite the message, so the error names the first bad key. Conversions still
// return an in-range fallback so a whole line can be read, and the caller checks ok once
// afterwards.
struct Values {
    QMap<QString, QString> map;
    const LineReader* reader;
    QString* error;
    bool ok = true;

    // Every key of `keys` must be there; those of `optional` may be.
    bool expect(const QStringList& keys, const QStringList& optional = {}) {
        // Both a missing required key and a key outside both lists are refused; only the first
        // missing key is reported.
        const QStringList have = map.keys();
        for (const QString& k : keys)
            if (!map.contains(k))
                return bad(QStringLiteral("缺少键“%1”").arg(k));
        for (const QString& k : have)
            if (!keys.contains(k) && !optional.contains(k))
                return bad(QStringLiteral("未知的键“%1”").arg(k));
        return true;
    }
    bool bad(const QString& why) {
        if (ok)
            reader->fail(error, why);
        ok = false;
        return false;
    }
    // Besides toInt, the pattern admits only an optional minus and digits, so any other form toInt
    // might take is refused. On failure it returns min, which keeps the fallback in range.
    int integer(const QString& key, int min, int max) {
        bool good = false;
        const QString s = map.value(key);
        const int v = s.toInt(&good);
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        if (!good || !digits.match(s).hasMatch() || v < min || v > max) {
            bad(QStringLiteral("%1 应为 %2 到 %3 之间的整数").arg(key).arg(min).arg(max));
            return min;
        }
        return v;
    }
    // Has no range check; a value beyond qint64 fails toLongLong and is refused.
    qint64 wide(const QString& key) {
        bool good = false;
        const QString s = map.value(key);
        const qint64 v = s.toLongLong(&good);
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        if (!good || !digits.match(s).hasMatch()) {
            bad(QStringLiteral("%1 应为整数").arg(key));
            return 0;
        }
        return v;
    }
    // Accepts only "0" and "1"; anything else is flagged, and false is returned.
    bool boolean(const QString& key) {
        const QString s = map.value(key);
        if (s != QLatin1String("0") && s != QLatin1String("1"))
            bad(QStringLiteral("%1 应为 0 或 1").arg(key));
        return s == QLatin1String("1");
    }
    // Length is counted in QChar units; an over-long value is flagged but still returned.
    QString text(const QString& key, int maxLength = kMaxTextLength) {
        const QString s = map.value(key);
        if (s.size() > maxLength)
            bad(QStringLiteral("%1 太长").arg(key));
        return s;
    }
    // Only lowercase is accepted: "#FF0000" is refused, while "#ff0000" is read.
    QColor color(const QString& key, bool allowNone) {
        const QString s = map.value(key);
        static const QRegularExpression hex(QStringLiteral("^#[0-9a-f]{6}$"));
        if (allowNone && s == QLatin1String("none"))
            return QColor();
        if (!hex.match(s).hasMatch()) {
            bad(QStringLiteral("%1 应为颜色 #rrggbb%2")
                    .arg(key, allowNone ? QStringLiteral("或 none") : QString()));
            return QColor();
        }
        return QColor::fromString(s);
    }
    // Each letter gives the bit of its position in letters, and may appear once. With "biu", "ub"
    // gives 4|1 = 5, while "bb" or "x" is refused. "-" means no bits; an empty value is refused.
    int flags(const QString& key, const char* letters) {
        const QString s = map.value(key);
        if (s == QLatin1String("-"))
            return 0;
        int bits = 0;
        for (QChar c : s) {
            // A NUL character makes strchr point at the terminator, which the !*at test catches.
            const char* at = c.unicode() < 128 ? std::strchr(letters, char(c.unicode())) : nullptr;
            if (!at || !*at || (bits & (1 << (at - letters)))) {
                bad(QStringLiteral("%1 含有未知或重复的字母").arg(key));
                return 0;
            }
            bits |= 1 << (at - letters);
        }
        if (s.isEmpty())
            bad(QStringLiteral("%1 为空").arg(key));
        return bits;
    }
    // Names must match exactly; on no match the first option is returned as the fallback.
    template <typename E> E choice(const QString& key, const QList<std::pair<const char*, E>>& options) {
        const QString s = map.value(key);
        for (const auto& [name, value] : options)
            if (s == QLatin1String(name))
                return value;
        bad(QStringLiteral("%1 的值无效").arg(key));
        return options.first().second;
    }
};

// Bytes that look like JPEG must decode through the jpeg module, and all other bytes must decode
// as PNG, so other image formats are refused.
bool decodablePicture(const QByteArray& bytes) {
    if (jpeg::looksLikeJpeg(bytes))
        return jpeg::decode(bytes).has_value();
    return !QImage::fromData(bytes, "PNG").isNull();
}

// Exactly the keys itemFields writes and an "item" line must carry; the two lists must stay in
// step.
const QStringList& itemKeys() {
    static const QStringList keys{
        QStringLiteral("kind"),       QStringLiteral("x"),      QStringLiteral("y"),
        QStringLiteral("w"),          QStringLiteral("h"),      QStringLiteral("text"),
        QStringLiteral("format"),     QStringLiteral("font"),   QStringLiteral("size"),
        QStringLiteral("style"),      QStringLiteral("color"),  QStringLiteral("fill"),
        QStringLiteral("align"),      QStringLiteral("valign"), QStringLiteral("wrap"),
        QStringLiteral("stretch"),    QStringLiteral("frame"),  QStringLiteral("line-width"),
        QStringLiteral("line-color"), QStringLiteral("aspect"), QStringLiteral("picture")};
    return keys;
}

// An object's keys in their fixed order; `picture` is the stored picture.
Fields itemFields(const Item& i, const QByteArray& picture) {
    // The bit order bold=1, italic=2, underline=4 matches the letters "biu". An empty picture is
    // written as "", which readPicture reads as no picture.
    const int style = (i.bold ? 1 : 0) | (i.italic ? 2 : 0) | (i.underline ? 4 : 0);
    return {{QStringLiteral("kind"), QString::fromLatin1(itemKindName(i.type))},
            {QStringLiteral("x"), QString::number(i.rect.x())},
            {QStringLiteral("y"), QString::number(i.rect.y())},
            {QStringLiteral("w"), QString::number(i.rect.width())},
            {QStringLiteral("h"), QString::number(i.rect.height())},
            {QStringLiteral("text"), quote(i.text)},
            {QStringLiteral("format"), quote(i.format)},
            {QStringLiteral("font"), quote(i.fontFamily)},
            {QStringLiteral("size"), QString::number(i.fontSize)},
            {QStringLiteral("style"), flagsText(style, kStyleLetters)},
            {QStringLiteral("color"), colorText(i.color)},
            {QStringLiteral("fill"), colorText(i.fill)},
            {QStringLiteral("align"), QString::fromLatin1(halignName(i.halign))},
            {QStringLiteral("valign"), QString::fromLatin1(valignName(i.valign))},
            {QStringLiteral("wrap"), QString::number(int(i.wordWrap))},
            {QStringLiteral("stretch"), QString::number(int(i.stretch))},
            {QStringLiteral("frame"), flagsText(i.frame, kFrameLetters)},
            {QStringLiteral("line-width"), QString::number(i.lineWidth)},
            {QStringLiteral("line-color"), colorText(i.lineColor)},
            {QStringLiteral("aspect"), QString::number(int(i.keepAspect))},
            {QStringLiteral("picture"), quote(QString::fromLatin1(picture.toBase64()))}};
}

// Every key of an object but the picture.
Item readItem(Values& v) {
    // Keeps reading after an error, since each conversion has a fallback; the caller drops the
    // item when v.ok is false. x and y may be negative, while w and h may not. A size of 10 to
    // 2000 tenths of a point is 1 to 200 pt.
    Item i;
    i.type = v.choice<ItemType>(QStringLiteral("kind"), {{"text", ItemType::Text},
                                                         {"line", ItemType::Line},
                                                         {"rect", ItemType::Rect},
                                                         {"picture", ItemType::Picture}});
    i.rect =
        QRect(v.integer(QStringLiteral("x"), -kMaxLength, kMaxLength),
              v.integer(QStringLiteral("y"), -kMaxLength, kMaxLength),
              v.integer(QStringLiteral("w"), 0, kMaxLength), v.integer(QStringLiteral("h"), 0, kMaxLength));
    i.text = v.text(QStringLiteral("text"));
    i.format = v.text(QStringLiteral("format"), 200);
    i.fontFamily = v.text(QStringLiteral("font"), 100);
    i.fontSize = v.integer(QStringLiteral("size"), 10, 2000);
    const int style = v.flags(QStringLiteral("style"), kStyleLetters);
    i.bold = style & 1;
    i.italic = style & 2;
    i.underline = style & 4;
    i.color = v.color(QStringLiteral("color"), false);
    i.fill = v.color(QStringLiteral("fill"), true);
    i.halign =
        v.choice<HAlign>(QStringLiteral("align"),
                         {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
    i.valign =
        v.choice<VAlign>(QStringLiteral("valign"),
                         {{"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}});
    i.wordWrap = v.boolean(QStringLiteral("wrap"));
    i.stretch = v.boolean(QStringLiteral("stretch"));
    i.frame = v.flags(QStringLiteral("frame"), kFrameLetters);
    i.lineWidth = v.integer(QStringLiteral("line-width"), 0, 100);
    i.lineColor = v.color(QStringLiteral("line-color"), false);
    i.keepAspect = v.boolean(QStringLiteral("aspect"));
    return i;
}

// The picture of an object: a readable JPEG or PNG, or nothing.
QByteArray readPicture(Values& v) {
    const QString pic = v.map.value(QStringLiteral("picture"));
    // n bytes encode to 4·ceil(n/3) base64 characters, and limit/3·4+4 bounds that, so an
    // oversized picture is refused before decoding. For example, a 300-byte limit allows 404
    // characters, and 300 bytes encode to 400.
    if (v.ok && pic.size() > kMaxPictureBytes / 3 * 4 + 4)
        v.bad(QStringLiteral("图片大于 %1 MiB").arg(kMaxPictureBytes / (1024 * 1024)));
    // Decoding is skipped after an earlier error on the line; an empty value means no picture.
    if (!v.ok || pic.isEmpty())
        return QByteArray();
    // Malformed base64 is refused here rather than partly decoded.
    auto decoded = QByteArray::fromBase64Encoding(pic.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        v.bad(QStringLiteral("图片不是有效的 base64 编码"));
    else if (!decodablePicture(*decoded))
        v.bad(QStringLiteral("图片不是可读的 JPEG 或 PNG 图像"));
    else
        return *decoded;
    return QByteArray();
}

// The lines of a file in one of the engine's formats, after its first line
// ("<magic> <version>") and up to its "end" line; nothing when refused.
std::optional<QStringList> formatLines(const QByteArray& data, const char* magic, qsizetype maxBytes,
                                       const QString& what, QString& err) {
    // Checks run in this order: empty, size, UTF-8 validity, then NUL characters.
    if (data.isEmpty()) {
        err = QStringLiteral("%1为空").arg(what);
        return std::nullopt;
    }
    if (data.size() > maxBytes) {
        err = QStringLiteral("%1大于 %2 MiB").arg(what).arg(maxBytes / (1024 * 1024));
        return std::nullopt;
    }
    // The stateless decoder treats the whole body as one chunk, so a sequence cut at the end
    // counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(data);
    if (decoder.hasError() || text.contains(QChar(0))) {
        err = QStringLiteral("%1不是 UTF-8 文本").arg(what);
        return std::nullopt;
    }
    // A final newline leaves one empty last element, which is dropped; stripping one trailing CR
    // per line accepts CRLF files.
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    const QString head = QString::fromLatin1(magic) + u' ';
    bool versionOk = false;
    const int version =
        lines.isEmpty() || !lines[0].startsWith(head) ? 0 : lines[0].mid(head.size()).toInt(&versionOk);
    if (!versionOk || version < 1) {
        err = QStringLiteral("不是报表%1").arg(what);
        return std::nullopt;
    }
    if (version > kFormatVersion) {
        err = QStringLiteral("%1由较新的版本写成（格式 %2）").arg(what).arg(version);
        return std::nullopt;
    }
    // Three lines at least: header, first record and "end". The returned list still holds the
    // header and the end line.
    if (lines.size() < 3 || lines.last() != QLatin1String("end")) {
        err = QStringLiteral("%1不完整（没有 end 行）").arg(what);
        return std::nullopt;
    }
    return lines;
}

} // namespace

QByteArray saveTemplate(const Template& t) {
    // Writes "page" first, then each band line followed by its items; the loader attaches an item
    // to the last band line before it.
    QString out = QString::fromLatin1(kMagic) + u' ' + QString::number(kFormatVersion) + u'\n';
    const PageSetup& p = t.page;
    // Margins are joined by commas in the order left, top, right, bottom, which the loader splits
    // back in the same order.
    out += line("page", {{QStringLiteral("paper"), quote(p.paper)},
                         {QStringLiteral("width"), QString::number(p.width)},
                         {QStringLiteral("height"), QString::number(p.height)},
                         {QStringLiteral("orientation"),
                          p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
                         {QStringLiteral("margins"), QStringLiteral("%1,%2,%3,%4")
                                                         .arg(p.marginLeft)
                                                         .arg(p.marginTop)
                                                         .arg(p.marginRight)
                                                         .arg(p.marginBottom)}});
    for (const Band& b : t.bands) {
        Fields fields{{QStringLiteral("type"), bandTypeName(b.type)},
                      {QStringLiteral("height"), QString::number(b.height)},
                      {QStringLiteral("stretch"), QString::number(int(b.stretch))},
                      {QStringLiteral("current-row"), QString::number(int(b.currentRowOnly))},
                      {QStringLiteral("new-page"), QString::number(int(b.newPageAfter))},
                      {QStringLiteral("group"), quote(b.group)}};
        // Written only when set, so a template without it reads in a program
        // that does not know it.
        if (b.reprintOnNewPage)
            fields.append({QStringLiteral("reprint"), QStringLiteral("1")});
        out += line("band", fields);
        for (const Item& i : b.items)
            out += line("item", itemFields(i, i.picture));
    }
    out += QStringLiteral("end\n");
    return out.toUtf8();
}

std::optional<Template> loadTemplate(const QByteArray& data, QString* error) {
    QString dummy;
    // err refers to the caller's string or a local one, so later code can write it
    // unconditionally.
    QString& err = error ? *error : dummy;
    auto refuse = [&err](const QString& why) -> std::optional<Template> {
        err = why;
        return std::nullopt;
    };
    const auto read = formatLines(data, kMagic, kMaxTemplateBytes, QStringLiteral("模板"), err);
    if (!read)
        return std::nullopt;
    const QStringList& lines = *read;

    Template t;
    int itemCount = 0;
    // Skips the header at index 0 and "end" at the last index; n+1 is the file's line number for
    // messages.
    for (int n = 1; n < lines.size() - 1; ++n) {
        LineReader reader(lines[n], n + 1);
        QString keyword;
        Values v{{}, &reader, &err};
        if (!reader.parse(&keyword, &v.map, &err))
            return std::nullopt;
        // The page setup must be the first record; a "page" line later in the file falls through
        // to the unknown-line branch.
        if (n == 1) {
            if (keyword != QLatin1String("page"))
                return refuse(QStringLiteral("第 2 行：页面设置应在最前面"));
            v.expect({QStringLiteral("paper"), QStringLiteral("width"), QStringLiteral("height"),
                      QStringLiteral("orientation"), QStringLiteral("margins")});
            PageSetup& p = t.page;
            p.paper = v.text(QStringLiteral("paper"), 50);
            p.width = v.integer(QStringLiteral("width"), 100, kMaxLength);
            p.height = v.integer(QStringLiteral("height"), 100, kMaxLength);
            p.landscape =
                v.choice<bool>(QStringLiteral("orientation"), {{"portrait", false}, {"landscape", true}});
            // Each margin goes through integer() under the temporary key "margin". Inserting it
            // after expect() means it is not refused as an unknown key, and messages name
            // "margin". For example, "100,100,100" has three parts and is refused.
            const QStringList m = v.map.value(QStringLiteral("margins")).split(u',');
            if (m.size() != 4)
                v.bad(QStringLiteral("margins 应有四个数"));
            else {
                int* fields[] = {&p.marginLeft, &p.marginTop, &p.marginRight, &p.marginBottom};
                for (int k = 0; k < 4; ++k) {
                    v.map.insert(QStringLiteral("margin"), m[k]);
                    *fields[k] = v.integer(QStringLiteral("margin"), 0, 1000);
                }
            }
        } else if (keyword == QLatin1String("band")) {
            // The limit is checked before the line is parsed further.
            if (t.bands.size() >= kMaxBands)
                return refuse(QStringLiteral("栏多于 %1 个").arg(kMaxBands));
            v.expect({QStringLiteral("type"), QStringLiteral("height"), QStringLiteral("stretch"),
                      QStringLiteral("current-row"), QStringLiteral("new-page"), QStringLiteral("group")},
                     {QStringLiteral("reprint")});
            Band b;
            // An unknown type name is flagged, and b.type keeps its default.
            if (v.ok && !bandTypeFromName(v.map.value(QStringLiteral("type")), &b.type))
                v.bad(QStringLiteral("未知的栏类型"));
            b.height = v.integer(QStringLiteral("height"), 0, kMaxLength);
            b.stretch = v.boolean(QStringLiteral("stretch"));
            b.currentRowOnly = v.boolean(QStringLiteral("current-row"));
            b.newPageAfter = v.boolean(QStringLiteral("new-page"));
            // An absent "reprint" key means false; when present, it must be 0 or 1.
            b.reprintOnNewPage =
                v.map.contains(QStringLiteral("reprint")) && v.boolean(QStringLiteral("reprint"));
            b.group = v.text(QStringLiteral("group"), 4096);
            t.bands.append(b);
        } else if (keyword == QLatin1String("item")) {
            if (t.bands.isEmpty())
                return refuse(QStringLiteral("第 %1 行：对象在第一个栏之前").arg(n + 1));
            // Counts items across all bands, not per band.
            if (++itemCount > kMaxItems)
                return refuse(QStringLiteral("对象多于 %1 个").arg(kMaxItems));
            v.expect(itemKeys());
            Item i = readItem(v);
            // The picture is read after the other keys; readPicture skips decoding when one of
            // them already failed.
            i.picture = readPicture(v);
            t.bands.last().items.append(i);
        } else {
            return refuse(QStringLiteral("第 %1 行：未知的行“%2”").arg(n + 1).arg(keyword.left(40)));
        }
        // Any conversion error ends the load at this line.
        if (!v.ok)
            return std::nullopt;
    }
    // Structural rules spanning several bands are checked only after every line has been read.
    if (!validateTemplate(t, &err))
        return std::nullopt;
    return t;
}

// Checks that the page has room, and that every group header and footer has a non-blank group
// expression that parses. Each footer needs an earlier header whose expression is the same text: a
// header "dept" with a footer "dept " is refused, since no trimming is applied to the comparison.
// The text of every text item must also parse.
bool validateTemplate(const Template& t, QString* error) {
    if (!t.page.hasRoom()) {
        *error = QString::fromUtf8(kNoRoomOnPage);
        return false;
    }
    QStringList groups;
    for (int b = 0; b < t.bands.size(); ++b) {
        const Band& band = t.bands[b];
        // Prefix naming the 1-based band and its caption, so messages point at the band.
        const QString where = QStringLiteral("第 %1 栏（%2）：").arg(b + 1).arg(bandTypeCaption(band.type));
        if (band.type == BandType::GroupHeader || band.type == BandType::GroupFooter) {
            if (band.group.trimmed().isEmpty()) {
                *error = where + QStringLiteral("分组栏需要分组表达式");
                return false;
            }
            QString why;
            if (!Expression::parse(band.group, &why)) {
                *error = where + why;
                return false;
            }
            if (band.type == BandType::GroupHeader)
                groups << band.group;
            else if (!groups.contains(band.group)) {
                *error = where + QStringLiteral("没有表达式为“%1”的分组头").arg(band.group);
                return false;
            }
        }
        for (const Item& item : band.items) {
            QString why;
            if (item.type == ItemType::Text && !ParsedText::parse(item.text, &why)) {
                *error = where + why;
                return false;
            }
        }
    }
    return true;
}

QByteArray savePrepared(const PreparedReport& r) {
    // Writes "sheet", then each "page" line followed by its items, which loadPrepared attaches to
    // the last page line before them.
    QString out = QString::fromLatin1(kPreparedMagic) + u' ' + QString::number(kFormatVersion) + u'\n';
    out += line("sheet", {{QStringLiteral("width"), QString::number(r.pageWidth)},
                          {QStringLiteral("height"), QString::number(r.pageHeight)},
                          {QStringLiteral("orientation"),
                           r.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")}});
    for (const PreparedPage& page : r.pages) {
        out += QStringLiteral("page\n");
        for (const PreparedItem& p : page.items) {
            QByteArray picture;
            // Images are written as PNG; a null image leaves the picture empty, so it is written
            // as "".
            if (!p.image.isNull()) {
                QBuffer buffer(&picture);
                buffer.open(QIODevice::WriteOnly);
                p.image.save(&buffer, "PNG");
            }
            Fields fields = itemFields(p.item, picture);
            // The extra keys follow the object's fixed keys; loadPrepared expects both sets.
            fields.append({QStringLiteral("numeric"), QString::number(int(p.numeric))});
            fields.append({QStringLiteral("scaled"), QString::number(p.scaled)});
            fields.append({QStringLiteral("places"), QString::number(p.places)});
            out += line("item", fields);
        }
    }
    out += QStringLiteral("end\n");
    return out.toUtf8();
}

std::optional<PreparedReport> loadPrepared(const QByteArray& data, QString* error) {
    QString dummy;
    QString& err = error ? *error : dummy;
    const auto read = formatLines(data, kPreparedMagic, kMaxPreparedBytes, QStringLiteral("预览文件"), err);
    if (!read)
        return std::nullopt;
    const QStringList& lines = *read;
    PreparedReport r;
    // The page list holds only the pages the file declares.
    r.pages.clear();
    qsizetype itemCount = 0;
    for (int n = 1; n < lines.size() - 1; ++n) {
        LineReader reader(lines[n], n + 1);
        QString keyword;
        Values v{{}, &reader, &err};
        if (!reader.parse(&keyword, &v.map, &err))
            return std::nullopt;
        if (n == 1) {
            if (keyword != QLatin1String("sheet")) {
                err = QStringLiteral("第 2 行：纸张设置应在最前面");
                return std::nullopt;
            }
            v.expect({QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("orientation")});
            r.pageWidth = v.integer(QStringLiteral("width"), 100, kMaxLength);
            r.pageHeight = v.integer(QStringLiteral("height"), 100, kMaxLength);
            r.landscape =
                v.choice<bool>(QStringLiteral("orientation"), {{"portrait", false}, {"landscape", true}});
        } else if (keyword == QLatin1String("page")) {
            if (r.pages.size() >= kMaxPreparedPages) {
                err = QStringLiteral("页数多于 %1").arg(kMaxPreparedPages);
                return std::nullopt;
            }
            // A "page" line takes no keys; any key on it is refused.
            v.expect({});
            r.pages.append(PreparedPage());
        } else if (keyword == QLatin1String("item")) {
            if (r.pages.isEmpty()) {
                err = QStringLiteral("第 %1 行：对象在第一页之前").arg(n + 1);
                return std::nullopt;
            }
            // Counts items across all pages.
            if (++itemCount > kMaxPreparedItems) {
                err = QStringLiteral("对象多于 %1 个").arg(kMaxPreparedItems);
                return std::nullopt;
            }
            v.expect(itemKeys() + QStringList{QStringLiteral("numeric"), QStringLiteral("scaled"),
                                              QStringLiteral("places")});
            PreparedItem p;
            p.item = readItem(v);
            const QByteArray picture = readPicture(v);
            // Only a non-empty picture becomes an image; otherwise the image stays null.
            if (!picture.isEmpty())
                p.image = decodePicture(picture);
            p.numeric = v.boolean(QStringLiteral("numeric"));
            // scaled takes any qint64, with no range; places is held to 0–18.
            p.scaled = v.wide(QStringLiteral("scaled"));
            p.places = v.integer(QStringLiteral("places"), 0, 18);
            r.pages.last().items.append(p);
        } else {
            err = QStringLiteral("第 %1 行：未知的行“%2”").arg(n + 1).arg(keyword.left(40));
            return std::nullopt;
        }
        if (!v.ok)
            return std::nullopt;
    }
    return r;
}

} // namespace report
