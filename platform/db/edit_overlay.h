#pragma once
// What was edited of a data set's rows, beside the rows as read: an edit
// record only for the rows edited, added or deleted. The data set makes one
// with the first such row, so a list that only reads holds none.
//
// Rows are handles: the rows read are 0 .. readCount - 1, rows added come
// after them. A record stays where it is while others are made, so the data
// set may hold on to one while it makes the next.

#include "platform/db/row_edit.h"

#include <QVariantList>

#include <deque>
#include <utility>
#include <vector>

namespace db {

class EditOverlay {
public:
    struct Edit {
        RowState state = RowState::Unchanged;
        bool gone = false;     // written as deleted, or a new row dropped: no longer in the set
        QVariantList values;   // the row as it stands, when that is not what was read
        QVariantList original; // what was last written, when that is not what was read
    };

    explicit EditOverlay(int readCount) : m_readCount(readCount) {}

    // Rows read and rows added.
    int handleCount() const { return m_readCount + int(m_added.size()); }
    // The record of a row; null for a row read and never edited.
    const Edit* find(int handle) const {
        if (handle >= m_readCount)
            return &m_added[std::size_t(handle - m_readCount)];
        if (m_editOf.empty() || handle < 0)
            return nullptr;
        const quint32 e = m_editOf[std::size_t(handle)];
        return e ? &m_edits[e - 1] : nullptr;
    }
    Edit* find(int handle) { return const_cast<Edit*>(std::as_const(*this).find(handle)); }
    // The record of a row, made when a row read has none.
    Edit& of(int handle);
    // A new row after every other; returns its handle.
    int add(Edit row);
    // Rows whose change is still to be written (none gone).
    int pendingCount() const;

private:
    int m_readCount;
    std::vector<quint32> m_editOf; // per row read: 1 + its place in `m_edits`, 0 none; empty until an edit
    std::deque<Edit> m_edits;      // of rows read
    std::deque<Edit> m_added;      // rows added, by handle - m_readCount
};

} // namespace db
