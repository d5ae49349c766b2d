#include "workbook.h"

#include "money.h"
#include "zip.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace workbook {

namespace {

constexpr auto kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr auto kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr auto kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr auto kDrawNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr auto kANs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr auto kPicNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr auto kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr qint64 kEmuPerPixel = 9525;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

struct Rel {
    QString id;
    QString type;
    QString target;
};

QByteArray relsXml(const QList<Rel>& rels) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QString::fromLatin1(kPkgRelNs), QStringLiteral("Relationships"));
    w.writeDefaultNamespace(QString::fromLatin1(kPkgRelNs));
    for (const Rel& r : rels) {
        w.writeStartElement(QStringLiteral("Relationship"));
        w.writeAttribute(QStringLiteral("Id"), r.id);
        w.writeAttribute(QStringLiteral("Type"), QString::fromLatin1(kRelType) + r.type);
        w.writeAttribute(QStringLiteral("Target"), r.target);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Relationship id -> target, resolved against the folder of the part.
QMap<QString, QString> readRels(const QByteArray& xml, const QString& baseFolder) {
    QMap<QString, QString> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship")) {
            QString target = r.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(u'/'))
                target = target.mid(1);
            else {
                QString base = baseFolder;
                while (target.startsWith(QLatin1String("../"))) {
                    target = target.mid(3);
                    base = base.left(qMax(0, base.lastIndexOf(u'/', base.size() - 2) + 1));
                }
                target = base + target;
            }
            out.insert(r.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    return out;
}

QString folderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString relsPathOf(const QString& path) {
    return folderOf(path) + QStringLiteral("_rels/") + path.mid(path.lastIndexOf(u'/') + 1) +
           QStringLiteral(".rels");
}

QByteArray sheetXml(const Sheet& sheet, bool hasDrawing) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QString::fromLatin1(kMainNs), QStringLiteral("worksheet"));
    w.writeDefaultNamespace(QString::fromLatin1(kMainNs));
    w.writeNamespace(QString::fromLatin1(kRelNs), QStringLiteral("r"));
    if (!sheet.columnWidths().empty()) {
        w.writeStartElement(QStringLiteral("cols"));
        for (const auto& [col, width] : sheet.columnWidths()) {
            w.writeStartElement(QStringLiteral("col"));
            w.writeAttribute(QStringLiteral("min"), QString::number(col + 1));
            w.writeAttribute(QStringLiteral("max"), QString::number(col + 1));
            w.writeAttribute(QStringLiteral("width"), QString::number(width, 'f', 2));
            w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("sheetData"));
    int currentRow = -1;
    for (const auto& [pos, cell] : sheet.cells()) {
        if (pos.first != currentRow) {
            if (currentRow >= 0)
                w.writeEndElement();
            currentRow = pos.first;
            w.writeStartElement(QStringLiteral("row"));
            w.writeAttribute(QStringLiteral("r"), QString::number(currentRow + 1));
        }
        w.writeStartElement(QStringLiteral("c"));
        w.writeAttribute(QStringLiteral("r"), cellReference(pos.first, pos.second));
        switch (cell.kind) {
        case Cell::Kind::Text:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
            w.writeStartElement(QStringLiteral("is"));
            w.writeStartElement(QStringLiteral("t"));
            w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            w.writeCharacters(cell.text);
            w.writeEndElement();
            w.writeEndElement();
            break;
        case Cell::Kind::Number:
            w.writeTextElement(QStringLiteral("v"), formatScaledDecimal(cell.scaled, cell.places));
            break;
        case Cell::Kind::Formula:
            w.writeTextElement(QStringLiteral("f"), cell.text);
            break;
        case Cell::Kind::Empty:
            break;
        }
        w.writeEndElement();
    }
    if (currentRow >= 0)
        w.writeEndElement();
    w.writeEndElement(); // sheetData
    if (hasDrawing) {
        w.writeStartElement(QStringLiteral("drawing"));
        w.writeAttribute(QString::fromLatin1(kRelNs), QStringLiteral("id"), QStringLiteral("rId1"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray drawingXml(const QList<Picture>& pictures) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QString xdr = QString::fromLatin1(kDrawNs), a = QString::fromLatin1(kANs);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeNamespace(xdr, QStringLiteral("xdr"));
    w.writeNamespace(a, QStringLiteral("a"));
    w.writeNamespace(QString::fromLatin1(kRelNs), QStringLiteral("r"));
    w.writeNamespace(QString::fromLatin1(kPicNs), QStringLiteral("pic"));
    w.writeStartElement(xdr, QStringLiteral("wsDr"));
    for (int i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        w.writeStartElement(xdr, QStringLiteral("oneCellAnchor"));
        w.writeStartElement(xdr, QStringLiteral("from"));
        w.writeTextElement(xdr, QStringLiteral("col"), QString::number(p.column));
        w.writeTextElement(xdr, QStringLiteral("colOff"), QStringLiteral("0"));
        w.writeTextElement(xdr, QStringLiteral("row"), QString::number(p.row));
        w.writeTextElement(xdr, QStringLiteral("rowOff"), QStringLiteral("0"));
        w.writeEndElement();
        w.writeStartElement(xdr, QStringLiteral("ext"));
        w.writeAttribute(QStringLiteral("cx"), QString::number(p.widthPx * kEmuPerPixel));
        w.writeAttribute(QStringLiteral("cy"), QString::number(p.heightPx * kEmuPerPixel));
        w.writeEndElement();
        w.writeStartElement(xdr, QStringLiteral("pic"));
        w.writeStartElement(xdr, QStringLiteral("nvPicPr"));
        w.writeStartElement(xdr, QStringLiteral("cNvPr"));
        w.writeAttribute(QStringLiteral("id"), QString::number(i + 2));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture %1").arg(i + 1));
        w.writeEndElement();
        w.writeEmptyElement(xdr, QStringLiteral("cNvPicPr"));
        w.writeEndElement();
        w.writeStartElement(xdr, QStringLiteral("blipFill"));
        w.writeStartElement(a, QStringLiteral("blip"));
        w.writeAttribute(QString::fromLatin1(kRelNs), QStringLiteral("embed"),
                         QStringLiteral("rId%1").arg(i + 1));
        w.writeEndElement();
        w.writeStartElement(a, QStringLiteral("stretch"));
        w.writeEmptyElement(a, QStringLiteral("fillRect"));
        w.writeEndElement();
        w.writeEndElement(); // blipFill
        w.writeStartElement(xdr, QStringLiteral("spPr"));
        w.writeStartElement(a, QStringLiteral("xfrm"));
        w.writeEmptyElement(a, QStringLiteral("off"));
        w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        w.writeEmptyElement(a, QStringLiteral("ext"));
        w.writeAttribute(QStringLiteral("cx"), QString::number(p.widthPx * kEmuPerPixel));
        w.writeAttribute(QStringLiteral("cy"), QString::number(p.heightPx * kEmuPerPixel));
        w.writeEndElement();
        w.writeStartElement(a, QStringLiteral("prstGeom"));
        w.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
        w.writeEmptyElement(a, QStringLiteral("avLst"));
        w.writeEndElement();
        w.writeEndElement(); // spPr
        w.writeEndElement(); // pic
        w.writeEmptyElement(xdr, QStringLiteral("clientData"));
        w.writeEndElement(); // anchor
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

std::optional<Cell> numberCell(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    if (!text.contains(u'e', Qt::CaseInsensitive)) {
        const int places = dot < 0 ? 0 : int(qMin<qsizetype>(text.size() - dot - 1, 9));
        if (auto v = parseScaledDecimal(text, places, false))
            return Cell{Cell::Kind::Number, QString(), *v, places};
        return std::nullopt;
    }
    // Other programs write very small or large values with an exponent.
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || qAbs(d) > 9e12)
        return std::nullopt;
    return Cell{Cell::Kind::Number, QString(), qRound64(d * 1e6), 6};
}

bool readSheet(const QByteArray& xml, const QStringList& shared, Sheet* sheet, QString* drawingRel,
               QString* error) {
    QXmlStreamReader r(xml);
    QString ref, type, value, formula, inlineText;
    bool inCell = false, inInline = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = r.name();
            if (name == QLatin1String("c")) {
                inCell = true;
                ref = r.attributes().value(QLatin1String("r")).toString();
                type = r.attributes().value(QLatin1String("t")).toString();
                value.clear();
                formula.clear();
                inlineText.clear();
            } else if (inCell && name == QLatin1String("v")) {
                value = r.readElementText();
            } else if (inCell && name == QLatin1String("f")) {
                formula = r.readElementText();
            } else if (inCell && name == QLatin1String("is")) {
                inInline = true;
            } else if (inInline && name == QLatin1String("t")) {
                inlineText += r.readElementText();
            } else if (name == QLatin1String("col")) {
                const int min = r.attributes().value(QLatin1String("min")).toInt();
                const double width = r.attributes().value(QLatin1String("width")).toDouble();
                if (min >= 1 && min <= kMaxColumns && width > 0)
                    sheet->setColumnWidth(min - 1, width);
            } else if (name == QLatin1String("drawing")) {
                *drawingRel =
                    r.attributes().value(QString::fromLatin1(kRelNs), QLatin1String("id")).toString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("is"))
                inInline = false;
            if (r.name() == QLatin1String("c")) {
                inCell = false;
                int row = 0, col = 0;
                if (!parseCellReference(ref, &row, &col)) {
                    fail(error, QStringLiteral("bad cell reference ") + ref);
                    return false;
                }
                if (!formula.isEmpty())
                    sheet->setFormula(row, col, formula);
                else if (type == QLatin1String("inlineStr"))
                    sheet->setText(row, col, inlineText);
                else if (type == QLatin1String("s")) {
                    const int index = value.toInt();
                    if (index < 0 || index >= shared.size()) {
                        fail(error, QStringLiteral("bad shared string index"));
                        return false;
                    }
                    sheet->setText(row, col, shared[index]);
                } else if (type == QLatin1String("str") || type == QLatin1String("e"))
                    sheet->setText(row, col, value);
                else if (!value.isEmpty()) {
                    auto cell = numberCell(value);
                    if (!cell) {
                        fail(error, QStringLiteral("bad number in ") + ref);
                        return false;
                    }
                    sheet->setNumber(row, col, cell->scaled, cell->places);
                }
            }
        }
    }
    if (r.hasError()) {
        fail(error, QStringLiteral("bad sheet XML: ") + r.errorString());
        return false;
    }
    return true;
}

void readDrawing(const QByteArray& xml, const QMap<QString, QString>& rels,
                 const QMap<QString, QByteArray>& parts, Sheet* sheet) {
    QXmlStreamReader r(xml);
    Picture p;
    bool inFrom = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = r.name();
            if (name == QLatin1String("oneCellAnchor") || name == QLatin1String("twoCellAnchor"))
                p = Picture();
            else if (name == QLatin1String("from"))
                inFrom = true;
            else if (inFrom && name == QLatin1String("col"))
                p.column = r.readElementText().toInt();
            else if (inFrom && name == QLatin1String("row"))
                p.row = r.readElementText().toInt();
            else if (name == QLatin1String("ext") && r.namespaceUri() == QLatin1String(kDrawNs)) {
                p.widthPx = int(r.attributes().value(QLatin1String("cx")).toLongLong() / kEmuPerPixel);
                p.heightPx = int(r.attributes().value(QLatin1String("cy")).toLongLong() / kEmuPerPixel);
            } else if (name == QLatin1String("blip")) {
                const QString id =
                    r.attributes().value(QString::fromLatin1(kRelNs), QLatin1String("embed")).toString();
                p.jpeg = parts.value(rels.value(id));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("from"))
                inFrom = false;
            else if (r.name() == QLatin1String("oneCellAnchor") || r.name() == QLatin1String("twoCellAnchor"))
                sheet->addPicture(p);
        }
    }
}

} // namespace

