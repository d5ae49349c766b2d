/*
 * Opens a spreadsheet package, reads its cells and edits it in place: copies a sheet together with
 * the parts it refers to, writes numbers and texts, and makes formulas compute afresh, then writes
 * the package back out. Document is a handle over Impl, which keeps the package bytes, a cache of
 * parsed XML parts and the set of parts changed since loading. Each edit works on a parsed part
 * through Impl::dom and marks it with touch. toBytes serialises only the marked parts into a copy
 * of the package, so a document can be saved more than once. A Document comes from fromBytes or
 * load, which find the workbook part that every sheet lookup reads.
 */
#include "platform/workbook/document.h"

#include "platform/workbook/cellref.h"
#include "platform/workbook/opc.h"
#include "platform/workbook/xmldom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace workbook {

using opc::Rel;

namespace {

// A null error pointer means the caller wants no message; the failure is then reported only
// through the return value.
void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Relationship types are matched by their ending, so these suffixes are compared with endsWith
// against the full type URI.
constexpr auto kCalcChain = "/calcChain";
constexpr auto kSharedStrings = "/sharedStrings";
constexpr auto kWorksheet = "/worksheet";
// Used for a new tab's relationship attribute when the original tab's prefix resolves to no
// namespace.
constexpr char kRelationshipsNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Parts a copied sheet goes on sharing with the original: pictures, and
// what belongs to the workbook as a whole.
bool sharedByCopies(const QString& type) {
    // A copied drawing's relationships keep pointing at the same picture file, and theme, styles
    // and shared strings stay single for the whole workbook.
    for (const char* s :
         {"/image", "/pivotCacheDefinition", "/externalLink", "/theme", "/styles", kSharedStrings})
        if (type.endsWith(QLatin1String(s)))
            return true;
    return false;
}

// The elements of a sheet or chart that hold a formula: a cell's, a
// conditional format's, a validation's (also in the extension lists as
// <xm:f>), a chart series' range.
bool holdsFormula(const pugi::xml_node& node) {
    for (const char* local : {"f", "formula", "formula1", "formula2"})
        if (xml::is(node, local))
            return true;
    return false;
}

// Every formula of a part that names the sheet `from` names `to` instead;
// true when something changed.
bool pointFormulasAt(pugi::xml_node top, const QString& from, const QString& to) {
    // The walk uses an explicit stack rather than recursion, so deep XML costs no call depth. It
    // visits every element below top once and still descends into an element after rewriting its
    // formula.
    bool changed = false;
    const auto point = [&](const QString& text) {
        const QString now = pointSheetReferences(text, from, to);
        changed = changed || now != text;
        return now;
    };
    std::vector<pugi::xml_node> pending{top};
    while (!pending.empty()) {
        pugi::xml_node n = pending.back();
        pending.pop_back();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (holdsFormula(c) && !xml::text(c).isEmpty()) {
                const QString text = xml::text(c);
                if (const QString now = point(text); now != text)
                    c.text().set(now.toUtf8().constData());
            } else if (xml::is(c, "hyperlink") && c.attribute("location")) {
                const QString text = xml::attr(c, "location");
                if (const QString now = point(text); now != text)
                    xml::setAttr(c, "location", now);
            }
            pending.push_back(c);
        }
    }
    return changed;
}

// Whether a part may hold an element named f (a formula), whatever its
// prefix: a scan of the bytes, so that a sheet without formulas is never
// parsed.
bool mentionsFormula(const QByteArray& bytes) {
    // Finds each 'f' followed by '>', '/' or whitespace that sits right after '<', or after '<'
    // and a prefix and ':'. "<x:f>" matches; "<if " and "</f>" do not. A false match only costs a
    // parse, and the scan starts at 1 because a match needs a character before the 'f'.
    const auto nameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    };
    for (qsizetype at = bytes.indexOf('f', 1); at > 0 && at + 1 < bytes.size();
         at = bytes.indexOf('f', at + 1)) {
        const char next = bytes[at + 1];
        if (next != '>' && next != '/' && !std::isspace(static_cast<unsigned char>(next)))
            continue;
        qsizetype i = at - 1;
        if (bytes[i] == ':')
            for (--i; i >= 0 && nameChar(bytes[i]); --i) {
            }
        if (i >= 0 && bytes[i] == '<')
            return true;
    }
    return false;
}

bool validSheetName(const QString& name) {
    if (name.isEmpty() || name.size() > 31 || name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    for (const QChar c : name)
        if (QStringView(u":\\/?*[]").contains(c) || c.unicode() < 0x20)
            return false;
    return true;
}

} // namespace

struct Document::Impl {
    // The package as loaded, plus any parts written through put and drop. Parsed parts are edited
    // in doms and reach the bytes only in toBytes.
    Package pkg;
    // A part is parsed at most once, and pointers to its document stay valid until put or drop
    // erases the entry.
    mutable std::map<QString, std::unique_ptr<pugi::xml_document>> doms;
    // Parts whose parsed form differs from the package bytes; bytesOf and toBytes serialise just
    // these.
    std::set<QString> dirty;
    QString book;
    // Built on the first call to sharedStrings and kept for the life of the document.
    mutable std::optional<QStringList> shared;
    // For each sheet part, its <c> elements by (row, column); cell() adds each new cell here, and
    // put and drop discard the entry.
    mutable std::map<QString, std::map<std::pair<int, int>, pugi::xml_node>> cellIndex;

    // A failed parse is not cached, so a later call tries again and reports the same message.
    pugi::xml_document* dom(const QString& part, QString* error) const {
        if (auto it = doms.find(part); it != doms.end())
            return it->second.get();
        if (!pkg.contains(part)) {
            fail(error, QStringLiteral("文件缺少部件 ") + part);
            return nullptr;
        }
        auto doc = std::make_unique<pugi::xml_document>();
        QString why;
        if (!xml::parse(*doc, pkg.read(part), &why)) {
            fail(error, part + QStringLiteral(" 的") + why);
            return nullptr;
        }
        return doms.emplace(part, std::move(doc)).first->second.get();
    }

