/*
 * Keeps the handles of the rows a data set shows, in order, with the current position and the bof
 * and eof flags. rebuild refills the list through the caller's function and finds the current row
 * again by its handle. moveTo, and next or prior at either end, call the leaving hook first;
 * moveTo calls the moved hook only when the position really changes. A bookmark ties a handle to
 * the opening it was taken in.
 */
#include "platform/db/row_cursor.h"

#include <algorithm>

namespace db {

int RowCursor::indexOf(int handle) const {
    const auto it = std::find(m_rows.begin(), m_rows.end(), handle);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

void RowCursor::clear() {
    m_rows.clear();
    m_position = -1;
    m_bof = m_eof = true;
}

// With keepCurrent, suppose handle 7 is current at position 4 and the new list has three rows
// without 7: the position becomes min(max(4, 0), 2) = 2. Without keepCurrent the first row is
// current, or none.
void RowCursor::rebuild(bool keepCurrent, const std::function<void(std::vector<int>& rows)>& fill) {
    const int current = keepCurrent ? currentHandle() : -1;
    const int oldPosition = m_position;
    m_rows.clear();
    m_position = -1;
    fill(m_rows);
    int position = m_rows.empty() ? -1 : 0;
    if (current >= 0) {
        const int found = indexOf(current);
        position = found >= 0 ? found : std::min(std::max(oldPosition, 0), count() - 1);
    }
    m_position = position;
    m_bof = m_eof = m_rows.empty();
}

void RowCursor::insert(int position, int handle) {
    m_rows.insert(m_rows.begin() + position, handle);
    m_position = position;
    m_bof = m_eof = false;
}

// The cursor stays on the row that took the removed one's place, or on the new last row; -1 when
// none is left.
int RowCursor::remove(int position) {
    const int handle = m_rows[std::size_t(position)];
    m_rows.erase(m_rows.begin() + position);
    m_position = std::min(position, count() - 1);
    m_bof = m_eof = m_rows.empty();
    return handle;
}

void RowCursor::keepWithin() {
    m_position = std::min(m_position, count() - 1);
}

void RowCursor::leave() {
    if (leaving)
        leaving();
}

// leaving runs on every call, even when the list is empty or the position does not change.
void RowCursor::moveTo(int position) {
    leave();
    if (m_rows.empty()) {
        m_position = -1;
        return;
    }
    position = std::clamp(position, 0, count() - 1);
    if (position == m_position)
        return;
    m_position = position;
    if (moved)
        moved(m_position);
}

void RowCursor::opened() {
    m_bof = true;
    m_eof = m_rows.empty();
}

void RowCursor::first() {
    moveTo(0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void RowCursor::last() {
    moveTo(count() - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void RowCursor::next() {
    if (m_position + 1 < count()) {
        moveTo(m_position + 1);
        m_bof = m_eof = false;
    } else {
        leave();
        m_eof = true;
        m_bof = m_rows.empty();
    }
}

void RowCursor::prior() {
    if (m_position > 0) {
        moveTo(m_position - 1);
        m_bof = m_eof = false;
    } else {
        leave();
        m_bof = true;
        m_eof = m_rows.empty();
    }
}

void RowCursor::go(int position) {
    if (m_rows.empty())
        return;
    moveTo(position);
    m_bof = m_eof = false;
}

// The opening count fills the high 32 bits and the handle the low ones: opening 3 and handle 5
// give (3 << 32) | 5. find refuses a mark from another opening, and indexOf gives the handle's
// current place.
Bookmark RowCursor::bookmark() const {
    const int handle = currentHandle();
    return handle >= 0 ? Bookmark{(m_opening << 32) | handle} : Bookmark{};
}

int RowCursor::find(const Bookmark& mark) const {
    const bool thisOpening = mark.isValid() && (mark.id >> 32) == m_opening;
    return thisOpening ? indexOf(int(mark.id & 0xffffffff)) : -1;
}

} // namespace db
