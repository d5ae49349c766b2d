#include "query.h"

#include "datetext.h"
#include "query_feed.h"
#include "query_filter.h"
#include "query_writer.h"
#include "select.h"
#include "value_compare.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

namespace db {

// --- set-up ---------------------------------------------------------------------

Query::Query(Connection* connection, QObject* parent) : QObject(parent), m_connection(connection) {}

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
    ++m_opening;
    m_state = EditState::Browse;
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
    m_bof = true;
    m_eof = m_view.empty();
    if (!controlsDisabled())
        emit opened();
    if (afterOpen)
        afterOpen(*this);
}

void Query::resetData() {
    endFeed();
    m_loaded.clear();
    m_editOf.clear();
    m_edits.clear();
    m_added.clear();
    m_view.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_baseCount = 0;
    m_cursor = -1;
    m_bof = m_eof = true;
    m_state = EditState::Inactive;
    m_editSaved.clear();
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

// --- rows and cursor -----------------------------------------------------------------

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

const Query::Edit* Query::editOf(int handle) const {
    if (handle >= loadedCount())
        return &m_added[std::size_t(handle - loadedCount())];
    if (m_editOf.empty() || handle < 0)
        return nullptr;
    const quint32 e = m_editOf[std::size_t(handle)];
    return e ? &m_edits[e - 1] : nullptr;
}

Query::Edit* Query::editOf(int handle) {
    return const_cast<Edit*>(std::as_const(*this).editOf(handle));
}

Query::Edit& Query::editFor(int handle) {
    if (Edit* e = editOf(handle))
        return *e;
    if (m_editOf.empty())
        m_editOf.assign(std::size_t(loadedCount()), 0);
    m_edits.emplace_back();
    m_editOf[std::size_t(handle)] = quint32(m_edits.size());
    return m_edits.back();
}

RowState Query::stateOf(int handle) const {
    const Edit* e = editOf(handle);
    return e ? e->state : RowState::Unchanged;
}

bool Query::isGone(int handle) const {
    const Edit* e = editOf(handle);
    return e && e->gone;
}

QVariantList Query::valuesOf(int handle) const {
    const Edit* e = editOf(handle);
    if (e && !e->values.isEmpty())
        return e->values;
    QVariantList out;
    out.reserve(m_baseCount);
    for (int f = 0; f < m_baseCount; ++f)
        out << m_loaded.value(handle, f);
    return out;
}

QVariantList Query::originalOf(int handle) const {
    const Edit* e = editOf(handle);
    if (e && (!e->original.isEmpty() || handle >= loadedCount()))
        return e->original;
    if (e && e->state == RowState::New)
        return {};
    QVariantList out;
    out.reserve(m_baseCount);
    for (int f = 0; f < m_baseCount; ++f)
        out << m_loaded.value(handle, f);
    return out;
}

Query::Row Query::pendingRow(int handle) const {
    return Row{stateOf(handle), valuesOf(handle), originalOf(handle)};
}

// What was written is what the row holds now, and what its next write
// compares with.
void Query::markWritten(int handle, const QVariant& assignedIdentity) {
    Edit& e = editFor(handle);
    if (e.values.isEmpty())
        e.values = valuesOf(handle);
    if (assignedIdentity.isValid() && m_target && !m_target->identityColumn.isEmpty())
        e.values[fieldIndex(m_target->identityColumn)] = assignedIdentity;
    e.state = RowState::Unchanged;
    e.original = e.values;
}

int Query::handleForValues() const {
    return m_computing >= 0 ? m_computing : currentHandle();
}

QVariant Query::rowValue(int handle, int field) const {
    if (field < m_baseCount) {
        const Edit* e = editOf(handle);
        if (e && !e->values.isEmpty())
            return e->values.value(field);
        return m_loaded.value(handle, field);
    }
    const Extra& e = m_extras[field - m_baseCount];
    if (e.compute) {
        const int saved = m_computing;
        m_computing = handle;
        QVariant v;
        try {
            v = e.compute(*this);
        } catch (...) {
            m_computing = saved;
            throw;
        }
        m_computing = saved;
        return v;
    }
    const Query* src = e.source.data();
    if (!src || !src->m_open)
        return QVariant();
    const int key = fieldIndex(e.keyField);
    const int srcKey = src->fieldIndex(e.sourceKey);
    const int srcResult = src->fieldIndex(e.resultField);
    if (key < 0 || srcKey < 0 || srcResult < 0)
        return QVariant();
    const QVariant k = rowValue(handle, key);
    if (k.isNull())
        return QVariant();
    for (int h : src->m_view)
        if (valuesEqual(src->rowValue(h, srcKey), k))
            return src->rowValue(h, srcResult);
    return QVariant();
}

bool Query::passesFilter(int handle) const {
    return !m_filtered || !m_filter || m_filter->matches(*this, handle);
}

void Query::emitReset() {
    if (!controlsDisabled())
        emit reset();
}

void Query::emitCurrent() {
    if (!controlsDisabled())
        emit currentRowChanged(m_cursor);
}

void Query::rebuildView(bool keepCurrent) {
    const int current = keepCurrent ? currentHandle() : -1;
    const int oldCursor = m_cursor;
    m_view.clear();
    const int count = handleCount();
    m_view.reserve(std::size_t(count));
    if (m_edits.empty() && m_added.empty() && !(m_filtered && m_filter)) {
        // Rows as read, none edited: every one is shown.
        for (int h = 0; h < count; ++h)
            m_view.push_back(h);
    } else {
        for (int h = 0; h < count; ++h) {
            const Edit* e = editOf(h);
            if (e && (e->gone || e->state == RowState::Deleted))
                continue;
            if (passesFilter(h))
                m_view.push_back(h);
        }
    }
    bool inRowSet = m_edits.empty() && m_added.empty();
    for (const auto& key : m_sortKeys)
        inRowSet = inRowSet && key.first < m_baseCount;
    // Rows as read are sorted by the row set in one pass; edited ones, and
    // calculated fields, value by value.
    if (!m_sortKeys.isEmpty() && !(inRowSet && m_loaded.sortRows(m_view, m_sortKeys)))
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) {
            // Rows as read compare in the row set, without making values.
            const bool asRead = a < loadedCount() && b < loadedCount() && !editOf(a) && !editOf(b);
            for (const auto& [field, descending] : m_sortKeys) {
                const int c = asRead && field < m_baseCount
                                  ? m_loaded.compare(a, b, field)
                                  : compareValues(rowValue(a, field), rowValue(b, field));
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        });
    int cursor = m_view.empty() ? -1 : 0;
    if (current >= 0) {
        const int found = viewIndexOf(current);
        cursor = found >= 0 ? found : std::min(std::max(oldCursor, 0), int(m_view.size()) - 1);
    }
    m_cursor = cursor;
    m_bof = m_eof = m_view.empty();
    emitReset();
    emitCurrent();
}