QString cellReference(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

bool parseCellReference(QStringView ref, int* row, int* column) {
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3)
        col = col * 26 + (ref[i++].unicode() - u'A' + 1);
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > kMaxRows || col > kMaxColumns)
        return false;
    *row = r - 1;
    *column = col - 1;
    return true;
}

void Sheet::setText(int row, int column, const QString& text) {
    m_cells[{row, column}] = Cell{Cell::Kind::Text, text, 0, 0};
}

void Sheet::setNumber(int row, int column, qint64 scaled, int places) {
    m_cells[{row, column}] = Cell{Cell::Kind::Number, QString(), scaled, places};
}

void Sheet::setFormula(int row, int column, const QString& formula) {
    m_cells[{row, column}] = Cell{Cell::Kind::Formula, formula, 0, 0};
}

Cell Sheet::cell(int row, int column) const {
    auto it = m_cells.find({row, column});
    return it == m_cells.end() ? Cell() : it->second;
}

int Sheet::rowCount() const {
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
    ZipWriter zip;
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    QList<Rel> bookRels;
    QByteArray book;
    QXmlStreamWriter w(&book);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QString::fromLatin1(kMainNs), QStringLiteral("workbook"));
    w.writeDefaultNamespace(QString::fromLatin1(kMainNs));
    w.writeNamespace(QString::fromLatin1(kRelNs), QStringLiteral("r"));
    w.writeStartElement(QStringLiteral("sheets"));
    int image = 0;
    int drawing = 0;
    const QList<Sheet> sheets = m_sheets.isEmpty() ? QList<Sheet>{Sheet(QStringLiteral("Sheet1"))} : m_sheets;
    for (int i = 0; i < sheets.size(); ++i) {
        const Sheet& s = sheets[i];
        const QString n = QString::number(i + 1);
        w.writeStartElement(QStringLiteral("sheet"));
        w.writeAttribute(QStringLiteral("name"), s.name().isEmpty() ? QStringLiteral("Sheet") + n : s.name());
        w.writeAttribute(QStringLiteral("sheetId"), n);
        w.writeAttribute(QString::fromLatin1(kRelNs), QStringLiteral("id"), QStringLiteral("rId") + n);
        w.writeEndElement();
        bookRels.append({QStringLiteral("rId") + n, QStringLiteral("worksheet"),
                         QStringLiteral("worksheets/sheet") + n + QStringLiteral(".xml")});
        types +=
            "<Override PartName=\"/xl/worksheets/sheet" + n.toLatin1() +
            ".xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        const bool hasDrawing = !s.pictures().isEmpty();
        zip.add(QStringLiteral("xl/worksheets/sheet") + n + QStringLiteral(".xml"), sheetXml(s, hasDrawing));
        if (hasDrawing) {
            const QString d = QString::number(++drawing);
            zip.add(QStringLiteral("xl/worksheets/_rels/sheet") + n + QStringLiteral(".xml.rels"),
                    relsXml({{QStringLiteral("rId1"), QStringLiteral("drawing"),
                              QStringLiteral("../drawings/drawing") + d + QStringLiteral(".xml")}}));
            types += "<Override PartName=\"/xl/drawings/drawing" + d.toLatin1() +
                     ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
            QList<Rel> pictureRels;
            for (int k = 0; k < s.pictures().size(); ++k) {
                const QString file =
                    QStringLiteral("image") + QString::number(++image) + QStringLiteral(".jpeg");
                zip.add(QStringLiteral("xl/media/") + file, s.pictures()[k].jpeg);
                pictureRels.append({QStringLiteral("rId") + QString::number(k + 1), QStringLiteral("image"),
                                    QStringLiteral("../media/") + file});
            }
            zip.add(QStringLiteral("xl/drawings/drawing") + d + QStringLiteral(".xml"),
                    drawingXml(s.pictures()));
            zip.add(QStringLiteral("xl/drawings/_rels/drawing") + d + QStringLiteral(".xml.rels"),
                    relsXml(pictureRels));
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    bookRels.append({QStringLiteral("rId%1").arg(sheets.size() + 1), QStringLiteral("styles"),
                     QStringLiteral("styles.xml")});
    types += "</Types>";
    zip.add(QStringLiteral("[Content_Types].xml"), types);
    zip.add(QStringLiteral("_rels/.rels"), relsXml({{QStringLiteral("rId1"), QStringLiteral("officeDocument"),
                                                     QStringLiteral("xl/workbook.xml")}}));
    zip.add(QStringLiteral("xl/workbook.xml"), book);
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), relsXml(bookRels));
    zip.add(QStringLiteral("xl/styles.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
            "patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
            "borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
            "xfId=\"0\"/></cellXfs>"
            "</styleSheet>");
    return zip.finish();
}

