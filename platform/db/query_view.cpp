#include "platform/db/query.h"

#include "platform/db/query_filter.h"
#include "platform/db/value_compare.h"

#include <algorithm>

// Which rows of a data set are visible (filtered, sorted, none deleted) and
// the data set's side of moving the cursor over them (row_cursor.h holds the
// rows and the cursor), the pause of attached models, and locating a row.
// Rows of a list read as it is shown that are not in yet are asked for
// through needRows().

namespace db {

bool Query::passesFilter(int handle) const {
    return !m_filtered || !m_filter || m_filter->matches(*this, handle);
}

void Query::emitReset() {
    if (!controlsDisabled())
        emit reset();
}

void Query::emitCurrent() {
    if (!controlsDisabled())
        emit currentRowChanged(m_cursor.position());
}

void Query::rebuildView(bool keepCurrent) {
    m_cursor.rebuild(keepCurrent, [this](std::vector<int>& view) {
        const int count = handleCount();
        view.reserve(std::size_t(count));
        if (!hasEdits() && !(m_filtered && m_filter)) {
            // Rows as read, none edited: every one is shown.
            for (int h = 0; h < count; ++h)
                view.push_back(h);
        } else {
            for (int h = 0; h < count; ++h) {
                const Edit* e = editOf(h);
                if (e && (e->gone || e->state == RowState::Deleted))
                    continue;
                if (passesFilter(h))
                    view.push_back(h);
            }
        }
        bool inRowSet = !hasEdits();
        for (const auto& key : m_sortKeys)
            inRowSet = inRowSet && key.first < m_baseCount;
        // Rows as read are sorted by the row set in one pass; edited ones, and
        // calculated fields, value by value.
        if (!m_sortKeys.isEmpty() && !(inRowSet && m_loaded.sortRows(view, m_sortKeys)))
            std::stable_sort(view.begin(), view.end(), [this](int a, int b) {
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
    });
    emitReset();
    emitCurrent();
}

void Query::first() {
    requireOpen();
    m_cursor.first();
}

void Query::last() {
    requireOpen();
    fetchAll();
    m_cursor.last();
}

void Query::next() {
    requireOpen();
    needRows(qint64(m_cursor.position()) + 2);
    m_cursor.next();
}

void Query::prior() {
    requireOpen();
    m_cursor.prior();
}

void Query::setRecNo(int recNo) {
    requireOpen();
    needRows(recNo);
    m_cursor.go(recNo - 1);
}

Bookmark Query::bookmark() const {
    return m_cursor.bookmark();
}

void Query::gotoBookmark(const Bookmark& mark) {
    requireOpen();
    const int i = m_cursor.find(mark);
    if (i < 0)
        throw Error(QStringLiteral("the bookmarked row is no longer in the data set"));
    m_cursor.go(i);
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
        emit currentRowChanged(m_cursor.position());
    }
}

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
        return row < m_cursor.count();
    };
    for (int row = 0; within(row); ++row) {
        const int h = m_cursor.handleAt(row);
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
            m_cursor.go(row);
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

} // namespace db