int Query::viewIndexOf(int handle) const {
    for (int i = 0; i < int(m_view.size()); ++i)
        if (m_view[std::size_t(i)] == handle)
            return i;
    return -1;
}

void Query::moveTo(int index) {
    autoPost();
    if (m_view.empty()) {
        m_cursor = -1;
        return;
    }
    index = std::clamp(index, 0, int(m_view.size()) - 1);
    if (index == m_cursor)
        return;
    m_cursor = index;
    emitCurrent();
}

void Query::first() {
    requireOpen();
    moveTo(0);
    m_bof = true;
    m_eof = m_view.empty();
}

void Query::last() {
    requireOpen();
    fetchAll();
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void Query::next() {
    requireOpen();
    needRows(qint64(m_cursor) + 2);
    if (m_cursor + 1 < int(m_view.size())) {
        moveTo(m_cursor + 1);
        m_bof = false;
        m_eof = false;
    } else {
        autoPost();
        m_eof = true;
        m_bof = m_view.empty();
    }
}

void Query::prior() {
    requireOpen();
    if (m_cursor > 0) {
        moveTo(m_cursor - 1);
        m_bof = false;
        m_eof = false;
    } else {
        autoPost();
        m_bof = true;
        m_eof = m_view.empty();
    }
}

void Query::setRecNo(int recNo) {
    requireOpen();
    needRows(recNo);
    if (m_view.empty())
        return;
    moveTo(recNo - 1);
    m_bof = m_eof = false;
}

Bookmark Query::bookmark() const {
    const int h = currentHandle();
    return h >= 0 ? Bookmark{(m_opening << 32) | h} : Bookmark{};
}

void Query::gotoBookmark(const Bookmark& mark) {
    requireOpen();
    const bool thisOpening = mark.isValid() && (mark.id >> 32) == m_opening;
    const int i = thisOpening ? viewIndexOf(int(mark.id & 0xffffffff)) : -1;
    if (i < 0)
        throw Error(QStringLiteral("the bookmarked row is no longer in the data set"));
    moveTo(i);
    m_bof = m_eof = false;
}

void Query::disableControls() {
    if (m_disabled++ == 0)
        emit controlsDisabledChanged(true);
}

void Query::enableControls() {
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0) {
        // reset() first: a model still paused takes it as part of its own
        // reset, which ends with controlsDisabledChanged(false).
        emit reset();
        emit controlsDisabledChanged(false);
        emit currentRowChanged(m_cursor);
    }
}