    QByteArray bytesOf(const QString& part) const {
        auto it = doms.find(part);
        // A copy therefore carries edits not yet written to the package, and an untouched part is
        // read without being serialised.
        return it != doms.end() && dirty.count(part) ? xml::serialize(*it->second) : pkg.read(part);
    }

    void put(const QString& part, const QByteArray& bytes) {
        // The cached parse and index are thrown away, so the next dom() parses the new bytes, and
        // a stale DOM cannot overwrite them in toBytes.
        pkg.write(part, bytes);
        doms.erase(part);
        dirty.erase(part);
        cellIndex.erase(part);
    }

    void touch(const QString& part) { dirty.insert(part); }

    void drop(const QString& part) {
        pkg.remove(part);
        doms.erase(part);
        dirty.erase(part);
        cellIndex.erase(part);
        removeOverride(part);
    }

    // --- relationships ----------------------------------------------------

    std::vector<Rel> rels(const QString& part, QString* error, bool* ok = nullptr) const {
        // A part without a rels file yields an empty list with ok true; a rels file that does not
        // parse yields an empty list with ok false, which is the only way callers can tell the two
        // apart.
        if (ok)
            *ok = true;
        const QString path = opc::relsPathOf(part);
        if (!pkg.contains(path))
            return {};
        pugi::xml_document* doc = dom(path, error);
        if (!doc) {
            if (ok)
                *ok = false;
            return {};
        }
        return opc::readRels(*doc, part);
    }

    pugi::xml_document* relsDom(const QString& part, QString* error) {
        const QString path = opc::relsPathOf(part);
        // A missing rels file is created empty and registered with its content type, so
        // relationships can be appended to it.
        if (!pkg.contains(path)) {
            pkg.write(path, opc::emptyRels());
            addOverrideIfNeeded(path,
                                QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
        }
        return dom(path, error);
    }

    // Whether any relationship other than those of the parts in `ignoring`
    // points at `part`.
    bool referenced(const QString& part, const std::set<QString>& ignoring) const {
        // Parses every rels part in the package on each call; one that does not parse counts as
        // referring to nothing.
        for (const QString& name : pkg.names()) {
            if (!name.endsWith(QLatin1String(".rels")) || ignoring.count(name))
                continue;
            const auto source = opc::sourceOfRels(name);
            if (!source)
                continue;
            for (const Rel& r : rels(*source, nullptr))
                if (!r.external && r.part == part)
                    return true;
        }
        return false;
    }

    // --- content types ----------------------------------------------------

    pugi::xml_node typesRoot() const {
        // The root is null when [Content_Types].xml does not parse; pugixml then finds no children
        // and ignores edits.
        pugi::xml_document* doc = dom(QString::fromLatin1(opc::kContentTypes), nullptr);
        return doc ? xml::root(*doc) : pugi::xml_node();
    }

    pugi::xml_node overrideNode(const QString& part) const {
        // PartName carries a leading slash and is compared without case: part
        // "xl/worksheets/sheet2.xml" matches "/XL/worksheets/sheet2.xml".
        const QString name = QLatin1Char('/') + part;
        for (const pugi::xml_node& o : xml::children(typesRoot(), "Override"))
            if (xml::attr(o, "PartName").compare(name, Qt::CaseInsensitive) == 0)
                return o;
        return {};
    }

    QString contentType(const QString& part) const {
        if (pugi::xml_node o = overrideNode(part))
            return xml::attr(o, "ContentType");
        // A Default entry is looked up by extension: "xl/media/image1.png" gives "png". A name
        // without a dot is taken whole as its extension.
        const QString ext = part.mid(part.lastIndexOf(u'.') + 1);
        for (const pugi::xml_node& d : xml::children(typesRoot(), "Default"))
            if (xml::attr(d, "Extension").compare(ext, Qt::CaseInsensitive) == 0)
                return xml::attr(d, "ContentType");
        return {};
    }

    void setOverride(const QString& part, const QString& type) {
        pugi::xml_node o = overrideNode(part);
        if (!o) {
            o = xml::append(typesRoot(), "Override");
            xml::setAttr(o, "PartName", QLatin1Char('/') + part);
        }
        xml::setAttr(o, "ContentType", type);
        touch(QString::fromLatin1(opc::kContentTypes));
    }

    void addOverrideIfNeeded(const QString& part, const QString& type) {
        // When a Default by extension already gives the type, no Override is added.
        if (contentType(part) != type)
            setOverride(part, type);
    }

    void removeOverride(const QString& part) {
        if (pugi::xml_node o = overrideNode(part)) {
            o.parent().remove_child(o);
            touch(QString::fromLatin1(opc::kContentTypes));
        }
    }

    // --- the workbook -----------------------------------------------------

    pugi::xml_node bookRoot() const {
        pugi::xml_document* doc = dom(book, nullptr);
        return doc ? xml::root(*doc) : pugi::xml_node();
    }

    std::vector<pugi::xml_node> sheetNodes() const {
        return xml::children(xml::child(bookRoot(), "sheets"), "sheet");
    }

    // The relationship attribute of a <sheet> ("r:id", whatever its prefix).
    static pugi::xml_attribute relAttr(const pugi::xml_node& sheet) {
        // Any prefixed attribute whose local name is id, whatever the prefix; declarations such as
        // xmlns:id are skipped.
        for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute())
            if (std::strchr(a.name(), ':') && std::strcmp(xml::localName(a.name()), "id") == 0 &&
                std::strncmp(a.name(), "xmlns", 5) != 0)
                return a;
        return {};
    }

    // Index is the tab's position in <sheets>, not its sheetId. An external relationship never
    // counts as the sheet's part.
    std::optional<Rel> sheetRel(int index) const {
        const auto nodes = sheetNodes();
        if (index < 0 || index >= int(nodes.size()))
            return std::nullopt;
        const QString id = QString::fromUtf8(relAttr(nodes[size_t(index)]).value());
        for (const Rel& r : rels(book, nullptr))
            if (r.id == id && !r.external)
                return r;
        return std::nullopt;
    }

    QString relOfType(const char* suffix) const {
        for (const Rel& r : rels(book, nullptr))
            if (r.type.endsWith(QLatin1String(suffix)) && !r.external)
                return r.part;
        return {};
    }

