/*
 * Reads package parts into pugixml trees and writes them back, and gives the workbook layer
 * prefix-blind element lookup, namespace resolution and checking, new elements under the parent's
 * prefix, and the _xHHHH_ text escapes of the spreadsheet format. Parsing keeps whitespace-only
 * text, comments, processing instructions and attribute whitespace, and serializing writes raw, so
 * a part that is parsed and serialized without changes keeps its text. Lookups compare only the
 * name after the colon. namespaceOf and prefixFor walk up the ancestors so the nearest declaration
 * wins, and prefixFor may add a declaration on the top element, which namespaceFault then sees
 * when it checks the whole tree.
 */
#include "platform/workbook/xmldom.h"

#include <algorithm>
#include <cstring>

namespace workbook::xml {

namespace {

// Gathers what pugixml's save emits, which can arrive in several write calls, into one byte array.
struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

// Everything a part holds is kept; attribute values are not normalised, so
// a value comes back with the characters it had.
constexpr unsigned kParseOptions = (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_wconv_attribute;

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// True when text[i..] is "_xHHHH_".
bool escapeAt(const QString& text, qsizetype i) {
    // Needs seven characters from i: "_x0041_" has '_' at i and i+6 and four hex digits between
    // them, in upper or lower case.
    if (i + 7 > text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isHex(text[k]))
            return false;
    return true;
}

QString decodeEscapes(const QString& text) {
    // Without any "_x" the text cannot hold an escape, so it is returned as it is.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (escapeAt(text, i)) {
            // The four hex digits give one UTF-16 unit, so "_x000D_" becomes U+000D; adding 6 here
            // and 1 in the loop moves past all seven characters.
            out += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Walks depth-first and appends each <t>'s text in document order. Phonetic subtrees are skipped
// whole, and other elements, such as a run, are searched for a <t> inside them.
void collectRuns(const pugi::xml_node& node, QString& out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (is(c, "rPh") || is(c, "phoneticPr"))
            continue;
        if (is(c, "t"))
            out += decodeEscapes(text(c));
        else
            collectRuns(c, out);
    }
}

} // namespace

// Fails on a syntax error and also on a document with no root element, so after true root(doc) is
// a real element; the message is a fixed text followed by pugixml's description of the result.
bool parse(pugi::xml_document& doc, const QByteArray& bytes, QString* error) {
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), kParseOptions, pugi::encoding_auto);
    if (!r || !root(doc)) {
        if (error)
            *error = QStringLiteral("XML 格式错误：") + QString::fromUtf8(r.description());
        return false;
    }
    return true;
}

QByteArray serialize(const pugi::xml_document& doc) {
    ByteWriter w;
    // Raw: no indentation is added, so the text nodes stay as they were. A
    // declaration the part had is written as it was, else a standard one.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

// Returns a pointer into the same string, just past the first colon, so "x:row" gives "row" and
// "row" comes back unchanged; nothing is allocated.
const char* localName(const char* qualified) {
    const char* colon = std::strchr(qualified, ':');
    return colon ? colon + 1 : qualified;
}

// Only elements match, and the prefix is ignored, so "x:c" and "c" both match "c".
bool is(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

pugi::xml_node child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (is(c, local))
            return c;
    return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& parent, const char* local) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (is(c, local))
            out.push_back(c);
    return out;
}

pugi::xml_node root(const pugi::xml_document& doc) {
    return doc.document_element();
}

// Keeps the colon ("x:worksheet" gives "x:") so the result can be put directly in front of a local
// name.
QByteArray prefixOf(const pugi::xml_node& element) {
    const char* name = element.name();
    const char* colon = std::strchr(name, ':');
    return colon ? QByteArray(name, qsizetype(colon - name + 1)) : QByteArray();
}

// The first xmlns:prefix found going up from element wins; the xml prefix falls back to its fixed
// namespace without any declaration.
QByteArray namespaceOf(const pugi::xml_node& element, const QByteArray& prefix) {
    const QByteArray name = "xmlns:" + prefix;
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(name.constData()))
            return QByteArray(a.value());
    return prefix == "xml" ? QByteArray("http://www.w3.org/XML/1998/namespace") : QByteArray();
}