// --- values ------------------------------------------------------------------------------

QVariant Query::value(int index) const {
    requireOpen();
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(QStringLiteral("the data set has no field number %1").arg(index));
    const int h = handleForValues();
    return h >= 0 ? rowValue(h, index) : QVariant();
}

QVariant Query::value(const QString& name) const {
    requireOpen();
    return value(requireField(name));
}

QString Query::asString(const QString& name) const {
    return plainText(value(name));
}

int Query::asInt(const QString& name) const {
    return int(asInt64(name));
}

qint64 Query::asInt64(const QString& name) const {
    const QVariant v = value(name);
    if (v.typeId() == qMetaTypeId<Money>() || v.typeId() == qMetaTypeId<Rate>())
        throw Error(QStringLiteral("field \"%1\" holds an amount, not a whole number").arg(name));
    return v.toLongLong();
}

Money Query::asMoney(const QString& name) const {
    const int i = requireField(name);
    const QVariant v = value(i);
    if (v.isNull())
        return Money();
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>();
    return fromStored(v, Kind::Money).value<Money>();
}

Rate Query::asRate(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return Rate();
    if (v.typeId() == qMetaTypeId<Rate>())
        return v.value<Rate>();
    return fromStored(v, Kind::Rate).value<Rate>();
}

QDate Query::asDate(const QString& name) const {
    return asDateTime(name).date();
}

QDateTime Query::asDateTime(const QString& name) const {
    const QVariant v = value(name);
    QDate date;
    QTime time;
    // The common stored forms without a time-zone lookup; any other (a time
    // with milliseconds) as the engine layer reads it.
    if (v.typeId() == QMetaType::QString && (v.toString().size() == 10 || v.toString().size() == 19) &&
        readDateText(v.toString(), date, time))
        return QDateTime(date, time);
    return Engine::parseDateTime(v);
}

QByteArray Query::asBytes(const QString& name) const {
    return value(name).toByteArray();
}

