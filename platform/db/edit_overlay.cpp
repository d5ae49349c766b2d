/*
 * Makes and counts edit records: of() gives a row read its record on first edit, add() appends
 * rows, pendingCount() counts live changes.
 */
#include "platform/db/edit_overlay.h"

namespace db {

EditOverlay::Edit& EditOverlay::of(int handle) {
    if (Edit* e = find(handle))
        return *e;
    if (m_editOf.empty())
        m_editOf.assign(std::size_t(m_readCount), 0);
    m_edits.emplace_back();
    // Stores the place plus one, so zero keeps meaning no record.
    m_editOf[std::size_t(handle)] = quint32(m_edits.size());
    return m_edits.back();
}

int EditOverlay::add(Edit row) {
    m_added.push_back(std::move(row));
    return handleCount() - 1;
}

int EditOverlay::pendingCount() const {
    int n = 0;
    for (const std::deque<Edit>* edits : {&m_edits, &m_added})
        for (const Edit& e : *edits)
            n += !e.gone && e.state != RowState::Unchanged ? 1 : 0;
    return n;
}

} // namespace db