    const QStringList* sharedStrings(QString* error) const {
        // A workbook without a shared strings part gets an empty list, so any "s" cell then fails
        // in cells(). A parse failure returns null and is not cached.
        if (shared)
            return &*shared;
        QStringList list;
        const QString part = relOfType(kSharedStrings);
        if (!part.isEmpty() && pkg.contains(part)) {
            pugi::xml_document* doc = dom(part, error);
            if (!doc)
                return nullptr;
            for (const pugi::xml_node& si : xml::children(xml::root(*doc), "si"))
                list << xml::runText(si);
        }
        shared = list;
        return &*shared;
    }

    // --- cells ------------------------------------------------------------

    // Row and cell elements by position; a file may leave out the
    // references, which then follow from the order.
    std::map<std::pair<int, int>, pugi::xml_node>* index(const QString& part, QString* error) const {
        // A row or cell without a reference takes the next position after the previous one; given
        // references must strictly increase, and a cell's reference must name its own row. Cells
        // A1 and then one without a reference are columns 0 and 1.
        if (auto it = cellIndex.find(part); it != cellIndex.end())
            return &it->second;
        pugi::xml_document* doc = dom(part, error);
        if (!doc)
            return nullptr;
        std::map<std::pair<int, int>, pugi::xml_node> cells;
        int row = -1;
        for (const pugi::xml_node& r : xml::children(xml::child(xml::root(*doc), "sheetData"), "row")) {
            const QString rowRef = xml::attr(r, "r");
            if (rowRef.isEmpty())
                ++row;
            else {
                bool ok = false;
                const int n = rowRef.toInt(&ok);
                if (!ok || n < 1 || n > kMaxRows || n - 1 <= row) {
                    fail(error, QStringLiteral("工作表的行号有误：") + rowRef);
                    return nullptr;
                }
                row = n - 1;
            }
            int column = -1;
            for (const pugi::xml_node& c : xml::children(r, "c")) {
                const QString ref = xml::attr(c, "r");
                if (ref.isEmpty())
                    ++column;
                else {
                    int cr = 0, cc = 0;
                    if (!parseCellReference(ref, &cr, &cc) || cr != row || cc <= column) {
                        fail(error, QStringLiteral("工作表的单元格地址有误：") + ref);
                        return nullptr;
                    }
                    column = cc;
                }
                // Checked after the position is found, so an implied column past the last allowed
                // one is caught too.
                if (column >= kMaxColumns) {
                    fail(error, QStringLiteral("工作表的列太多"));
                    return nullptr;
                }
                cells[{row, column}] = c;
            }
        }
        return &cellIndex.emplace(part, std::move(cells)).first->second;
    }

    // Gives every row and cell of the sheet its reference, so that new ones
    // can go between them.
    bool spellOutReferences(const QString& part, QString* error) {
        // cell() finds where to insert by reading each element's reference, so every cell and row
        // needs one first. The first pass covers cells from the index, and rowsDone sets each
        // row's reference once.
        auto* cells = index(part, error);
        if (!cells)
            return false;
        pugi::xml_document* doc = dom(part, error);
        std::set<int> rowsDone;
        for (auto& [pos, c] : *cells) {
            if (xml::attr(c, "r").isEmpty())
                xml::setAttr(c, "r", cellReference(pos.first, pos.second));
            if (rowsDone.insert(pos.first).second && xml::attr(c.parent(), "r").isEmpty())
                xml::setAttr(c.parent(), "r", QString::number(pos.first + 1));
        }
        // Rows holding no cells are not in the index. Each such row gets the number after the row
        // before it: a row without r following row 7 gets r="8".
        int row = -1;
        for (pugi::xml_node r : xml::children(xml::child(xml::root(*doc), "sheetData"), "row")) {
            if (xml::attr(r, "r").isEmpty())
                xml::setAttr(r, "r", QString::number(row + 2));
            row = xml::attr(r, "r").toInt() - 1;
        }
        touch(part);
        return true;
    }