// A declaration is taken only when namespaceOf confirms the prefix still means uri at element, so
// a prefix that a nearer element redeclares for another namespace is passed over.
QByteArray prefixFor(pugi::xml_node element, const char* uri, const char* preferred) {
    // The nearest declaration of a prefix is the one in force.
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent())
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), uri) == 0 &&
                namespaceOf(element, QByteArray(a.name() + 6)) == uri)
                return QByteArray(a.name() + 6) + ':';
    pugi::xml_node top;
    for (top = element; top.parent() && top.parent().type() == pugi::node_element; top = top.parent()) {
    }
    const auto declaredOnTheWay = [&](const QByteArray& prefix) {
        for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent())
            if (n.attribute(("xmlns:" + prefix).constData()))
                return true;
        return false;
    };
    QByteArray prefix(preferred);
    // Tries preferred, then preferred2, preferred3 and so on: with "r" already declared on the
    // path for another uri, "r2" is chosen unless that is taken too.
    for (int n = 2; declaredOnTheWay(prefix); ++n)
        prefix = QByteArray(preferred) + QByteArray::number(n);
    // Declared on the top element, so the new prefix is in scope for every element of the tree.
    top.append_attribute(("xmlns:" + prefix).constData()) = uri;
    return prefix + ':';
}

namespace {

// The prefixes declared on each element from the root down to the one being
// looked at.
struct NamespaceChecker : pugi::xml_tree_walker {
    // scopes[k] holds the prefixes declared on the ancestor at traversal depth k; the last entry
    // belongs to the element being visited.
    std::vector<std::vector<QByteArray>> scopes;
    QString fault;

    bool declared(const QByteArray& prefix) const {
        if (prefix == "xml")
            return true;
        for (const auto& scope : scopes)
            if (std::find(scope.begin(), scope.end(), prefix) != scope.end())
                return true;
        return false;
    }

    bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element)
            return true;
        // Cuts scopes back to this element's ancestors, dropping the entries of siblings already
        // visited, before this element's own declarations are pushed.
        scopes.resize(size_t(depth()));
        std::vector<QByteArray> here;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (std::strncmp(a.name(), "xmlns:", 6) == 0) {
                // An xmlns:p with an empty value undeclares the prefix; that is recorded as the
                // fault and the walk stops.
                if (!*a.value()) {
                    fault = QStringLiteral("元素 %1 取消了前缀 %2 的声明")
                                .arg(QString::fromUtf8(node.name()), QString::fromUtf8(a.name() + 6));
                    return false;
                }
                here.emplace_back(a.name() + 6);
            }
        scopes.push_back(std::move(here));
        const auto check = [&](const char* name, const char* what) {
            const char* colon = std::strchr(name, ':');
            // Unprefixed names always pass, since the default namespace is not checked.
            if (!colon || declared(QByteArray(name, qsizetype(colon - name))))
                return true;
            fault =
                QStringLiteral("%1 %2 的前缀没有声明").arg(QString::fromUtf8(what), QString::fromUtf8(name));
            return false;
        };
        if (!check(node.name(), "元素"))
            return false;
        // Names starting with "xmlns" are declarations and are not checked as prefixed names.
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (std::strncmp(a.name(), "xmlns", 5) != 0 && !check(a.name(), "属性"))
                return false;
        return true;
    }
};

} // namespace

// Starts at the document node so every top-level element is visited; fault stays empty unless
// for_each returned false.
QString namespaceFault(const pugi::xml_document& doc) {
    NamespaceChecker checker;
    pugi::xml_node top = doc.root();
    top.traverse(checker);
    return checker.fault;
}

// Under "x:sheetData" a new "row" is created as "x:row", which puts it in the parent's namespace
// with no new declaration.
pugi::xml_node append(pugi::xml_node parent, const char* local) {
    return parent.append_child((prefixOf(parent) + local).constData());
}

pugi::xml_node insertBefore(pugi::xml_node parent, const char* local, const pugi::xml_node& sibling) {
    return parent.insert_child_before((prefixOf(parent) + local).constData(), sibling);
}

pugi::xml_node insertAfter(pugi::xml_node parent, const char* local, const pugi::xml_node& sibling) {
    return parent.insert_child_after((prefixOf(parent) + local).constData(), sibling);
}

QString text(const pugi::xml_node& node) {
    return QString::fromUtf8(node.text().get());
}

QString attr(const pugi::xml_node& node, const char* name) {
    return QString::fromUtf8(node.attribute(name).value());
}

// An existing attribute is overwritten where it stands, which keeps the attribute order; otherwise
// the new one is appended last.
void setAttr(pugi::xml_node node, const char* name, const QString& value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

QString runText(const pugi::xml_node& node) {
    QString out;
    collectRuns(node, out);
    return out;
}

QString escapeRunText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Code units below U+0020 other than tab and newline, and also U+FFFE and U+FFFF, become
        // "_xHHHH_" with upper-case hex, so U+0001 is written "_x0001_".
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0xfffe ||
            c.unicode() == 0xffff)
            out += QLatin1String("_x") +
                   QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                   QLatin1Char('_');
        else if (escapeAt(text, i))
            out += QLatin1String("_x005F_");
        else
            out += c;
    }
    return out;
}

} // namespace workbook::xml
