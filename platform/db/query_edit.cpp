/*
 * Keeps a data set's edits beside its rows as read. overlay() creates the EditOverlay on first
 * use, and then holds one Edit per touched handle. Readers such as valuesOf, originalOf and
 * stateOf fall back to the loaded row set when a handle has no Edit, or an Edit with empty values.
 * edit, setValue and insertAt open a row edit in m_edit, and post or cancel close it. Under
 * optimistic locking post and deleteRecord write at once. Otherwise the row state stays pending
 * until applyUpdates writes every pending row in one transaction, or cancelUpdates reverts them.
 */
#include "platform/db/query.h"

#include "platform/db/query_writer.h"

#include <algorithm>

// Editing a data set: what was edited, added or deleted of its rows, kept
// beside the rows as read (edit_overlay.h, made with the first such row);
// the data set's side of the edit under way (edit/post/cancel; row_edit.h
// keeps what the edit must know), and the writes the writer
// (query_writer.h) makes of them, at once or in a batch.

namespace db {

// Sized from loadedCount() at creation; once made it stays until dropOverlay, so hasEdits reports
// true even when every Edit has gone back to Unchanged.
EditOverlay& Query::overlay() {
    if (!m_overlay)
        m_overlay = std::make_unique<EditOverlay>(loadedCount());
    return *m_overlay;
}

void Query::dropOverlay() {
    m_overlay.reset();
}

bool Query::hasEdits() const {
    return m_overlay != nullptr;
}

// The rows read stay as they are while rows are edited: only a list that
// reads as it is shown takes in rows after opening, and it takes no edit.
int Query::handleCount() const {
    // Handles from loadedCount() upward are rows added through the overlay; without an overlay the
    // only handles are the loaded rows.
    return m_overlay ? m_overlay->handleCount() : loadedCount();
}

const Query::Edit* Query::editOf(int handle) const {
    return m_overlay ? m_overlay->find(handle) : nullptr;
}

Query::Edit* Query::editOf(int handle) {
    return m_overlay ? m_overlay->find(handle) : nullptr;
}

Query::Edit& Query::editFor(int handle) {
    return overlay().of(handle);
}

RowState Query::stateOf(int handle) const {
    const Edit* e = editOf(handle);
    return e ? e->state : RowState::Unchanged;
}

bool Query::isGone(int handle) const {
    const Edit* e = editOf(handle);
    return e && e->gone;
}

// An Edit with empty values records only a state or gone flag (for example a pending delete), so
// its values still come from the loaded row. Only the m_baseCount stored fields are returned,
// never the lookup or calculated extras.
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
    // An added handle has no loaded row, so its stored original is returned even when empty; it
    // stays empty until markWritten copies the written values into it.
    if (e && (!e->original.isEmpty() || handle >= loadedCount()))
        return e->original;
    if (e && e->state == RowState::New)
        return {};
    // With no Edit, or one whose original was never set, the row as read is the original.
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
    // A row with only a state recorded gets its full values first, so the identity can be stored
    // at its column index.
    if (e.values.isEmpty())
        e.values = valuesOf(handle);
    if (assignedIdentity.isValid() && m_target && !m_target->identityColumn.isEmpty())
        e.values[fieldIndex(m_target->identityColumn)] = assignedIdentity;
    e.state = RowState::Unchanged;
    e.original = e.values;
}

// Null or invalid input becomes a null QVariant for every kind. A money or rate field keeps a
// value of its own type, turns blank text into null and parses other text with parseAsKind.
// Anything else throws. For example, "  " in a money field gives null, and unparsable text throws.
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

// Does nothing while an edit or insert is already under way, so a second edit() keeps the values
// saved by the first.
void Query::edit() {
    requireWritable();
    if (m_edit.state() != EditState::Browse)
        return;
    const int h = currentHandle();
    if (h < 0)
        throw Error(QStringLiteral("no record to edit"));
    const QVariantList values = valuesOf(h);
    Edit& e = editFor(h);
    // The Edit gets the full list of stored values so that setValue can assign by index. beginEdit
    // keeps the same values and the row state, and restoreEdited hands them back on cancel.
    e.values = values;
    m_edit.beginEdit(values, e.state);
}