    // An existing cell is returned as it is. Otherwise references are spelled out, the row is
    // found or inserted before the first row with a higher number, and the cell goes before the
    // first cell with a higher column. Asking for C5 in a sheet with rows 3 and 6 inserts <row
    // r="5"> before row 6.
    pugi::xml_node cell(int sheet, int row, int column, QString* error) {
        const auto rel = sheetRel(sheet);
        if (!rel) {
            fail(error, QStringLiteral("没有这个工作表"));
            return {};
        }
        auto* cells = index(rel->part, error);
        if (!cells)
            return {};
        if (auto it = cells->find({row, column}); it != cells->end())
            return it->second;
        if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns ||
            !spellOutReferences(rel->part, error))
            return {};
        // index() has already parsed this part, so dom() returns the cached document here.
        pugi::xml_node data = xml::child(xml::root(*dom(rel->part, error)), "sheetData");
        if (!data) {
            fail(error, QStringLiteral("工作表没有数据区"));
            return {};
        }
        pugi::xml_node rowNode;
        pugi::xml_node rowAfter;
        for (const pugi::xml_node& r : xml::children(data, "row")) {
            const int n = xml::attr(r, "r").toInt() - 1;
            if (n == row)
                rowNode = r;
            if (n > row) {
                rowAfter = r;
                break;
            }
        }
        if (!rowNode) {
            rowNode = rowAfter ? xml::insertBefore(data, "row", rowAfter) : xml::append(data, "row");
            xml::setAttr(rowNode, "r", QString::number(row + 1));
        }
        pugi::xml_node after;
        for (const pugi::xml_node& c : xml::children(rowNode, "c")) {
            int cr = 0, cc = 0;
            // The result is not checked because spellOutReferences has just given every cell a
            // reference.
            parseCellReference(xml::attr(c, "r"), &cr, &cc);
            if (cc > column) {
                after = c;
                break;
            }
        }
        pugi::xml_node c = after ? xml::insertBefore(rowNode, "c", after) : xml::append(rowNode, "c");
        xml::setAttr(c, "r", cellReference(row, column));
        (*cells)[{row, column}] = c;
        touch(rel->part);
        return c;
    }

    // A formula cell keeps its formula and loses the value last computed, so
    // that every reader computes it afresh.
    static void dropResult(pugi::xml_node c) {
        // Only formula cells change. The t attribute goes with the values because it describes the
        // stored result, for example a text or an error.
        if (!xml::child(c, "f"))
            return;
        for (const pugi::xml_node& v : xml::children(c, "v"))
            c.remove_child(v);
        c.remove_attribute("t");
    }

    static void clearValue(pugi::xml_node c) {
        // Everything the cell held is removed: its type, its metadata indexes, its formula, its
        // value and any inline text. Its reference and style attributes stay.
        for (const char* a : {"t", "cm", "vm"})
            c.remove_attribute(a);
        while (c.first_child())
            c.remove_child(c.first_child());
    }

    // --- copying parts ----------------------------------------------------

    QString freeNameLike(const QString& part, const std::set<QString>& taken = {}) const {
        // Trailing digits of the stem are dropped and numbers tried from 1 upward: with sheet1.xml
        // to sheet3.xml present, "xl/worksheets/sheet3.xml" gives "xl/worksheets/sheet4.xml".
        const QString folder = opc::folderOf(part);
        QString file = part.mid(folder.size());
        const qsizetype dot = file.lastIndexOf(u'.');
        const QString ext = dot >= 0 ? file.mid(dot) : QString();
        QString stem = dot >= 0 ? file.left(dot) : file;
        while (!stem.isEmpty() && stem.back().isDigit())
            stem.chop(1);
        for (int n = 1;; ++n) {
            const QString candidate = folder + stem + QString::number(n) + ext;
            if (!pkg.contains(candidate) && !taken.count(candidate))
                return candidate;
        }
    }

    // Copies `source` with what it refers to (drawings, comments, printer
    // settings, tables) under new names in the same folders, so that every
    // relative reference still reads. Pictures and workbook parts are shared.
    bool copyTree(const QString& source, const QString& target, std::map<QString, QString>& copied,
                  QString* error) {
        // The mapping is recorded before descending, so a part reached twice is copied once, and a
        // loop of relationships ends at the recorded copy.
        copied[source] = target;
        put(target, bytesOf(source));
        if (const pugi::xml_node o = overrideNode(source))
            setOverride(target, xml::attr(o, "ContentType"));
        bool ok = true;
        const std::vector<Rel> links = rels(source, error, &ok);
        if (!ok)
            return false;
        // The target may already own a rels file, which must not survive under the new content.
        drop(opc::relsPathOf(target));
        if (links.empty())
            return true;
        put(opc::relsPathOf(target), bytesOf(opc::relsPathOf(source)));
        addOverrideIfNeeded(opc::relsPathOf(target),
                            contentType(opc::relsPathOf(source)).isEmpty()
                                ? QStringLiteral("application/vnd.openxmlformats-package.relationships+xml")
                                : contentType(opc::relsPathOf(source)));
        pugi::xml_document* doc = dom(opc::relsPathOf(target), error);
        if (!doc)
            return false;
        for (pugi::xml_node r : xml::children(xml::root(*doc), "Relationship")) {
            const Rel link = opc::relOf(r, source);
            // External links, links to missing parts and parts that copies share keep their
            // original targets.
            if (link.external || link.part.isEmpty() || !pkg.contains(link.part) || sharedByCopies(link.type))
                continue;
            QString copy;
            if (auto it = copied.find(link.part); it != copied.end())
                copy = it->second;
            else {
                copy = freeNameLike(link.part);
                if (!copyTree(link.part, copy, copied, error))
                    return false;
                // Only a part copied here for the first time is renumbered; a part reached again
                // through copied already has its own id and name.
                if (link.type.endsWith(QLatin1String("/table")) && !renumberTable(copy, error))
                    return false;
            }
            // Same folder: only the file name of the target changes.
            QString t = xml::attr(r, "Target");
            // The copy sits in the same folder as its original, so "../drawings/drawing1.xml"
            // becomes "../drawings/drawing3.xml" when the copy is drawing3.xml.
            t = t.left(t.lastIndexOf(u'/') + 1) + copy.mid(copy.lastIndexOf(u'/') + 1);
            xml::setAttr(r, "Target", t);
        }
        touch(opc::relsPathOf(target));
        return true;
    }

    // A copied table needs an id and a name of its own in the workbook.
    bool renumberTable(const QString& part, QString* error) {
        // Every part with a table content type is parsed to find the highest id and the names in
        // use. The copy takes the highest id plus one and the first free name of the form base_2,
        // base_3 and so on, compared without case: with "Table1" taken, it becomes "Table1_2".
        int top = 0;
        QStringList names;
        for (const QString& name : pkg.names()) {
            if (name == part || !contentType(name).endsWith(QLatin1String(".table+xml")))
                continue;
            if (pugi::xml_document* doc = dom(name, nullptr)) {
                top = qMax(top, xml::attr(xml::root(*doc), "id").toInt());
                names << xml::attr(xml::root(*doc), "name").toLower();
            }
        }
        pugi::xml_document* doc = dom(part, error);
        if (!doc)
            return false;
        pugi::xml_node t = xml::root(*doc);
        const QString base = xml::attr(t, "name");
        QString name = base;
        for (int n = 2; names.contains(name.toLower()); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        xml::setAttr(t, "id", QString::number(top + 1));
        xml::setAttr(t, "name", name);
        xml::setAttr(t, "displayName", name);
        touch(part);
        return true;
    }

    // Removes `part` and what only it referred to.
    void dropTree(const QString& part, std::set<QString>& ignoring) {
        // Links are read before the part goes. Each dropped part's rels joins ignoring, so its own
        // links no longer keep a target alive. The workbook part is never dropped this way.
        const QString relsPath = opc::relsPathOf(part);
        const std::vector<Rel> links = rels(part, nullptr);
        ignoring.insert(relsPath);
        drop(part);
        drop(relsPath);
        for (const Rel& link : links)
            if (!link.external && pkg.contains(link.part) && link.part != book &&
                !referenced(link.part, ignoring))
                dropTree(link.part, ignoring);
    }

    // The look of a copy: never selected together with its original, and
    // without the original's code name.
    bool settleCopy(const QString& part, QString* error) {
        // A missing sheetPr gives a null node, whose attribute removal does nothing.
        pugi::xml_document* doc = dom(part, error);
        if (!doc)
            return false;
        pugi::xml_node ws = xml::root(*doc);
        for (pugi::xml_node v : xml::children(xml::child(ws, "sheetViews"), "sheetView"))
            v.remove_attribute("tabSelected");
        xml::child(ws, "sheetPr").remove_attribute("codeName");
        touch(part);
        return true;
    }

    // The names that belong to sheet `from` (its print area, its titles),
    // once more for sheet `to`, and, as a spreadsheet program's copy makes
    // them, a name of the copy's own for each workbook name that refers to
    // `from`: what the copy calls by such a name is its own cell.
    void copyLocalNames(int from, int to, const QString& fromName, const QString& toName) {
        // Local names of from, such as a print area, are copied with localSheetId set to to. A
        // workbook-wide name gets a local copy only when its text names fromName and from has no
        // local name of the same name, compared without case. Each copy is inserted right after
        // its original.
        pugi::xml_node names = xml::child(bookRoot(), "definedNames");
        const auto all = xml::children(names, "definedName");
        QStringList own;
        for (const pugi::xml_node& n : all)
            if (xml::attr(n, "localSheetId") == QString::number(from))
                own << xml::attr(n, "name").toLower();
        for (const pugi::xml_node& n : all) {
            const bool local = xml::attr(n, "localSheetId") == QString::number(from);
            const bool global = !n.attribute("localSheetId");
            if (!local && !(global && !own.contains(xml::attr(n, "name").toLower())))
                continue;
            const QString text = pointSheetReferences(xml::text(n), fromName, toName);
            // A workbook-wide name that does not refer to the sheet keeps serving the copy
            // unchanged, so no local copy is made.
            if (global && text == xml::text(n))
                continue;
            pugi::xml_node copy = names.insert_copy_after(n, n);
            if (global)
                copy.append_attribute("localSheetId");
            xml::setAttr(copy, "localSheetId", QString::number(to));
            copy.text().set(text.toUtf8().constData());
        }
        touch(book);
    }

    // A copy of the sheet `fromName` in `part` refers to itself where the
    // original referred to itself: in its formulas, conditional formats,
    // validations and links, and in the charts of its drawings.
    bool pointCopyAtItself(const QString& part, const std::map<QString, QString>& copied,
                           const QString& fromName, const QString& toName, QString* error) {
        for (const auto& [original, copy] : copied) {
            // Only the sheet copy itself and copied parts whose content type mentions chart are
            // rewritten; copied drawings, comments and tables are left as they are.
            const QString type = contentType(copy);
            if (copy != part && !type.contains(QLatin1String("chart")))
                continue;
            pugi::xml_document* doc = dom(copy, error);
            if (!doc)
                return false;
            if (pointFormulasAt(*doc, fromName, toName))
                touch(copy);
        }
        return true;
    }

    void dropLocalNames(int sheet) {
        pugi::xml_node names = xml::child(bookRoot(), "definedNames");
        // The children are collected first, so removing entries does not disturb the walk.
        for (const pugi::xml_node& n : xml::children(names, "definedName"))
            if (xml::attr(n, "localSheetId") == QString::number(sheet))
                names.remove_child(n);
        touch(book);
    }

    // The sheet indexes of the workbook after a sheet came in at `position`.
    void shiftSheetIndexes(int position) {
        // Any index at or after position moves up by one: with a sheet inserted at 1, localSheetId
        // 1 becomes 2 and 0 stays.
        const auto shift = [&](pugi::xml_node n, const char* name) {
            pugi::xml_attribute a = n.attribute(name);
            if (a && a.as_int() >= position)
                a.set_value(a.as_int() + 1);
        };
        for (const pugi::xml_node& n : xml::children(xml::child(bookRoot(), "definedNames"), "definedName"))
            shift(n, "localSheetId");
        for (const pugi::xml_node& v : xml::children(xml::child(bookRoot(), "bookViews"), "workbookView")) {
            shift(v, "activeTab");
            shift(v, "firstSheet");
        }
        touch(book);
    }

    // docProps/app.xml names the sheets for file browsers; when it lists
    // them in the usual way, the new one joins the list.
    void listSheetInAppProperties(int position, const QString& name) {
        // The list is extended only when the second HeadingPairs variant counts exactly the sheets
        // that existed before, and TitlesOfParts holds at least that many names; any other layout
        // is left untouched.
        const QString part = QStringLiteral("docProps/app.xml");
        if (!pkg.contains(part))
            return;
        pugi::xml_document* doc = dom(part, nullptr);
        if (!doc)
            return;
        pugi::xml_node props = xml::root(*doc);
        pugi::xml_node pairs = xml::child(xml::child(props, "HeadingPairs"), "vector");
        pugi::xml_node titles = xml::child(xml::child(props, "TitlesOfParts"), "vector");
        const auto variants = xml::children(pairs, "variant");
        if (variants.size() < 2 || !titles)
            return;
        pugi::xml_node count = xml::child(variants[1], "i4");
        const int sheets = xml::text(count).toInt();
        const auto items = xml::children(titles, "lpstr");
        // Called after the new tab was inserted, so the old count is the current tab count minus
        // one.
        if (!count || sheets != int(sheetNodes().size()) - 1 || position > sheets ||
            int(items.size()) < sheets)
            return;
        // With three sheets and the new one at position 1, the count becomes 4 and the name goes
        // before the second title.
        count.text().set(sheets + 1);
        pugi::xml_node item = position < int(items.size())
                                  ? xml::insertBefore(titles, "lpstr", items[size_t(position)])
                                  : xml::append(titles, "lpstr");
        item.text().set(name.toUtf8().constData());
        titles.attribute("size").set_value(int(items.size()) + 1);
        touch(part);
    }

    // The name of the sheet kept in `part` of an archive that was refused
    // whole, read from its few small parts; empty when it is no sheet's.
    static QString sheetOfPart(const QByteArray& archive, const QString& part, qint64 maxSize) {
        // Only the package rels, the workbook and the workbook rels are read, each under maxSize.
        // The sheet is found by matching its relationship id to the relationship that targets
        // part.
        const auto read = [&](const QString& name, pugi::xml_document& doc) {
            const auto bytes = Package::readOne(archive, name, maxSize);
            return bytes && xml::parse(doc, *bytes, nullptr);
        };
        pugi::xml_document packageRels, workbook, workbookRels;
        if (!read(opc::relsPathOf(QString()), packageRels))
            return {};
        QString bookPart;
        for (const Rel& r : opc::readRels(packageRels, QString()))
            if (r.type.endsWith(QLatin1String("/officeDocument")) && !r.external)
                bookPart = r.part;
        if (bookPart.isEmpty() || !read(bookPart, workbook) || !read(opc::relsPathOf(bookPart), workbookRels))
            return {};
        for (const Rel& r : opc::readRels(workbookRels, bookPart))
            if (!r.external && r.part == part)
                for (const pugi::xml_node& sheet :
                     xml::children(xml::child(xml::root(workbook), "sheets"), "sheet"))
                    if (QString::fromUtf8(relAttr(sheet).value()) == r.id)
                        return xml::attr(sheet, "name");
        return {};
    }

    bool dropCalcChain() {
        // A workbook without a calculation chain needs nothing removed.
        const QString chain = relOfType(kCalcChain);
        if (chain.isEmpty())
            return true;
        pugi::xml_document* doc = dom(opc::relsPathOf(book), nullptr);
        if (!doc)
            return false;
        // The relationship and the part are removed together, so no relationship is left pointing
        // at a part that is gone.
        for (const pugi::xml_node& r : xml::children(xml::root(*doc), "Relationship"))
            if (opc::relOf(r, book).type.endsWith(QLatin1String(kCalcChain)))
                xml::root(*doc).remove_child(r);
        touch(opc::relsPathOf(book));
        drop(chain);
        return true;
    }
};

