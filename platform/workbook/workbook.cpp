/*
 * Writes a new xlsx file from the in-memory Workbook model and reads an existing file back into
 * it. toXlsx turns each Sheet into a worksheet part, plus a drawing part and JPEG media for its
 * pictures. While the sheets are written, every distinct cell style is collected in one shared
 * Styles list; only after that are styles.xml, the content types and the relationship parts
 * written into an empty Package. load goes through Document: readBook converts each worksheet's
 * CellValues into Sheet cells, and readLayout adds column widths and pictures from the sheet's own
 * part. Rows and columns count from 0 in the model and from 1 in the written addresses and ranges.
 */
#include "platform/workbook/workbook.h"

#include "platform/money/money.h"
#include "platform/workbook/document.h"
#include "platform/workbook/opc.h"
#include "platform/workbook/package.h"
#include "platform/workbook/xmldom.h"

#include <cstring>

namespace workbook {

namespace {

constexpr auto kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr auto kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr auto kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr auto kTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr auto kDrawNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr auto kANs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr auto kPicNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr auto kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr auto kSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
// 100 pixels are written as 952,500 EMU and read back as 952,500 / 9525 = 100.
constexpr qint64 kEmuPerPixel = 9525;

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// A new part: the declaration and a root element in its namespace.
struct Part {
    pugi::xml_document doc;
    pugi::xml_node root;

