#pragma once
// The packaging conventions of Office Open XML files: part names,
// relationship parts and their targets. Internal to the workbook layer.

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <optional>
#include <vector>

namespace workbook::opc {

inline constexpr char kContentTypes[] = "[Content_Types].xml";

struct Rel {
    QString id;
    QString type;
    QString target; // as written
    QString part;   // the part it names; empty for an external target or one outside the package
    bool external = false;
};

// "xl/worksheets/" for "xl/worksheets/sheet1.xml"; "" for the package root.
QString folderOf(const QString& part);
// "xl/worksheets/_rels/sheet1.xml.rels"; "_rels/.rels" for the package ("").
QString relsPathOf(const QString& part);
// The part whose relationships a ".rels" part holds ("" for the package);
// nothing for a name that is no relationship part.
std::optional<QString> sourceOfRels(const QString& relsPath);
// The part a target names, seen from `source`; empty when it would lie
// outside the package.
QString resolve(const QString& source, const QString& target);
// The target that names `part` from `source`.
QString relativeTarget(const QString& source, const QString& part);

Rel relOf(const pugi::xml_node& relationship, const QString& source);
std::vector<Rel> readRels(const pugi::xml_document& doc, const QString& source);
QByteArray emptyRels();

} // namespace workbook::opc