Document::Document() : d(std::make_unique<Impl>()) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

// Package::fromBytes checks the archive against limits and, when a part is too large, reports its
// name and sizes. Sizes are shown in whole MB rounded up: 70.2 MB shows as 71.
std::optional<Document> Document::fromBytes(const QByteArray& bytes, QString* error,
                                            const ZipLimits& limits) {
    OversizedPart oversized;
    auto pkg = Package::fromBytes(bytes, error, limits, &oversized);
    if (!pkg) {
        // Which sheet is too large says more to its owner than a part's name.
        if (!oversized.name.isEmpty())
            if (const QString sheet = Impl::sheetOfPart(bytes, oversized.name, limits.maxXmlPart);
                !sheet.isEmpty())
                fail(error, QStringLiteral("工作表“%1”解压后有 %2 MB，超过了能处理的 %3 MB")
                                .arg(sheet)
                                .arg((oversized.size + (1 << 20) - 1) >> 20)
                                .arg(oversized.limit >> 20));
        return std::nullopt;
    }
    Document doc;
    doc.d->pkg = std::move(*pkg);
    Impl& d = *doc.d;
    // The content types must parse, because Override and Default lookups read them from now on.
    if (!d.dom(QString::fromLatin1(opc::kContentTypes), error))
        return std::nullopt;
    bool ok = true;
    for (const Rel& r : d.rels(QString(), error, &ok))
        if (r.type.endsWith(QLatin1String("/officeDocument")) && !r.external)
            d.book = r.part;
    if (!ok)
        return std::nullopt;
    // When dom() fails it has set its own message. A root that is not <workbook> leaves the
    // message empty, and it is filled in here.
    if (d.book.isEmpty() || !d.dom(d.book, error) || !xml::is(d.bookRoot(), "workbook")) {
        if (!d.book.isEmpty() && error && error->isEmpty())
            *error = QStringLiteral("不是电子表格文件");
        if (d.book.isEmpty())
            fail(error, QStringLiteral("不是电子表格文件"));
        return std::nullopt;
    }
    // Parsing the workbook's rels now means a damaged rels file is refused at load rather than
    // read later as an empty list.
    d.rels(d.book, error, &ok);
    if (!ok)
        return std::nullopt;
    // Each tab must resolve to a part that is present, so later calls can rely on sheetRel finding
    // one.
    for (int i = 0; i < doc.sheetCount(); ++i) {
        const auto rel = d.sheetRel(i);
        if (!rel || !d.pkg.contains(rel->part)) {
            fail(error, QStringLiteral("工作表“") + doc.sheetName(i) + QStringLiteral("”的部件缺失"));
            return std::nullopt;
        }
    }
    return doc;
}

