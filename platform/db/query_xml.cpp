// Saving a data set to XML and reading it back: the columns with their types
// and kinds, and every row with its pending state, so that a set saved with
// changes pending can be loaded and still written.

#include "platform/db/query.h"
#include "platform/db/query_filter.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace db {

namespace {

// Name of the root element; loadFromXml refuses any file whose first element has another name,
// before reading anything else.
const QString kRoot = QStringLiteral("kestrel-dataset");

// Pending state as the row's state attribute. Reading maps anything but the three names, a missing
// attribute included, to Unchanged, so such a row loads with its current values taken as its
// originals.
QString stateName(RowState s) {
    switch (s) {
    case RowState::New:
        return QStringLiteral("new");
    case RowState::Changed:
        return QStringLiteral("changed");
    case RowState::Deleted:
        return QStringLiteral("deleted");
    case RowState::Unchanged:
        break;
    }
    return QStringLiteral("unchanged");
}

RowState stateFromName(const QStringView s) {
    if (s == QLatin1String("new"))
        return RowState::New;
    if (s == QLatin1String("changed"))
        return RowState::Changed;
    if (s == QLatin1String("deleted"))
        return RowState::Deleted;
    return RowState::Unchanged;
}

// Each value is one v element. A null or invalid value carries null="1" and no text, so it stays
// apart from empty text. Every kind but plain text names in t how readValue must parse it. Money
// goes out as whole cents and Rate as micros, so no amount passes through a decimal string.
void writeValue(QXmlStreamWriter& w, const QVariant& v) {
    w.writeStartElement(QStringLiteral("v"));
    if (!v.isValid() || v.isNull()) {
        w.writeAttribute(QStringLiteral("null"), QStringLiteral("1"));
    } else if (v.typeId() == qMetaTypeId<Money>()) {
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("money"));
        w.writeCharacters(QString::number(v.value<Money>().cents()));
    } else if (v.typeId() == qMetaTypeId<Rate>()) {
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("rate"));
        w.writeCharacters(QString::number(v.value<Rate>().micros()));
    } else {
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("bytes"));
            w.writeCharacters(QString::fromLatin1(v.toByteArray().toBase64()));
            break;
        // Every integer kind, Bool too, goes out through toLongLong and comes back as a qint64, so
        // true reloads as the number 1.
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("int"));
            w.writeCharacters(QString::number(v.toLongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("double"));
            // Seventeen significant digits let any double be read back to the same value.
            w.writeCharacters(QString::number(v.toDouble(), 'g', 17));
            break;
        case QMetaType::QDate:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("date"));
            w.writeCharacters(v.toDate().toString(Qt::ISODate));
            break;
        case QMetaType::QDateTime:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("datetime"));
            w.writeCharacters(v.toDateTime().toString(Qt::ISODateWithMs));
            break;
        default: {
            // Text is kept whole, characters XML cannot carry included.
            const QString s = v.toString();
            // Text holding a control character other than tab or newline goes out as base64 of its
            // UTF-8 under text64. XML cannot carry such characters, and a parser would turn a
            // carriage return into a newline.
            bool plain = true;
            for (QChar c : s)
                if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
                    plain = false;
            if (plain && !s.contains(QLatin1Char('\r'))) {
                w.writeCharacters(s);
            } else {
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("text64"));
                w.writeCharacters(QString::fromLatin1(s.toUtf8().toBase64()));
            }
        }
        }
    }
    w.writeEndElement();
}

// Attributes are taken before readElementText, which moves the reader past the end tag. Only the
// numeric kinds set ok, so only their text can fail the read: <v t="money">1250</v> gives 1250
// cents, and <v t="int">12a</v> throws.
QVariant readValue(QXmlStreamReader& r) {
    const auto attrs = r.attributes();
    const bool null = attrs.value(QStringLiteral("null")) == QLatin1String("1");
    const QString t = attrs.value(QStringLiteral("t")).toString();
    const QString text = r.readElementText();
    if (null)
        return QVariant();
    bool ok = true;
    QVariant out;
    if (t == QLatin1String("money"))
        out = QVariant::fromValue(Money::fromCents(text.toLongLong(&ok)));
    else if (t == QLatin1String("rate"))
        out = QVariant::fromValue(Rate::fromMicros(text.toLongLong(&ok)));
    else if (t == QLatin1String("bytes"))
        out = QByteArray::fromBase64(text.toLatin1());
    else if (t == QLatin1String("int"))
        out = QVariant(text.toLongLong(&ok));
    else if (t == QLatin1String("double"))
        out = QVariant(text.toDouble(&ok));
    else if (t == QLatin1String("date"))
        out = QDate::fromString(text, Qt::ISODate);
    else if (t == QLatin1String("datetime"))
        out = QDateTime::fromString(text, Qt::ISODateWithMs);
    else if (t == QLatin1String("text64"))
        out = QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
    else
        out = text;
    if (!ok)
        throw Error(QStringLiteral("bad value \"%1\" in data set file").arg(text));
    return out;
}

// One list of a row, as an element of v children in field order; the loader checks that their
// count equals the fields described.
void writeValues(QXmlStreamWriter& w, const QString& element, const QVariantList& values) {
    w.writeStartElement(element);
    for (const QVariant& v : values)
        writeValue(w, v);
    w.writeEndElement();
}

} // namespace