    // The root gets a default namespace; drawingXml removes it in favour of prefixed ones.
    Part(const char* name, const char* ns) {
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        root = doc.append_child(name);
        root.append_attribute("xmlns") = ns;
    }
    QByteArray bytes() const { return xml::serialize(doc); }
};

pugi::xml_node add(pugi::xml_node parent, const char* name) {
    return parent.append_child(name);
}

// append_attribute always adds a new attribute, so each attribute name is set only once per node.
void set(pugi::xml_node node, const char* name, const QString& value) {
    node.append_attribute(name) = value.toUtf8().constData();
}

void setText(pugi::xml_node node, const QString& text) {
    node.text().set(text.toUtf8().constData());
}

struct Rels {
    Part part{"Relationships", kPkgRelNs};
    // Only the last segment of the type is passed in: "worksheet" is written as kRelType followed
    // by "worksheet".
    void add(const QString& id, const char* type, const QString& target) {
        pugi::xml_node r = part.root.append_child("Relationship");
        set(r, "Id", id);
        set(r, "Type", QString::fromLatin1(kRelType) + QLatin1String(type));
        set(r, "Target", target);
    }
};

// The distinct looks of the cells of a workbook; number 0 is the default.
struct Styles {
    QList<CellStyle> list{CellStyle()};
    // Equal styles share one index. That index is both the cell's "s" attribute and the style's
    // position in cellXfs, so the list must keep its order until stylesXml writes it.
    int indexOf(const CellStyle& style) {
        qsizetype i = list.indexOf(style);
        if (i < 0) {
            list << style;
            i = list.size() - 1;
        }
        return int(i);
    }
};

QByteArray sheetXml(const Sheet& sheet, bool hasDrawing, Styles& styles) {
    Part p("worksheet", kMainNs);
    p.root.append_attribute("xmlns:r") = kRelNs;
    // cols goes before sheetData, the order the worksheet schema requires. Each width gets a range
    // covering exactly one column.
    if (!sheet.columnWidths().empty()) {
        pugi::xml_node cols = add(p.root, "cols");
        for (const auto& [col, width] : sheet.columnWidths()) {
            pugi::xml_node c = add(cols, "col");
            set(c, "min", QString::number(col + 1));
            set(c, "max", QString::number(col + 1));
            set(c, "width", QString::number(width, 'f', 2));
            set(c, "customWidth", QStringLiteral("1"));
        }
    }
    pugi::xml_node data = add(p.root, "sheetData");
    pugi::xml_node row;
    // Starting at -1 lets the first heightsBefore call begin at row 0.
    int currentRow = -1;
    const std::map<int, double>& heights = sheet.rowHeights();
    const auto setHeight = [&](pugi::xml_node r, int n) {
        if (auto it = heights.find(n); it != heights.end()) {
            set(r, "ht", QString::number(it->second, 'f', 2));
            set(r, "customHeight", QStringLiteral("1"));
        }
    };
    // Rows without cells are written for their height alone.
    const auto heightsBefore = [&](int limit) {
        // Writes the rows after currentRow and before `limit` that have a height but no cells.
        // With heights for rows 2 and 5 and cells only in row 4: before row 4 an empty row r=3 is
        // written, then row 4 as r=5, and the final call writes r=6.
        for (auto it = heights.upper_bound(currentRow); it != heights.end() && it->first < limit; ++it) {
            pugi::xml_node empty = add(data, "row");
            set(empty, "r", QString::number(it->first + 1));
            setHeight(empty, it->first);
        }
    };
    for (const auto& [pos, cell] : sheet.cells()) {
        // A row element opens only when the row number changes, so cells must arrive row by row in
        // ascending order.
        if (pos.first != currentRow) {
            heightsBefore(pos.first);
            currentRow = pos.first;
            row = add(data, "row");
            set(row, "r", QString::number(currentRow + 1));
            setHeight(row, currentRow);
        }
        pugi::xml_node c = add(row, "c");
        set(c, "r", cellReference(pos.first, pos.second));
        // Cells in the default style carry no "s", which readers take as style 0.
        if (!cell.style.isDefault())
            set(c, "s", QString::number(styles.indexOf(cell.style)));
        switch (cell.kind) {
        case Cell::Kind::Text: {
            set(c, "t", QStringLiteral("inlineStr"));
            pugi::xml_node t = add(add(c, "is"), "t");
            set(t, "xml:space", QStringLiteral("preserve"));
            setText(t, xml::escapeRunText(cell.text));
            break;
        }
        case Cell::Kind::Number:
            setText(add(c, "v"), formatScaledDecimal(cell.scaled, cell.places));
            break;
        case Cell::Kind::Formula:
            // Only the formula is written, with no cached value, so the reading program computes
            // it.
            setText(add(c, "f"), cell.text);
            break;
        case Cell::Kind::Empty:
            break;
        }
    }
    // Passing kMaxRows as the limit writes every height that lies after the last row with cells.
    heightsBefore(kMaxRows);
    if (!sheet.merges().isEmpty()) {
        pugi::xml_node merges = add(p.root, "mergeCells");
        set(merges, "count", QString::number(sheet.merges().size()));
        for (const Merge& m : sheet.merges())
            set(add(merges, "mergeCell"), "ref",
                cellReference(m.row, m.column) + QLatin1Char(':') + cellReference(m.lastRow, m.lastColumn));
    }
    // rId1 is the id toXlsx gives the drawing relationship in each sheet's rels part.
    if (hasDrawing)
        set(add(p.root, "drawing"), "r:id", QStringLiteral("rId1"));
    return p.bytes();
}

QByteArray drawingXml(const QList<Picture>& pictures) {
    Part p("xdr:wsDr", kDrawNs);
    p.root.remove_attribute("xmlns");
    p.root.append_attribute("xmlns:xdr") = kDrawNs;
    p.root.append_attribute("xmlns:a") = kANs;
    p.root.append_attribute("xmlns:r") = kRelNs;
    p.root.append_attribute("xmlns:pic") = kPicNs;
    for (int i = 0; i < pictures.size(); ++i) {
        const Picture& pic = pictures[i];
        const QString cx = QString::number(pic.widthPx * kEmuPerPixel);
        const QString cy = QString::number(pic.heightPx * kEmuPerPixel);
        pugi::xml_node anchor = add(p.root, "xdr:oneCellAnchor");
        pugi::xml_node from = add(anchor, "xdr:from");
        // Each picture is anchored at its cell, both counts from 0, with zero offsets. The same
        // EMU size goes into the anchor and into the shape's transform.
        setText(add(from, "xdr:col"), QString::number(pic.column));
        setText(add(from, "xdr:colOff"), QStringLiteral("0"));
        setText(add(from, "xdr:row"), QString::number(pic.row));
        setText(add(from, "xdr:rowOff"), QStringLiteral("0"));
        pugi::xml_node ext = add(anchor, "xdr:ext");
        set(ext, "cx", cx);
        set(ext, "cy", cy);
        pugi::xml_node shape = add(anchor, "xdr:pic");
        pugi::xml_node nv = add(shape, "xdr:nvPicPr");
        pugi::xml_node props = add(nv, "xdr:cNvPr");
        set(props, "id", QString::number(i + 2));
        set(props, "name", QStringLiteral("Picture %1").arg(i + 1));
        add(nv, "xdr:cNvPicPr");
        pugi::xml_node fill = add(shape, "xdr:blipFill");
        set(add(fill, "a:blip"), "r:embed", QStringLiteral("rId%1").arg(i + 1));
        add(add(fill, "a:stretch"), "a:fillRect");
        pugi::xml_node sp = add(shape, "xdr:spPr");
        pugi::xml_node xfrm = add(sp, "a:xfrm");
        pugi::xml_node off = add(xfrm, "a:off");
        set(off, "x", QStringLiteral("0"));
        set(off, "y", QStringLiteral("0"));
        pugi::xml_node size = add(xfrm, "a:ext");
        set(size, "cx", cx);
        set(size, "cy", cy);
        pugi::xml_node geom = add(sp, "a:prstGeom");
        set(geom, "prst", QStringLiteral("rect"));
        add(geom, "a:avLst");
        add(anchor, "xdr:clientData");
    }
    return p.bytes();
}

// The cell formats of the workbook's styles, after the default one: a
// number format of its own where one is given, the bold type and the
// alignment.
QByteArray stylesXml(const Styles& styles) {
    Part p("styleSheet", kMainNs);
    QStringList formats;
    for (const CellStyle& s : styles.list)
        if (!s.numberFormat.isEmpty() && !formats.contains(s.numberFormat))
            formats << s.numberFormat;
    // Ids below 164 are the built-in formats. Custom formats are numbered from 164 in order of
    // first use, so the first distinct format gets 164 and the second 165.
    constexpr int kFirstCustomFormat = 164;
    if (!formats.isEmpty()) {
        pugi::xml_node numFmts = add(p.root, "numFmts");
        set(numFmts, "count", QString::number(formats.size()));
        for (int i = 0; i < formats.size(); ++i) {
            pugi::xml_node f = add(numFmts, "numFmt");
            set(f, "numFmtId", QString::number(kFirstCustomFormat + i));
            set(f, "formatCode", formats[i]);
        }
    }
    pugi::xml_node fonts = add(p.root, "fonts");
    set(fonts, "count", QStringLiteral("2"));
    // Font 0 is regular and font 1 is bold; each xf picks one by its style's bold flag.
    for (const bool bold : {false, true}) {
        pugi::xml_node font = add(fonts, "font");
        if (bold)
            add(font, "b");
        set(add(font, "sz"), "val", QStringLiteral("11"));
        set(add(font, "name"), "val", QStringLiteral("Calibri"));
    }
    pugi::xml_node fills = add(p.root, "fills");
    set(fills, "count", QStringLiteral("2"));
    // These are the two fills every styles part begins with: none and gray125.
    for (const char* pattern : {"none", "gray125"})
        set(add(add(fills, "fill"), "patternFill"), "patternType", QString::fromLatin1(pattern));
    pugi::xml_node borders = add(p.root, "borders");
    set(borders, "count", QStringLiteral("1"));
    pugi::xml_node border = add(borders, "border");
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"})
        add(border, side);
    pugi::xml_node styleXfs = add(p.root, "cellStyleXfs");
    set(styleXfs, "count", QStringLiteral("1"));
    pugi::xml_node base = add(styleXfs, "xf");
    for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"})
        set(base, a, QStringLiteral("0"));
    pugi::xml_node xfs = add(p.root, "cellXfs");
    set(xfs, "count", QString::number(styles.list.size()));
    // One xf is written per entry of the shared list, in list order, so the index a cell received
    // in sheetXml names its xf here.
    for (const CellStyle& s : styles.list) {
        pugi::xml_node xf = add(xfs, "xf");
        const int format =
            s.numberFormat.isEmpty() ? 0 : kFirstCustomFormat + int(formats.indexOf(s.numberFormat));
        set(xf, "numFmtId", QString::number(format));
        set(xf, "fontId", QString::number(s.bold ? 1 : 0));
        set(xf, "fillId", QStringLiteral("0"));
        set(xf, "borderId", QStringLiteral("0"));
        set(xf, "xfId", QStringLiteral("0"));
        if (format)
            set(xf, "applyNumberFormat", QStringLiteral("1"));
        if (s.bold)
            set(xf, "applyFont", QStringLiteral("1"));
        if (s.align != CellStyle::Align::General) {
            set(xf, "applyAlignment", QStringLiteral("1"));
            // The array is indexed by the enum value and assumes Align runs General, Left, Center,
            // Right from 0.
            static const char* names[] = {"general", "left", "center", "right"};
            set(add(xf, "alignment"), "horizontal", QString::fromLatin1(names[int(s.align)]));
        }
    }
    // The default cell style, which readers look for by its name.
    pugi::xml_node cellStyles = add(p.root, "cellStyles");
    set(cellStyles, "count", QStringLiteral("1"));
    pugi::xml_node normal = add(cellStyles, "cellStyle");
    set(normal, "name", QStringLiteral("Normal"));
    set(normal, "xfId", QStringLiteral("0"));
    set(normal, "builtinId", QStringLiteral("0"));
    return p.bytes();
}

std::optional<Cell> numberCell(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    if (!text.contains(u'e', Qt::CaseInsensitive)) {
        // Without an exponent, places are the digits after the dot, capped at 9. "-1234.5" has its
        // dot at index 5 of 7 characters, so places = 1.
        const int places = dot < 0 ? 0 : int(qMin<qsizetype>(text.size() - dot - 1, 9));
        if (auto v = parseScaledDecimal(text, places, false))
            return Cell{Cell::Kind::Number, QString(), *v, places, {}};
        return std::nullopt;
    }
    // Other programs write very small or large values with an exponent.
    bool ok = false;
    const double d = text.toDouble(&ok);
    // Values with an exponent keep 6 places: "1.5E-7" becomes 0.15 once scaled and rounds to 0.
    // The 9e12 bound keeps d × 1e6 within qint64, since 9e18 is below about 9.22e18.
    if (!ok || qAbs(d) > 9e12)
        return std::nullopt;
    return Cell{Cell::Kind::Number, QString(), qRound64(d * 1e6), 6, {}};
}

// Fills `doc` and returns it when the part exists and parses. A missing or broken part gives null,
// which callers treat as nothing to read.
pugi::xml_document* parsed(const Package& pkg, const QString& part, pugi::xml_document& doc) {
    return pkg.contains(part) && xml::parse(doc, pkg.read(part), nullptr) ? &doc : nullptr;
}

// Parses the source's rels part on every call. The result is empty when that part is missing, the
// id is absent, or the target is external or outside the package.
QString relTarget(const Package& pkg, const QString& source, const QString& id) {
    pugi::xml_document doc;
    if (!parsed(pkg, opc::relsPathOf(source), doc))
        return {};
    for (const opc::Rel& r : opc::readRels(doc, source))
        if (r.id == id)
            return r.part;
    return {};
}

// Matches any prefix, so "r:id" is found whatever prefix the file uses; the namespace itself is
// not checked, and an unprefixed attribute never matches.
QString relIdAttr(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strchr(a.name(), ':') && std::strcmp(xml::localName(a.name()), local) == 0)
            return QString::fromUtf8(a.value());
    return {};
}

void readLayout(const Package& pkg, const QString& part, Sheet* sheet) {
    pugi::xml_document doc;
    if (!parsed(pkg, part, doc))
        return;
    const pugi::xml_node ws = xml::root(doc);
    // Only the min column of a col range gets the width. Columns outside 1..kMaxColumns, and
    // widths that are not positive, are skipped.
    for (const pugi::xml_node& c : xml::children(xml::child(ws, "cols"), "col")) {
        const int min = xml::attr(c, "min").toInt();
        const double width = xml::attr(c, "width").toDouble();
        if (min >= 1 && min <= kMaxColumns && width > 0)
            sheet->setColumnWidth(min - 1, width);
    }
    const pugi::xml_node drawing = xml::child(ws, "drawing");
    if (!drawing)
        return;
    // The drawing is followed through the sheet's own rels. An id that cannot be resolved ends the
    // layout read with only the widths taken.
    const QString drawingPart = relTarget(pkg, part, relIdAttr(drawing, "id"));
    pugi::xml_document d;
    if (drawingPart.isEmpty() || !parsed(pkg, drawingPart, d))
        return;
    // Each one-cell or two-cell anchor becomes a Picture; other children are skipped.
    for (const pugi::xml_node& anchor : xml::root(d).children()) {
        if (!xml::is(anchor, "oneCellAnchor") && !xml::is(anchor, "twoCellAnchor"))
            continue;
        Picture p;
        const pugi::xml_node from = xml::child(anchor, "from");
        p.column = xml::text(xml::child(from, "col")).toInt();
        p.row = xml::text(xml::child(from, "row")).toInt();
        const pugi::xml_node ext = xml::child(anchor, "ext");
        // Converts EMU to pixels by integer division, which truncates.
        p.widthPx = int(xml::attr(ext, "cx").toLongLong() / kEmuPerPixel);
        p.heightPx = int(xml::attr(ext, "cy").toLongLong() / kEmuPerPixel);
        const pugi::xml_node blip = xml::child(xml::child(xml::child(anchor, "pic"), "blipFill"), "blip");
        // An image that cannot be resolved reads as an empty byte array; the picture is still
        // added.
        p.jpeg = pkg.read(relTarget(pkg, drawingPart, relIdAttr(blip, "embed")));
        sheet->addPicture(p);
    }
}

} // namespace