std::optional<Document> Document::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (file.size() > ZipLimits().maxArchive) {
        fail(error, QStringLiteral("文件超过了能处理的 %1 MB").arg(ZipLimits().maxArchive >> 20));
        return std::nullopt;
    }
    return fromBytes(file.readAll(), error);
}

// Counts every tab, chart sheets included; isWorksheet tells them apart.
int Document::sheetCount() const {
    return int(d->sheetNodes().size());
}

QString Document::sheetName(int index) const {
    const auto nodes = d->sheetNodes();
    return index >= 0 && index < int(nodes.size()) ? xml::attr(nodes[size_t(index)], "name") : QString();
}

int Document::sheetIndex(const QString& name) const {
    // The match is exact and case-sensitive, whereas copySheet refuses a new name that differs
    // from an existing one only in case.
    const auto nodes = d->sheetNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (xml::attr(nodes[i], "name") == name)
            return int(i);
    return -1;
}

// Only tabs whose relationship type ends in /worksheet count; chart sheets give false.
bool Document::isWorksheet(int index) const {
    const auto rel = d->sheetRel(index);
    return rel && rel->type.endsWith(QLatin1String(kWorksheet));
}

QString Document::sheetPart(int index) const {
    const auto rel = d->sheetRel(index);
    return rel ? rel->part : QString();
}

const Package& Document::package() const {
    return d->pkg;
}

