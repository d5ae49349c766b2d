/*
 * Maps between part names and the relationship parts and targets that point at them. A target is
 * resolved against the folder of its source part into a path from the package root, and
 * relativeTarget builds the reverse. relOf and readRels turn Relationship elements into Rel values
 * with the resolved part filled in, so readers can follow relationships without doing their own
 * path arithmetic.
 */
#include "platform/workbook/opc.h"

#include "platform/workbook/xmldom.h"

#include <QStringList>
#include <QUrl>

namespace workbook::opc {

// Keeps the trailing slash. A name without a slash gives an empty folder, because lastIndexOf's -1
// plus one takes nothing.
QString folderOf(const QString& part) {
    return part.left(part.lastIndexOf(u'/') + 1);
}

QString relsPathOf(const QString& part) {
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(part.lastIndexOf(u'/') + 1) +
           QStringLiteral(".rels");
}

std::optional<QString> sourceOfRels(const QString& relsPath) {
    if (!relsPath.endsWith(QLatin1String(".rels")))
        return std::nullopt;
    const qsizetype slash = relsPath.lastIndexOf(u'/');
    const QString folder = relsPath.left(slash + 1);
    if (!folder.endsWith(QLatin1String("_rels/")))
        return std::nullopt;
    // Drops "_rels/" (6 characters) and ".rels" (5). "xl/worksheets/_rels/sheet1.xml.rels" gives
    // "xl/worksheets/sheet1.xml", and "_rels/.rels" gives "", the package itself.
    return folder.chopped(6) + relsPath.mid(slash + 1).chopped(5);
}

QString resolve(const QString& source, const QString& target) {
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    if (const qsizetype hash = t.indexOf(u'#'); hash >= 0)
        t.truncate(hash);
    QStringList segments;
    if (!t.startsWith(u'/'))
        segments = folderOf(source).split(u'/', Qt::SkipEmptyParts);
    // Seen from "xl/worksheets/sheet1.xml", "../drawings/drawing1.xml" starts at [xl, worksheets],
    // and ".." pops worksheets, giving "xl/drawings/drawing1.xml". A ".." with nothing left to pop
    // would climb above the root, so it is refused as empty.
    for (const QString& s : t.split(u'/', Qt::SkipEmptyParts)) {
        if (s == QLatin1String(".."))
            if (segments.isEmpty())
                return {};
            else
                segments.removeLast();
        else if (s != QLatin1String("."))
            segments << s;
    }
    return segments.join(u'/');
}

QString relativeTarget(const QString& source, const QString& part) {
    const QStringList from = folderOf(source).split(u'/', Qt::SkipEmptyParts);
    const QStringList to = part.split(u'/', Qt::SkipEmptyParts);
    qsizetype common = 0;
    // The last segment of `part` is its file name and never counts as shared. From
    // "xl/drawings/drawing1.xml" to "xl/media/image1.jpeg", one folder is shared, giving
    // "../media/image1.jpeg".
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    QStringList out;
    for (qsizetype i = common; i < from.size(); ++i)
        out << QStringLiteral("..");
    out << to.mid(common);
    return out.join(u'/');
}

Rel relOf(const pugi::xml_node& r, const QString& source) {
    Rel rel;
    rel.id = xml::attr(r, "Id");
    rel.type = xml::attr(r, "Type");
    rel.target = xml::attr(r, "Target");
    // The mode is compared without regard to case. An external target is a link rather than a
    // part, so it gets no resolved part.
    rel.external = xml::attr(r, "TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0;
    if (!rel.external)
        rel.part = resolve(source, rel.target);
    return rel;
}

std::vector<Rel> readRels(const pugi::xml_document& doc, const QString& source) {
    std::vector<Rel> out;
    for (const pugi::xml_node& r : xml::children(xml::root(doc), "Relationship"))
        out.push_back(relOf(r, source));
    return out;
}

QByteArray emptyRels() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
}

} // namespace workbook::opc