void Sheet::setText(int row, int column, const QString& text) {
    // operator[] creates an empty cell when none exists. The setters replace the content but keep
    // the style already set on that cell.
    Cell& c = m_cells[{row, column}];
    c = Cell{Cell::Kind::Text, text, 0, 0, c.style};
}

void Sheet::setNumber(int row, int column, qint64 scaled, int places) {
    Cell& c = m_cells[{row, column}];
    c = Cell{Cell::Kind::Number, QString(), scaled, places, c.style};
}

void Sheet::setFormula(int row, int column, const QString& formula) {
    Cell& c = m_cells[{row, column}];
    c = Cell{Cell::Kind::Formula, formula, 0, 0, c.style};
}

void Sheet::setStyle(int row, int column, const CellStyle& style) {
    // Setting a style alone also creates the cell.
    m_cells[{row, column}].style = style;
}

Cell Sheet::cell(int row, int column) const {
    auto it = m_cells.find({row, column});
    return it == m_cells.end() ? Cell() : it->second;
}

int Sheet::rowCount() const {
    // The last key holds the highest row because keys order by row first. Columns have no such
    // order, so they need a full scan.
    return m_cells.empty() ? 0 : m_cells.rbegin()->first.first + 1;
}

int Sheet::columnCount() const {
    int n = 0;
    for (const auto& [pos, cell] : m_cells)
        n = qMax(n, pos.second + 1);
    return n;
}

