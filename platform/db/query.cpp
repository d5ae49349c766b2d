#include "platform/db/query.h"

#include "platform/db/query_feed.h"
#include "platform/db/query_filter.h"
#include "platform/db/query_writer.h"
#include "platform/db/select.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

// The data set itself: its statement and parameters, opening and closing,
// its fields. The other pieces: the visible rows and the cursor over them
// (row_cursor.*), which rows are visible, in which order, and locating
// (query_view.cpp), reading values (query_values.cpp), editing
// (query_edit.cpp) with the edit overlay (edit_overlay.*) and the edit
// under way (row_edit.*), the writer (query_writer.*), the read of a list as
// it is shown (query_feed.*), the filter (query_filter.*), files
// (query_xml.cpp).

namespace db {

// --- set-up ---------------------------------------------------------------------

Query::Query(Connection* connection, QObject* parent) : QObject(parent), m_connection(connection) {
    // Leaving a row posts the edit under way, or drops a new row nobody
    // typed into.
    m_cursor.leaving = [this] { autoPost(); };
    m_cursor.moved = [this](int) { emitCurrent(); };
}

Query::~Query() {
    endFeed();
}

void Query::setConnection(Connection* connection) {
    close();
    m_connection = connection;
}

void Query::setSql(const QString& text) {
    close();
    m_lines = text.split(QLatin1Char('\n'));
    m_params.clear();
}

QString Query::sql() const {
    return m_lines.join(QLatin1Char('\n'));
}

void Query::addSql(const QString& line) {
    close();
    m_lines << line;
}

void Query::setSqlLine(int index, const QString& line) {
    if (index < 0)
        throw Error(QStringLiteral("statement line %1 does not exist").arg(index));
    close();
    while (m_lines.size() <= index)
        m_lines << QString();
    m_lines[index] = line;
}

void Query::setLockType(LockType lock) {
    if (m_open)
        throw Error(QStringLiteral("the lock kind is set before the data set is opened"));
    m_lock = lock;
}

void Query::setFieldKind(const QString& column, Kind kind) {
    m_declaredKinds.insert(column.toLower(), kind);
}

// --- parameters -------------------------------------------------------------------

QStringList Query::paramNames() const {
    QStringList out;
    for (const QString& n : prepareNamed(sql()).names)
        if (!out.contains(n, Qt::CaseInsensitive))
            out << n;
    return out;
}

void Query::setParam(const QString& name, const QVariant& value) {
    m_params.insert(name.toLower(), value);
}

QVariant Query::param(const QString& name) const {
    return m_params.value(name.toLower());
}

void Query::clearParams() {
    m_params.clear();
}

// --- running --------------------------------------------------------------------------

void Query::open() {
    if (!m_connection || !m_connection->isOpen())
        throw Error(QStringLiteral("the data set has no open connection"));
    endFeed(); // before the rows it reads into go elsewhere
    // The rows read before lend their memory to the rows read now.
    RowSet rows = std::move(m_loaded);
    close();
    resetData(); // a failed open may have left a partial result behind
    rows.setFieldKinds(m_declaredKinds);
    if (fetchesAsShown()) {
        readFirstRows(std::move(rows));
    } else {
        rows.read(*m_connection, sql(), m_params);
        m_loaded = std::move(rows);
    }
    const QString table = baseTableOf(sql());
    setupFields();
    findWriteTarget(table);
    finishOpen();
    if (m_feed)
        m_feed->start();
}

void Query::open(RowSet rows) {
    close();
    resetData();
    m_loaded = std::move(rows);
    setupFields();
    findWriteTarget(QString()); // no table: nothing to write to
    finishOpen();
}

int Query::exec() {
    if (!m_connection || !m_connection->isOpen())
        throw Error(QStringLiteral("the statement has no open connection"));
    const PreparedText text = prepareNamed(sql());
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    Connection::check(q.prepare(text.sql), q, sql());
    bindNamed(q, m_connection->engine(), text, m_params);
    Connection::check(q.exec(), q, sql());
    return q.numRowsAffected();
}

void Query::finishOpen() {
    m_open = true;
    m_cursor.beginOpening();
    m_edit.open();
    try {
        if (!m_filterText.trimmed().isEmpty())
            m_filter = std::make_shared<Filter>(*this, m_filterText);
        // The view is made once, below, in this order.
        m_sortKeys = sortKeys(m_sortText);
    } catch (...) {
        // A filter or sort that does not fit these columns fails the open.
        resetData();
        m_open = false;
        throw;
    }
    rebuildView(false);
    m_cursor.opened();
    if (!controlsDisabled())
        emit opened();
    if (afterOpen)
        afterOpen(*this);
}

void Query::resetData() {
    endFeed();
    m_loaded.clear();
    dropOverlay();
    m_cursor.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_baseCount = 0;
    m_edit.close();
    m_filter.reset();
    m_sortKeys.clear();
    m_target.reset();
}

void Query::close() {
    if (!m_open)
        return;
    resetData();
    m_open = false;
    if (!controlsDisabled()) {
        emit closed();
        emit reset();
        emit currentRowChanged(-1);
    }
}

void Query::setupFields() {
    m_fields = m_loaded.fields();
    for (FieldInfo& f : m_fields) {
        f.calculated = false;
        f.inBaseTable = false;
    }
    m_baseCount = int(m_fields.size());
    addExtraFields();
}

void Query::addExtraFields() {
    m_fields.resize(m_baseCount);
    for (const Extra& e : m_extras) {
        FieldInfo f;
        f.name = e.name;
        f.kind = e.kind;
        f.calculated = true;
        m_fields.push_back(f);
    }
    m_fieldIndex.clear();
    for (int i = int(m_fields.size()) - 1; i >= 0; --i)
        m_fieldIndex.insert(m_fields[i].name.toLower(), i);
}

// --- fields ---------------------------------------------------------------------

void Query::requireOpen() const {
    if (!m_open)
        throw Error(QStringLiteral("the data set is not open"));
}

void Query::requireWritable() const {
    requireOpen();
    if (m_lock == LockType::ReadOnly)
        throw Error(QStringLiteral("the data set is read-only"));
}

int Query::fieldIndex(const QString& name) const {
    return m_fieldIndex.value(name.toLower(), -1);
}

int Query::requireField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("the data set has no field \"%1\"").arg(name));
    return i;
}

QStringList Query::fieldNames() const {
    QStringList out;
    for (const FieldInfo& f : m_fields)
        out << f.name;
    return out;
}

// --- lookup and calculated fields ---------------------------------------------------------

void Query::addLookupField(const QString& name, const QString& keyField, const Query* source,
                           const QString& sourceKey, const QString& resultField, Kind kind) {
    Extra e;
    e.name = name;
    e.kind = kind;
    e.keyField = keyField;
    e.source = source;
    e.sourceKey = sourceKey;
    e.resultField = resultField;
    m_extras << e;
    if (m_open)
        addExtraFields();
}

void Query::addCalculatedField(const QString& name, std::function<QVariant(const Query&)> compute,
                               Kind kind) {
    Extra e;
    e.name = name;
    e.kind = kind;
    e.compute = std::move(compute);
    m_extras << e;
    if (m_open)
        addExtraFields();
}

} // namespace db