bool Query::isNull(const QString& name) const {
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

QVariant Query::valueAt(int row, int fieldIndex) const {
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    return rowValue(m_view[std::size_t(row)], fieldIndex);
}

namespace {
bool isNullVariant(const QVariant& v) {
    return !v.isValid() || v.isNull();
}
} // namespace

// A row as read is read in the row set; an edited one, or a calculated
// field, through its value.
qint64 Query::integerAt(int row, int fieldIndex) const {
    const int h = row >= 0 && row < int(m_view.size()) ? m_view[std::size_t(row)] : -1;
    if (h >= 0 && h < loadedCount() && fieldIndex < m_baseCount && !editOf(h))
        return m_loaded.integer(h, fieldIndex);
    const QVariant v = valueAt(row, fieldIndex);
    if (v.typeId() == qMetaTypeId<Money>() || v.typeId() == qMetaTypeId<Rate>())
        throw Error(QStringLiteral("field \"%1\" holds an amount, not a whole number")
                        .arg(m_fields[fieldIndex].name));
    return v.toLongLong();
}

Money Query::moneyAt(int row, int fieldIndex) const {
    const int h = row >= 0 && row < int(m_view.size()) ? m_view[std::size_t(row)] : -1;
    if (h >= 0 && h < loadedCount() && fieldIndex < m_baseCount && !editOf(h))
        return m_loaded.money(h, fieldIndex);
    const QVariant v = valueAt(row, fieldIndex);
    return isNullVariant(v) ? Money() : fromStored(v, Kind::Money).value<Money>();
}

QString Query::textAt(int row, int fieldIndex) const {
    const int h = row >= 0 && row < int(m_view.size()) ? m_view[std::size_t(row)] : -1;
    if (h >= 0 && h < loadedCount() && fieldIndex < m_baseCount && !editOf(h))
        return m_loaded.text(h, fieldIndex);
    const QVariant v = valueAt(row, fieldIndex);
    return isNullVariant(v) ? QString() : plainText(v);
}

QDate Query::dateAt(int row, int fieldIndex) const {
    const int h = row >= 0 && row < int(m_view.size()) ? m_view[std::size_t(row)] : -1;
    if (h >= 0 && h < loadedCount() && fieldIndex < m_baseCount && !editOf(h))
        return m_loaded.date(h, fieldIndex);
    return Engine::parseDateTime(valueAt(row, fieldIndex)).date();
}

RowState Query::rowStateAt(int row) const {
    if (row < 0 || row >= int(m_view.size()))
        return RowState::Unchanged;
    return stateOf(m_view[std::size_t(row)]);
}

RowState Query::rowState() const {
    const int h = currentHandle();
    return h >= 0 ? stateOf(h) : RowState::Unchanged;
}

// --- editing -------------------------------------------------------------------------------

QVariant Query::converted(int field, const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return QVariant();
    const FieldInfo& f = m_fields[field];
    const bool isMoney = value.typeId() == qMetaTypeId<Money>();
    const bool isRate = value.typeId() == qMetaTypeId<Rate>();
    switch (f.kind) {
    case Kind::Money:
    case Kind::Rate: {
        if (f.kind == Kind::Money ? isMoney : isRate)
            return value;
        if (value.typeId() == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            const QVariant parsed = parseAsKind(value.toString(), f.kind);
            if (parsed.isValid())
                return parsed;
        }
        throw Error(QStringLiteral("field \"%1\" takes %2, not \"%3\"")
                        .arg(f.name,
                             f.kind == Kind::Money ? QStringLiteral("an amount") : QStringLiteral("a rate"),
                             value.toString()));
    }
    case Kind::Plain:
        // An amount in a column nobody declared as money would be stored
        // as a bare number of cents: refuse rather than store it wrongly.
        if (isMoney || isRate)
            throw Error(QStringLiteral("field \"%1\" is not a money or rate column").arg(f.name));
        return value;
    }
    return value;
}

void Query::edit() {
    requireWritable();
    if (m_state != EditState::Browse)
        return;
    const int h = currentHandle();
    if (h < 0)
        throw Error(QStringLiteral("no record to edit"));
    const QVariantList values = valuesOf(h);
    Edit& e = editFor(h);
    e.values = values;
    m_editSaved = values;
    m_editSavedState = e.state;
    m_state = EditState::Edit;
}

void Query::setValue(const QString& name, const QVariant& value) {
    requireOpen();
    setValue(requireField(name), value);
}

void Query::setValue(int index, const QVariant& value) {
    requireWritable();
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(QStringLiteral("the data set has no field number %1").arg(index));
    if (m_fields[index].calculated)
        throw Error(QStringLiteral("field \"%1\" is calculated and cannot be set").arg(m_fields[index].name));
    const QVariant v = converted(index, value);
    if (m_state == EditState::Browse)
        edit();
    editFor(currentHandle()).values[index] = v;
    m_insertTouched = true;
    if (!controlsDisabled())
        emit rowChanged(m_cursor);
}

void Query::insertAt(int viewPosition) {
    requireWritable();
    autoPost();
    Edit e;
    e.values =
        m_target && m_target->defaults.size() == m_baseCount ? m_target->defaults : QVariantList(m_baseCount);
    e.state = RowState::New;
    m_added.push_back(std::move(e));
    viewPosition = std::clamp(viewPosition, 0, int(m_view.size()));
    if (!controlsDisabled())
        emit rowAboutToBeInserted(viewPosition);
    m_view.insert(m_view.begin() + viewPosition, handleCount() - 1);
    m_cursor = viewPosition;
    m_state = EditState::Insert;
    m_bof = m_eof = false;
    if (!controlsDisabled()) {
        emit rowInserted(viewPosition);
        emit currentRowChanged(m_cursor);
    }
    if (afterInsert)
        afterInsert(*this);
    m_insertTouched = false; // defaults set by afterInsert are not typing
}

void Query::append() {
    requireWritable();
    autoPost();
    insertAt(int(m_view.size()));
}

void Query::insert() {
    requireWritable();
    autoPost();
    insertAt(std::max(m_cursor, 0));
}

void Query::autoPost() {
    // A new row nobody typed into is dropped, not posted, when the cursor
    // leaves it (a grid's blank row below the last one).
    if (m_state == EditState::Insert && !m_insertTouched)
        cancel();
    else if (m_state == EditState::Edit || m_state == EditState::Insert)
        post();
}

void Query::post() {
    if (m_state != EditState::Edit && m_state != EditState::Insert)
        return;
    const int h = currentHandle();
    Edit& e = editFor(h);
    if (m_state == EditState::Edit) {
        if (e.values == m_editSaved) {
            m_state = EditState::Browse;
            m_editSaved.clear();
            return;
        }
        if (e.state == RowState::Unchanged)
            e.state = RowState::Changed;
        if (e.state == RowState::Changed && e.values == originalOf(h))
            e.state = RowState::Unchanged;
    }
    if (m_lock == LockType::Optimistic && e.state != RowState::Unchanged) {
        if (beforeWrite)
            beforeWrite(*this);
        Writer w(*this);
        const QVariant id = w.write(pendingRow(h)); // on failure the edit stays open
        markWritten(h, id);
    }
    m_state = EditState::Browse;
    m_editSaved.clear();
    const int pos = m_cursor;
    if (!controlsDisabled())
        emit rowChanged(pos);
    if (!passesFilter(h))
        dropFromView(pos, false);
}

void Query::forget(int handle) {
    Edit& e = editFor(handle);
    e.gone = true;
    e.state = RowState::Unchanged;
    e.values.clear();
    e.original.clear();
}

void Query::dropFromView(int pos, bool forgetRow) {
    if (!controlsDisabled())
        emit rowAboutToBeRemoved(pos);
    const int h = m_view[std::size_t(pos)];
    m_view.erase(m_view.begin() + pos);
    if (forgetRow)
        forget(h);
    m_cursor = std::min(pos, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    if (!controlsDisabled()) {
        emit rowRemoved(pos);
        emit currentRowChanged(m_cursor);
    }
}

void Query::cancel() {
    if (m_state == EditState::Edit) {
        Edit& e = editFor(currentHandle());
        e.values = m_editSaved;
        e.state = m_editSavedState;
        m_state = EditState::Browse;
        m_editSaved.clear();
        if (!controlsDisabled())
            emit rowChanged(m_cursor);
    } else if (m_state == EditState::Insert) {
        m_state = EditState::Browse;
        dropFromView(m_cursor, true);
    }
}

void Query::deleteRecord() {
    requireWritable();
    if (m_state == EditState::Insert) {
        cancel();
        return;
    }
    const int h = currentHandle();
    if (h < 0)
        throw Error(QStringLiteral("no record to delete"));
    if (m_state == EditState::Edit) {
        Edit& e = editFor(h);
        e.values = m_editSaved;
        e.state = m_editSavedState;
        m_state = EditState::Browse;
        m_editSaved.clear();
    }
    if (m_lock == LockType::Optimistic || stateOf(h) == RowState::New) {
        if (stateOf(h) != RowState::New) {
            Writer w(*this);
            Row gone = pendingRow(h);
            gone.state = RowState::Deleted;
            w.write(gone);
        }
        dropFromView(m_cursor, true);
    } else {
        editFor(h).state = RowState::Deleted; // kept, pending, out of sight
        dropFromView(m_cursor, false);
    }
}

void Query::applyUpdates() {
    requireWritable();
    autoPost();
    std::vector<int> pending;
    for (int h = 0; h < handleCount(); ++h) {
        const Edit* e = editOf(h);
        if (e && !e->gone && e->state != RowState::Unchanged)
            pending.push_back(h);
    }
    if (pending.empty())
        return;
    Writer w(*this);
    std::vector<QVariant> assigned(pending.size());
    {
        // Inside the caller's transaction the guard is a savepoint, so a
        // failed batch takes back only its own rows.
        Transaction transaction(*m_connection);
        for (std::size_t p = 0; p < pending.size(); ++p)
            assigned[p] = w.write(pendingRow(pending[p]));
        transaction.commit();
    }
    // Written: only now does the cache take on the new state.
    for (std::size_t p = 0; p < pending.size(); ++p) {
        if (stateOf(pending[p]) == RowState::Deleted)
            forget(pending[p]);
        else
            markWritten(pending[p], assigned[p]);
    }
    m_cursor = std::min(m_cursor, int(m_view.size()) - 1);
    emitReset();
    emitCurrent();
}

void Query::cancelUpdates() {
    requireOpen();
    cancel();
    for (int h = 0; h < handleCount(); ++h) {
        Edit* e = editOf(h);
        if (!e || e->gone)
            continue;
        if (e->state == RowState::New) {
            forget(h);
        } else if (e->state != RowState::Unchanged) {
            e->values = e->original; // empty: as read
            e->state = RowState::Unchanged;
        }
    }
    rebuildView(true);
}

bool Query::isModified() const {
    if (m_state == EditState::Insert ||
        (m_state == EditState::Edit && editOf(currentHandle())->values != m_editSaved))
        return true;
    return pendingCount() > 0;
}

int Query::pendingCount() const {
    int n = 0;
    for (const std::deque<Edit>* edits : {&m_edits, &m_added})
        for (const Edit& e : *edits)
            n += !e.gone && e.state != RowState::Unchanged ? 1 : 0;
    return n;
}

// --- locate, filter, sort -------------------------------------------------------------------

bool Query::locate(const QString& fields, const QVariantList& values, LocateOptions options) {
    requireOpen();
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw Error(
            QStringLiteral("locate on %1 fields with %2 values").arg(names.size()).arg(values.size()));
    QList<int> idx;
    QVariantList wanted;
    for (int i = 0; i < names.size(); ++i) {
        idx << requireField(names[i].trimmed());
        const FieldInfo& f = m_fields[idx.last()];
        QVariant w = values[i];
        // A typed amount is looked for as an amount.
        if (f.kind != Kind::Plain && w.typeId() == QMetaType::QString && !options.partialKey)
            w = converted(idx.last(), w);
        wanted << w;
    }
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A whole number in a column of them is compared in the rows as read,
    // without a value made of each (a voucher's place in a year's lines).
    std::vector<std::optional<qint64>> whole;
    for (int i = 0; i < idx.size(); ++i)
        whole.push_back(idx[i] < m_baseCount ? m_loaded.wholeNumberWanted(idx[i], wanted[i]) : std::nullopt);
    // Rows still to come are taken in until one matches.
    const auto within = [this](int row) {
        needRows(qint64(row) + 1);
        return row < int(m_view.size());
    };
    for (int row = 0; within(row); ++row) {
        const int h = m_view[std::size_t(row)];
        const bool asRead = h < loadedCount() && !editOf(h);
        bool match = true;
        for (int i = 0; i < idx.size() && match; ++i) {
            if (const auto& n = whole[std::size_t(i)]; asRead && n) {
                match = m_loaded.holdsInteger(h, idx[i], *n);
                continue;
            }
            const QVariant v = rowValue(h, idx[i]);
            if (options.partialKey && wanted[i].typeId() == QMetaType::QString)
                match = !v.isNull() && plainText(v).startsWith(wanted[i].toString(), cs);
            else
                match = valuesEqual(v, wanted[i], cs);
        }
        if (match) {
            moveTo(row);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

bool Query::locate(const QString& field, const QVariant& value, LocateOptions options) {
    return locate(field, QVariantList{value}, options);
}

void Query::setFilter(const QString& text) {
    if (m_open) {
        fetchAll();
        autoPost();
        // Parsed before anything changes, so bad text leaves the set as it was.
        m_filter = text.trimmed().isEmpty() ? nullptr : std::make_shared<Filter>(*this, text);
    }
    m_filterText = text;
    if (m_open && m_filtered)
        rebuildView(true);
}

void Query::setFiltered(bool on) {
    if (m_open && on && !m_filter && !m_filterText.trimmed().isEmpty())
        m_filter = std::make_shared<Filter>(*this, m_filterText);
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (m_open) {
        fetchAll();
        autoPost();
        rebuildView(true);
    }
}

QList<std::pair<int, bool>> Query::sortKeys(const QString& text) const {
    QList<std::pair<int, bool>> keys;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        bool descending = false;
        if (words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
            descending = true;
        else if (words.size() != 1 &&
                 !(words.size() == 2 && words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0))
            throw Error(QStringLiteral("cannot sort by \"%1\"").arg(part));
        keys.append({requireField(words[0]), descending});
    }
    return keys;
}

void Query::setSort(const QString& text) {
    QList<std::pair<int, bool>> keys;
    if (m_open) {
        keys = sortKeys(text);
        fetchAll();
        autoPost();
    }
    m_sortText = text;
    m_sortKeys = keys;
    if (m_open)
        rebuildView(true);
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