void Query::setValue(const QString& name, const QVariant& value) {
    requireOpen();
    setValue(requireField(name), value);
}

// The value is converted before edit() is called, so a refused value throws without opening an
// edit on the row.
void Query::setValue(int index, const QVariant& value) {
    requireWritable();
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(QStringLiteral("the data set has no field number %1").arg(index));
    if (m_fields[index].calculated)
        throw Error(QStringLiteral("field \"%1\" is calculated and cannot be set").arg(m_fields[index].name));
    const QVariant v = converted(index, value);
    if (m_edit.state() == EditState::Browse)
        edit();
    editFor(currentHandle()).values[index] = v;
    m_edit.valueSet();
    if (!controlsDisabled())
        emit rowChanged(m_cursor.position());
}

void Query::insertAt(int viewPosition) {
    requireWritable();
    autoPost();
    Edit e;
    // Defaults are used only when their count matches the stored fields; otherwise the new row
    // starts as m_baseCount null values.
    e.values =
        m_target && m_target->defaults.size() == m_baseCount ? m_target->defaults : QVariantList(m_baseCount);
    e.state = RowState::New;
    const int handle = overlay().add(std::move(e));
    // Out-of-range positions are pinned to the view: -3 becomes 0, and 100 with 10 rows becomes
    // 10, an append.
    viewPosition = std::clamp(viewPosition, 0, m_cursor.count());
    if (!controlsDisabled())
        emit rowAboutToBeInserted(viewPosition);
    m_cursor.insert(viewPosition, handle);
    m_edit.beginInsert();
    if (!controlsDisabled()) {
        emit rowInserted(viewPosition);
        emit currentRowChanged(m_cursor.position());
    }
    if (afterInsert)
        afterInsert(*this);
    m_edit.defaultsSet(); // what afterInsert set is not typing
}

void Query::append() {
    requireWritable();
    autoPost();
    insertAt(m_cursor.count());
}

void Query::insert() {
    requireWritable();
    autoPost();
    // With no current row (position -1) the new row goes first.
    insertAt(std::max(m_cursor.position(), 0));
}

void Query::autoPost() {
    // m_edit decides what leaving the current row does to an edit under way: cancel it, post it or
    // leave it.
    switch (m_edit.onLeave()) {
    case RowEdit::OnLeave::Drop:
        cancel();
        break;
    case RowEdit::OnLeave::Post:
        post();
        break;
    case RowEdit::OnLeave::Nothing:
        break;
    }
}

void Query::post() {
    // Without an edit or insert under way there is nothing to post.
    if (!m_edit.isUnderWay())
        return;
    const int h = currentHandle();
    Edit& e = editFor(h);
    if (m_edit.state() == EditState::Edit) {
        // Values still equal to those saved when the edit began mean nothing was typed, so the
        // edit closes without a write or a signal.
        if (m_edit.holds(e.values)) {
            m_edit.end();
            return;
        }
        if (e.state == RowState::Unchanged)
            e.state = RowState::Changed;
        // A row typed back to what it held when last read or written returns to Unchanged, so it
        // is not written.
        if (e.state == RowState::Changed && e.values == originalOf(h))
            e.state = RowState::Unchanged;
    }
    // Under other lock types the new row state only stays in the overlay, pending for
    // applyUpdates.
    if (m_lock == LockType::Optimistic && e.state != RowState::Unchanged) {
        if (beforeWrite)
            beforeWrite(*this);
        Writer w(*this);
        const QVariant id = w.write(pendingRow(h)); // on failure the edit stays open
        markWritten(h, id);
    }
    m_edit.end();
    const int pos = m_cursor.position();
    if (!controlsDisabled())
        emit rowChanged(pos);
    // A posted row that no longer passes the filter leaves the view but keeps its Edit, so its
    // change is not lost.
    if (!passesFilter(h))
        dropFromView(pos, false);
}