// Cells come in row-major order, since the index is ordered by (row, column). A formula cell gives
// its formula and the cached result. A shared-text cell gives the text its index names, and an
// index out of range fails the whole call. A cell without a value, formula or inline text is
// skipped.
std::optional<std::vector<CellValue>> Document::cells(int sheet, QString* error) const {
    if (!isWorksheet(sheet)) {
        fail(error, QStringLiteral("不是工作表"));
        return std::nullopt;
    }
    const auto* index = d->index(sheetPart(sheet), error);
    const QStringList* shared = index ? d->sharedStrings(error) : nullptr;
    if (!shared)
        return std::nullopt;
    std::vector<CellValue> out;
    for (const auto& [pos, c] : *index) {
        CellValue v;
        v.row = pos.first;
        v.column = pos.second;
        const QString type = xml::attr(c, "t");
        const pugi::xml_node f = xml::child(c, "f");
        const pugi::xml_node value = xml::child(c, "v");
        if (f) {
            v.kind = CellValue::Kind::Formula;
            v.text = xml::text(f);
            v.cached = xml::text(value);
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = xml::text(value).trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= shared->size()) {
                fail(error, QStringLiteral("单元格 ") + cellReference(v.row, v.column) +
                                QStringLiteral(" 引用的共享文本不存在"));
                return std::nullopt;
            }
            v.text = (*shared)[i];
        } else if (type == QLatin1String("inlineStr")) {
            v.text = xml::runText(xml::child(c, "is"));
        } else if (!value) {
            continue; // formatted, but empty
        } else if (type == QLatin1String("str")) {
            v.text = xml::text(value);
        } else {
            // The remaining types map to a kind: b to Boolean, e to Error, d to Date, and anything
            // else, including a missing t, to Number.
            v.kind = type == QLatin1String("b")   ? CellValue::Kind::Boolean
                     : type == QLatin1String("e") ? CellValue::Kind::Error
                     : type == QLatin1String("d") ? CellValue::Kind::Date
                                                  : CellValue::Kind::Number;
            v.text = xml::text(value).trimmed();
        }
        out.push_back(v);
    }
    return out;
}

bool Document::copySheet(int from, int position, const QString& name, QString* error) {
    Impl& m = *d;
    // Position may equal sheetCount, which appends the copy after the last tab.
    if (!isWorksheet(from) || position < 0 || position > sheetCount()) {
        fail(error, QStringLiteral("没有这个工作表"));
        return false;
    }
    if (!validSheetName(name)) {
        fail(error, QStringLiteral("工作表名称不能用：") + name);
        return false;
    }
    for (int i = 0; i < sheetCount(); ++i)
        if (sheetName(i).compare(name, Qt::CaseInsensitive) == 0) {
            fail(error, QStringLiteral("工作表名称已经使用：") + name);
            return false;
        }
    const auto fromRel = m.sheetRel(from);
    const QString fromName = sheetName(from);
    // isWorksheet has succeeded for from, so fromRel holds a value here.
    const QString part = m.freeNameLike(fromRel->part);
    std::map<QString, QString> copied;
    if (!m.copyTree(fromRel->part, part, copied, error) || !m.settleCopy(part, error) ||
        !m.pointCopyAtItself(part, copied, fromName, name, error))
        return false;
    m.addOverrideIfNeeded(part, m.contentType(fromRel->part));

    // The workbook's relationship to the new sheet, and its tab.
    pugi::xml_document* bookRels = m.relsDom(m.book, error);
    if (!bookRels)
        return false;
    QStringList ids;
    for (const Rel& r : m.rels(m.book, nullptr))
        ids << r.id;
    QString id;
    // The lowest free number is taken: with rId1, rId2 and rId4 in use, the new id is rId3.
    for (int n = 1; ids.contains(id = QStringLiteral("rId") + QString::number(n)); ++n) {
    }
    pugi::xml_node rel = xml::append(xml::root(*bookRels), "Relationship");
    xml::setAttr(rel, "Id", id);
    xml::setAttr(rel, "Type", fromRel->type);
    xml::setAttr(rel, "Target", opc::relativeTarget(m.book, part));
    m.touch(opc::relsPathOf(m.book));

    // Collected before the new tab is inserted, so nodes[from] is still the original tab.
    const auto nodes = m.sheetNodes();
    int sheetId = 0;
    for (const pugi::xml_node& n : nodes)
        sheetId = qMax(sheetId, xml::attr(n, "sheetId").toInt());
    pugi::xml_node sheets = xml::child(m.bookRoot(), "sheets");
    pugi::xml_node tab = position < int(nodes.size())
                             ? xml::insertBefore(sheets, "sheet", nodes[size_t(position)])
                             : xml::append(sheets, "sheet");
    xml::setAttr(tab, "name", name);
    xml::setAttr(tab, "sheetId", QString::number(sheetId + 1));
    // The relationship attribute in the namespace of the original's, under
    // a prefix declared where the new tab stands: a writer may declare it
    // on each tab rather than on the workbook.
    const pugi::xml_attribute original = Impl::relAttr(nodes[size_t(from)]);
    const QByteArray originalName(original.name());
    QByteArray uri = xml::namespaceOf(nodes[size_t(from)], originalName.left(originalName.indexOf(':')));
    if (uri.isEmpty())
        uri = kRelationshipsNs;
    tab.append_attribute(xml::prefixFor(tab, uri.constData(), "r") + "id") = id.toUtf8().constData();
    m.shiftSheetIndexes(position);
    // Insertion at or before the original moves it: from 2 with position 1 leaves the original at
    // index 3. The original's local names were shifted above, so they match that index.
    m.copyLocalNames(from >= position ? from + 1 : from, position, fromName, name);
    m.listSheetInAppProperties(position, name);
    m.touch(m.book);
    return true;
}

// The target keeps its part name, tab and content type and takes the source's content. What the
// old content linked to is removed unless some other relationship uses it, and the source itself
// is never removed. The target's local names are then replaced by copies of the source's.
bool Document::copySheetOver(int from, int target, QString* error) {
    Impl& m = *d;
    if (!isWorksheet(from) || !isWorksheet(target)) {
        fail(error, QStringLiteral("没有这个工作表"));
        return false;
    }
    // Copying a sheet over itself changes nothing.
    if (from == target)
        return true;
    const QString source = sheetPart(from);
    const QString part = sheetPart(target);
    const QString type = m.contentType(part);
    // What the old content referred to goes, unless something else uses it.
    std::set<QString> ignoring{opc::relsPathOf(part)};
    for (const Rel& link : m.rels(part, nullptr))
        if (!link.external && m.pkg.contains(link.part) && link.part != source &&
            !m.referenced(link.part, ignoring))
            m.dropTree(link.part, ignoring);
    m.drop(opc::relsPathOf(part));
    std::map<QString, QString> copied;
    if (!m.copyTree(source, part, copied, error) || !m.settleCopy(part, error) ||
        !m.pointCopyAtItself(part, copied, sheetName(from), sheetName(target), error))
        return false;
    m.addOverrideIfNeeded(part, type);
    m.dropLocalNames(target);
    m.copyLocalNames(from, target, sheetName(from), sheetName(target));
    return true;
}