bool Workbook::save(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, file.errorString());
        return false;
    }
    file.write(toXlsx());
    if (!file.commit()) {
        fail(error, file.errorString());
        return false;
    }
    return true;
}

std::optional<Workbook> Workbook::fromXlsx(const QByteArray& data, QString* error) {
    auto parts = readZip(data, error);
    if (!parts)
        return std::nullopt;
    const QString bookPath = QStringLiteral("xl/workbook.xml");
    if (!parts->contains(bookPath)) {
        fail(error, QStringLiteral("no workbook part"));
        return std::nullopt;
    }
    const auto bookRels = readRels(parts->value(relsPathOf(bookPath)), folderOf(bookPath));
    QStringList shared;
    {
        QXmlStreamReader r(parts->value(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        while (!r.atEnd()) {
            const auto token = r.readNext();
            if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("si"))
                current.clear();
            else if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("t"))
                current += r.readElementText();
            else if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("si"))
                shared << current;
        }
    }
    Workbook book;
    QXmlStreamReader r(parts->value(bookPath));
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("sheet"))
            continue;
        const QString name = r.attributes().value(QLatin1String("name")).toString();
        const QString path =
            bookRels.value(r.attributes().value(QString::fromLatin1(kRelNs), QLatin1String("id")).toString());
        if (!parts->contains(path)) {
            fail(error, QStringLiteral("missing sheet part for ") + name);
            return std::nullopt;
        }
        Sheet& sheet = book.addSheet(name);
        QString drawingRel;
        if (!readSheet(parts->value(path), shared, &sheet, &drawingRel, error))
            return std::nullopt;
        if (!drawingRel.isEmpty()) {
            const QString drawingPath =
                readRels(parts->value(relsPathOf(path)), folderOf(path)).value(drawingRel);
            readDrawing(parts->value(drawingPath),
                        readRels(parts->value(relsPathOf(drawingPath)), folderOf(drawingPath)), *parts,
                        &sheet);
        }
    }
    if (r.hasError()) {
        fail(error, QStringLiteral("bad workbook XML: ") + r.errorString());
        return std::nullopt;
    }
    return book;
}

std::optional<Workbook> Workbook::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    return fromXlsx(file.readAll(), error);
}

} // namespace workbook