void Query::forget(int handle) {
    Edit& e = editFor(handle);
    // gone marks a handle as dead for good; applyUpdates and cancelUpdates skip it, and its values
    // and original are cleared.
    e.gone = true;
    e.state = RowState::Unchanged;
    e.values.clear();
    e.original.clear();
}

// forgetRow is false when the row's Edit must survive, as for a pending delete or a row filtered
// out after post.
void Query::dropFromView(int pos, bool forgetRow) {
    if (!controlsDisabled())
        emit rowAboutToBeRemoved(pos);
    const int h = m_cursor.remove(pos);
    if (forgetRow)
        forget(h);
    if (!controlsDisabled()) {
        emit rowRemoved(pos);
        emit currentRowChanged(m_cursor.position());
    }
}

void Query::restoreEdited() {
    Edit& e = editFor(currentHandle());
    // end() returns the values and state that beginEdit saved.
    RowEdit::Saved saved = m_edit.end();
    e.values = std::move(saved.values);
    e.state = saved.state;
}

void Query::cancel() {
    // Cancelling an insert removes and forgets the new row. In Browse state cancel does nothing.
    if (m_edit.state() == EditState::Edit) {
        restoreEdited();
        if (!controlsDisabled())
            emit rowChanged(m_cursor.position());
    } else if (m_edit.state() == EditState::Insert) {
        m_edit.end();
        dropFromView(m_cursor.position(), true);
    }
}

void Query::deleteRecord() {
    requireWritable();
    // Deleting a row being inserted only cancels the insert.
    if (m_edit.state() == EditState::Insert) {
        cancel();
        return;
    }
    const int h = currentHandle();
    if (h < 0)
        throw Error(QStringLiteral("no record to delete"));
    if (m_edit.state() == EditState::Edit)
        restoreEdited();
    // A New row was never written, so it is only forgotten, whatever the lock type. Any other row
    // is written as a delete at once under optimistic locking.
    if (m_lock == LockType::Optimistic || stateOf(h) == RowState::New) {
        if (stateOf(h) != RowState::New) {
            Writer w(*this);
            Row gone = pendingRow(h);
            gone.state = RowState::Deleted;
            w.write(gone);
        }
        dropFromView(m_cursor.position(), true);
    } else {
        editFor(h).state = RowState::Deleted; // kept, pending, out of sight
        dropFromView(m_cursor.position(), false);
    }
}

void Query::applyUpdates() {
    requireWritable();
    autoPost();
    std::vector<int> pending;
    // Pending means a live Edit whose state is Changed, New or Deleted; gone handles are skipped.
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
        // If a write throws, commit is never reached and the marking loop below never runs, so
        // every row keeps its pending state.
        for (std::size_t p = 0; p < pending.size(); ++p)
            assigned[p] = w.write(pendingRow(pending[p]));
        transaction.commit();
    }
    // Written: only now does the cache take on the new state.
    for (std::size_t p = 0; p < pending.size(); ++p) {
        // Rows written as deletes are forgotten; the others take their written values as their new
        // original, together with any identity the writer returned.
        if (stateOf(pending[p]) == RowState::Deleted)
            forget(pending[p]);
        else
            markWritten(pending[p], assigned[p]);
    }
    m_cursor.keepWithin();
    emitReset();
    emitCurrent();
}

void Query::cancelUpdates() {
    requireOpen();
    // Any edit or insert under way is cancelled first, so an inserted row is dropped before the
    // loop.
    cancel();
    for (int h = 0; h < handleCount(); ++h) {
        Edit* e = editOf(h);
        if (!e || e->gone)
            continue;
        // Added rows are forgotten. Changed and Deleted rows get their original back and show
        // again after rebuildView.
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
    if (m_edit.state() == EditState::Insert ||
        (m_edit.state() == EditState::Edit && !m_edit.holds(editOf(currentHandle())->values)))
        return true;
    return pendingCount() > 0;
}

int Query::pendingCount() const {
    return m_overlay ? m_overlay->pendingCount() : 0;
}

} // namespace db