double Sheet::columnWidth(int column) const {
    auto it = m_widths.find(column);
    return it == m_widths.end() ? 0 : it->second;
}

Sheet& Workbook::addSheet(const QString& name) {
    // The returned reference stays valid only until the list of sheets next grows.
    m_sheets.append(Sheet(name));
    return m_sheets.last();
}

const Sheet* Workbook::sheet(const QString& name) const {
    for (const Sheet& s : m_sheets)
        if (s.name() == name)
            return &s;
    return nullptr;
}

QByteArray Workbook::toXlsx() const {
    Package zip;
    Part types("Types", kTypesNs);
    const auto addDefault = [&](const char* ext, const char* type) {
        pugi::xml_node d = add(types.root, "Default");
        set(d, "Extension", QString::fromLatin1(ext));
        set(d, "ContentType", QString::fromLatin1(type));
    };
    const auto addOverride = [&](const QString& part, const char* type) {
        pugi::xml_node o = add(types.root, "Override");
        set(o, "PartName", QLatin1Char('/') + part);
        set(o, "ContentType", QString::fromLatin1(type));
    };
    addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    addDefault("xml", "application/xml");
    addDefault("jpeg", "image/jpeg");
    addOverride(QStringLiteral("xl/workbook.xml"),
                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    addOverride(QStringLiteral("xl/styles.xml"),
                "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");

    Part book("workbook", kMainNs);
    book.root.append_attribute("xmlns:r") = kRelNs;
    pugi::xml_node sheetList = add(book.root, "sheets");
    Rels bookRels;
    Styles styles;
    QList<std::pair<QString, QByteArray>> parts;
    int image = 0;
    int drawing = 0;
    // A workbook with no sheets is written with one empty sheet named "Sheet1".
    const QList<Sheet> sheets = m_sheets.isEmpty() ? QList<Sheet>{Sheet(QStringLiteral("Sheet1"))} : m_sheets;
    for (int i = 0; i < sheets.size(); ++i) {
        const Sheet& s = sheets[i];
        // Sheet i becomes part sheet{i+1}.xml with sheetId i+1 and relationship rId{i+1}. The
        // styles relationship then takes rId{count+1}, so no id repeats.
        const QString n = QString::number(i + 1);
        const QString part = QStringLiteral("xl/worksheets/sheet") + n + QStringLiteral(".xml");
        pugi::xml_node entry = add(sheetList, "sheet");
        set(entry, "name", s.name().isEmpty() ? QStringLiteral("Sheet") + n : s.name());
        set(entry, "sheetId", n);
        set(entry, "r:id", QStringLiteral("rId") + n);
        bookRels.add(QStringLiteral("rId") + n, "worksheet",
                     opc::relativeTarget(QStringLiteral("xl/workbook.xml"), part));
        addOverride(part, kSheetType);
        const bool hasDrawing = !s.pictures().isEmpty();
        parts.append({part, sheetXml(s, hasDrawing, styles)});
        if (!hasDrawing)
            continue;
        // Drawings and images are numbered across the whole workbook. Two sheets with one and two
        // pictures give drawing1 and drawing2 and image1 to image3, while each drawing's own
        // relationships restart at rId1.
        const QString drawingPart = QStringLiteral("xl/drawings/drawing%1.xml").arg(++drawing);
        Rels sheetRels;
        sheetRels.add(QStringLiteral("rId1"), "drawing", opc::relativeTarget(part, drawingPart));
        parts.append({opc::relsPathOf(part), sheetRels.part.bytes()});
        addOverride(drawingPart, "application/vnd.openxmlformats-officedocument.drawing+xml");
        Rels pictureRels;
        for (int k = 0; k < s.pictures().size(); ++k) {
            const QString media = QStringLiteral("xl/media/image%1.jpeg").arg(++image);
            parts.append({media, s.pictures()[k].jpeg});
            pictureRels.add(QStringLiteral("rId%1").arg(k + 1), "image",
                            opc::relativeTarget(drawingPart, media));
        }
        parts.append({drawingPart, drawingXml(s.pictures())});
        parts.append({opc::relsPathOf(drawingPart), pictureRels.part.bytes()});
    }
    bookRels.add(QStringLiteral("rId%1").arg(sheets.size() + 1), "styles", QStringLiteral("styles.xml"));
    Rels rootRels;
    rootRels.add(QStringLiteral("rId1"), "officeDocument", QStringLiteral("xl/workbook.xml"));

    // styles.xml can only be built after the loop, because sheetXml filled `styles` while writing
    // each sheet.
    zip.write(QString::fromLatin1(opc::kContentTypes), types.bytes());
    zip.write(QStringLiteral("_rels/.rels"), rootRels.part.bytes());
    zip.write(QStringLiteral("xl/workbook.xml"), book.bytes());
    zip.write(QStringLiteral("xl/_rels/workbook.xml.rels"), bookRels.part.bytes());
    zip.write(QStringLiteral("xl/styles.xml"), stylesXml(styles));
    for (const auto& [name, data] : parts)
        zip.write(name, data);
    // A failed zip write becomes an empty array, which save reports as a failure.
    return zip.toBytes(nullptr).value_or(QByteArray());
}

bool Workbook::save(const QString& path, QString* error) const {
    const QByteArray bytes = toXlsx();
    if (bytes.isEmpty()) {
        fail(error, QStringLiteral("电子表格无法生成"));
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

namespace {

std::optional<Workbook> readBook(const Document& doc, QString* error) {
    Workbook book;
    for (int i = 0; i < doc.sheetCount(); ++i) {
        // Chart sheets are skipped, so a Workbook sheet's position can differ from its Document
        // index, which sheetPart(i) still uses.
        if (!doc.isWorksheet(i))
            continue;
        const auto cells = doc.cells(i, error);
        if (!cells)
            return std::nullopt;
        Sheet& sheet = book.addSheet(doc.sheetName(i));
        for (const CellValue& c : *cells) {
            switch (c.kind) {
            // A formula keeps only its text; its cached value is not carried over.
            case CellValue::Kind::Formula:
                sheet.setFormula(c.row, c.column, c.text);
                break;
            case CellValue::Kind::Number:
            // Booleans also go through numberCell. A value it cannot read fails the whole load,
            // and the error names the cell.
            case CellValue::Kind::Boolean:
                if (auto n = numberCell(c.text))
                    sheet.setNumber(c.row, c.column, n->scaled, n->places);
                else {
                    fail(error, QStringLiteral("单元格 ") + cellReference(c.row, c.column) +
                                    QStringLiteral(" 的数值有误"));
                    return std::nullopt;
                }
                break;
            // Text, error and date cells are all taken as their stored text.
            default:
                sheet.setText(c.row, c.column, c.text);
            }
        }
        // Column widths and pictures are read from the sheet's part directly, since the CellValues
        // carry no layout.
        readLayout(doc.package(), doc.sheetPart(i), &sheet);
    }
    return book;
}

} // namespace

std::optional<Workbook> Workbook::load(const QString& path, QString* error) {
    auto doc = Document::load(path, error);
    // Errors from opening the document and from reading it both reach `error` the same way.
    return doc ? readBook(*doc, error) : std::nullopt;
}

} // namespace workbook