bool Document::setNumber(int sheet, int row, int column, const QString& decimal, QString* error) {
    // The decimal goes into <v> as given, with no t attribute, so it reads as a number.
    pugi::xml_node c = d->cell(sheet, row, column, error);
    if (!c)
        return false;
    Impl::clearValue(c);
    xml::append(c, "v").text().set(decimal.toUtf8().constData());
    d->touch(sheetPart(sheet));
    return true;
}

bool Document::setText(int sheet, int row, int column, const QString& text, QString* error) {
    pugi::xml_node c = d->cell(sheet, row, column, error);
    if (!c)
        return false;
    Impl::clearValue(c);
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t = xml::append(xml::append(c, "is"), "t");
    // xml:space="preserve" keeps leading and trailing spaces of the text.
    t.append_attribute("xml:space") = "preserve";
    t.text().set(xml::escapeRunText(text).toUtf8().constData());
    d->touch(sheetPart(sheet));
    return true;
}

bool Document::dropFormulaResults(int sheet, QString* error) {
    const QString part = sheetPart(sheet);
    // Goes through the cell index, so the sheet stays parsed and is written in full by toBytes.
    auto* cells = isWorksheet(sheet) ? d->index(part, error) : nullptr;
    if (!cells)
        return false;
    for (auto& [pos, c] : *cells)
        Impl::dropResult(c);
    d->touch(part);
    return true;
}

bool Document::dropFormulaResults(QString* error) {
    for (int i = 0; i < sheetCount(); ++i) {
        if (!isWorksheet(i))
            continue;
        const QString part = sheetPart(i);
        // A sheet already parsed is changed in its cached DOM, so an edit there is not
        // overwritten.
        if (d->doms.count(part)) {
            if (!dropFormulaResults(i, error))
                return false;
            continue;
        }
        // A sheet not otherwise worked on is parsed one at a time, changed
        // only when it holds a formula, and let go.
        const QByteArray bytes = d->pkg.read(part);
        // A sheet without any f element is neither parsed nor rewritten.
        if (!mentionsFormula(bytes))
            continue;
        pugi::xml_document doc;
        QString why;
        if (!xml::parse(doc, bytes, &why)) {
            fail(error, part + QStringLiteral(" 的") + why);
            return false;
        }
        for (pugi::xml_node row : xml::children(xml::child(xml::root(doc), "sheetData"), "row"))
            for (pugi::xml_node c : xml::children(row, "c"))
                Impl::dropResult(c);
        // put stores the new bytes and discards any cache for the part, so only one such sheet is
        // held in parsed form at a time.
        d->put(part, xml::serialize(doc));
    }
    return true;
}

bool Document::recalculateOnLoad(QString* error) {
    Impl& m = *d;
    pugi::xml_node book = m.bookRoot();
    pugi::xml_node calc = xml::child(book, "calcPr");
    if (!calc) {
        // In the order the file format gives the workbook's elements.
        pugi::xml_node after;
        // calcPr goes after the last of these elements that is present, keeping the workbook's
        // elements in the order the format requires.
        for (const char* before : {"sheets", "functionGroups", "externalReferences", "definedNames"})
            if (pugi::xml_node n = xml::child(book, before))
                after = n;
        if (!after) {
            fail(error, QStringLiteral("工作簿没有工作表列表"));
            return false;
        }
        calc = xml::insertAfter(book, "calcPr", after);
    }
    // The calculation chain is removed because the program reading the file will now compute every
    // formula afresh.
    xml::setAttr(calc, "fullCalcOnLoad", QStringLiteral("1"));
    m.touch(m.book);
    if (!m.dropCalcChain()) {
        fail(error, QStringLiteral("工作簿的关系部件有误"));
        return false;
    }
    return true;
}

std::optional<QByteArray> Document::toBytes(QString* error) const {
    // The document itself is not changed, so toBytes can be called again with the same result.
    Package out = d->pkg;
    for (const QString& part : d->dirty)
        if (auto it = d->doms.find(part); it != d->doms.end()) {
            // A reader refuses a part with a prefix declared nowhere: such a
            // part is never written.
            if (const QString fault = xml::namespaceFault(*it->second); !fault.isEmpty()) {
                fail(error, part + QStringLiteral(" 的命名空间有误：") + fault);
                return std::nullopt;
            }
            out.write(part, xml::serialize(*it->second));
        }
    return out.toBytes(error);
}

bool Document::isUnchangedOnDisk(const QString& path) const {
    // The file is read only when its size matches the bytes loaded, and then compared in full.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == d->pkg.original().size() &&
           file.readAll() == d->pkg.original();
}

bool Document::save(const QString& path, QString* error) const {
    const auto bytes = toBytes(error);
    return bytes && writeFileAtomically(path, *bytes, error);
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, file.errorString());
        return false;
    }
    if (file.write(data) != data.size() || !file.commit()) {
        fail(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QString spreadsheetLockFile(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A name of two characters or fewer is skipped, since the third form drops the first two
    // characters.
    if (name.size() <= 2)
        return {};
    // Three lock-file names are tried in the file's folder: ".~lock.<name>#", "~$<name>" and "~$"
    // followed by the name without its first two characters. The first that exists is returned.
    for (const QString& lock : {QStringLiteral(".~lock.") + name + QLatin1Char('#'),
                                QStringLiteral("~$") + name, QStringLiteral("~$") + name.mid(2)})
        if (QFileInfo::exists(info.dir().filePath(lock)))
            return info.dir().filePath(lock);
    return {};
}

} // namespace workbook