// Saving is const yet takes in rows still to come, hence the const_cast. QSaveFile writes to a
// temporary file and replaces path only on commit, so a failed save leaves any earlier file as it
// was.
void Query::saveToXml(const QString& path) const {
    requireOpen();
    // The file holds the whole set: rows still to come are taken in first.
    const_cast<Query*>(this)->fetchAll();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!m_updateTable.isEmpty())
        w.writeAttribute(QStringLiteral("table"), m_updateTable);
    w.writeStartElement(QStringLiteral("fields"));
    // Only the first m_baseCount fields are described. Each carries its QMetaType name, which
    // loadFromXml turns back with QMetaType::fromName, and its kind.
    for (int i = 0; i < m_baseCount; ++i) {
        const FieldInfo& f = m_fields[i];
        w.writeStartElement(QStringLiteral("field"));
        w.writeAttribute(QStringLiteral("name"), f.name);
        w.writeAttribute(QStringLiteral("type"), QString::fromLatin1(QMetaType(f.type).name()));
        w.writeAttribute(QStringLiteral("kind"), kindName(f.kind));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("rows"));
    // Visible rows in their order, then the deleted ones that are pending.
    std::vector<int> order = m_cursor.rows();
    for (int h = 0; h < handleCount(); ++h)
        if (!isGone(h) && stateOf(h) == RowState::Deleted)
            order.push_back(h);
    for (int h : order) {
        const Row r = pendingRow(h);
        w.writeStartElement(QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("state"), stateName(r.state));
        writeValues(w, QStringLiteral("cur"), r.values);
        // Originals go out only for changed and deleted rows: a new row has none, and an unchanged
        // row gets its current values back as originals when loaded.
        if (r.state == RowState::Changed || r.state == RowState::Deleted)
            writeValues(w, QStringLiteral("orig"), r.original);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // When the writer failed, commit is never called and the temporary file is dropped.
    if (w.hasError() || !file.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// The whole file is parsed into local lists before the set is touched, so a file that fails to
// read throws and leaves the open set as it was.
void Query::loadFromXml(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QXmlStreamReader r(&file);
    std::vector<FieldInfo> fields;
    std::vector<Row> rows;
    QString table;
    if (!r.readNextStartElement() || r.name() != kRoot)
        throw Error(QStringLiteral("%1 is not a data set file").arg(path));
    table = r.attributes().value(QStringLiteral("table")).toString();
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("fields")) {
            while (r.readNextStartElement()) {
                FieldInfo f;
                f.name = r.attributes().value(QStringLiteral("name")).toString();
                const QMetaType type =
                    QMetaType::fromName(r.attributes().value(QStringLiteral("type")).toLatin1());
                // A type name QMetaType does not know is taken as QString.
                f.type = type.isValid() ? QMetaType::Type(type.id()) : QMetaType::QString;
                f.kind = kindFromName(r.attributes().value(QStringLiteral("kind")).toString());
                fields.push_back(f);
                r.skipCurrentElement();
            }
        } else if (r.name() == QLatin1String("rows")) {
            while (r.readNextStartElement()) {
                Row row;
                row.state = stateFromName(r.attributes().value(QStringLiteral("state")));
                // Each child of a row is a value list: one named cur gives the current values, any
                // other the originals. Its count is checked against the fields read so far, so the
                // fields element must come before rows. For example, three fields and two v
                // elements throw.
                while (r.readNextStartElement()) {
                    QVariantList values;
                    const bool cur = r.name() == QLatin1String("cur");
                    while (r.readNextStartElement())
                        values << readValue(r);
                    if (values.size() != qsizetype(fields.size()))
                        throw Error(QStringLiteral("%1: a row has %2 values for %3 fields")
                                        .arg(path)
                                        .arg(values.size())
                                        .arg(fields.size()));
                    (cur ? row.values : row.original) = values;
                }
                // An unchanged row has no orig list in the file; its originals are its current
                // values.
                if (row.state == RowState::Unchanged)
                    row.original = row.values;
                if (row.state != RowState::New && row.original.size() != row.values.size())
                    throw Error(QStringLiteral("%1: a changed row lacks its original values").arg(path));
                rows.push_back(std::move(row));
            }
        } else {
            r.skipCurrentElement();
        }
    }
    if (r.hasError())
        throw Error(QStringLiteral("%1 is not a valid data set file: %2").arg(path, r.errorString()));

    close();
    resetData();
    // The rows as they were read go to the row set, in the file's order;
    // what is pending of them is their edit.
    RowSet loaded;
    loaded.setFields(fields);
    // A row's handle is its index in the file. The row set takes each row as read: a new row's
    // current values, since it has no originals, and every other row's originals.
    for (const Row& row : rows)
        loaded.appendRow(row.state == RowState::New ? row.values : row.original);
    m_loaded = std::move(loaded);
    setupFields();
    // Each row that is not unchanged gets an edit with its state and current values, so a changed
    // or deleted row loads still pending and can be written.
    for (int h = 0; h < int(rows.size()); ++h) {
        Row& row = rows[std::size_t(h)];
        if (row.state == RowState::Unchanged)
            continue;
        Edit& e = editFor(h);
        e.state = row.state;
        e.values = std::move(row.values);
    }
    // The write target comes from the file's table name before finishOpen; with no table
    // attribute, findWriteTarget sets none.
    findWriteTarget(table);
    finishOpen();
}

} // namespace db
