#pragma once
// The parts of a package as XML trees (pugixml), kept whole: what this layer
// does not know (extension lists, other namespaces, whitespace, comments,
// processing instructions) is written back as it was read. Elements are
// matched by their local name, whatever prefix a file gives a namespace;
// new elements take the prefix of their parent. Internal to the workbook
// layer.

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace workbook::xml {

// Parses a part; the document keeps everything it read. No entity is
// expanded beyond the five predefined ones and character references.
bool parse(pugi::xml_document& doc, const QByteArray& bytes, QString* error);
QByteArray serialize(const pugi::xml_document& doc);

const char* localName(const char* qualified);
bool is(const pugi::xml_node& node, const char* local);
pugi::xml_node child(const pugi::xml_node& parent, const char* local);
std::vector<pugi::xml_node> children(const pugi::xml_node& parent, const char* local);
// The root element of a document.
pugi::xml_node root(const pugi::xml_document& doc);

// "x:" when the element is written with a prefix, else "".
QByteArray prefixOf(const pugi::xml_node& element);
// The namespace that `prefix` ("r", without the colon) stands for where
// `element` is; empty when it is declared nowhere in scope.
QByteArray namespaceOf(const pugi::xml_node& element, const QByteArray& prefix);
// A prefix ("r:") that stands for `uri` where `element` is; when there is
// none, a declaration is added on the root under `preferred` (or a variant
// of it that no element on the way down declares otherwise).
QByteArray prefixFor(pugi::xml_node element, const char* uri, const char* preferred);
// Why the document is not namespace-well-formed (an element or attribute
// whose prefix is declared nowhere in scope, or a prefix undeclared), or
// an empty text.
QString namespaceFault(const pugi::xml_document& doc);

// A new element named `local` with the prefix of `parent`, appended, or
// inserted before or after a sibling.
pugi::xml_node append(pugi::xml_node parent, const char* local);
pugi::xml_node insertBefore(pugi::xml_node parent, const char* local, const pugi::xml_node& sibling);
pugi::xml_node insertAfter(pugi::xml_node parent, const char* local, const pugi::xml_node& sibling);

QString text(const pugi::xml_node& node); // the text content of an element
QString attr(const pugi::xml_node& node, const char* name);
void setAttr(pugi::xml_node node, const char* name, const QString& value);

// The text of an element's <t> descendants, skipping phonetic runs (<rPh>),
// with the _xHHHH_ escapes of the file format decoded.
QString runText(const pugi::xml_node& node);
// Escapes for a text written into <t>: control characters as _xHHHH_ and a
// literal "_x" that would read as an escape.
QString escapeRunText(const QString& text);

} // namespace workbook::xml
