#pragma once
// The rows a data set shows and its cursor over them: which rows are
// visible, in their order (each a handle the data set gives its rows), the
// current one, whether the cursor stands before the first or after the last
// (bof/eof), and bookmarks that find a row again in the same opening. It
// knows nothing of the values: the data set decides which rows are visible
// and hands them over whole (filtered, sorted), or adds and takes away one.
//
// Before every move the cursor tells `leaving` (the data set posts or drops
// the edit under way there, which may take rows away), and once its place
// changed it tells `moved` with the new place. Adding or taking away a row
// moves the place without telling: the data set tells its models itself.

#include <QtGlobal>

#include <functional>
#include <vector>

namespace db {

// A place in the data set that stays valid while the row exists, also after
// filtering and sorting. Default-constructed: no place.
struct Bookmark {
    qint64 id = -1;
    bool isValid() const { return id >= 0; }
    bool operator==(const Bookmark&) const = default;
};

class RowCursor {
public:
    std::function<void()> leaving;
    std::function<void(int position)> moved;

    // --- the visible rows ------------------------------------------------
    const std::vector<int>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int handleAt(int position) const { return m_rows[std::size_t(position)]; }
    int indexOf(int handle) const; // -1 when not visible

    // A new opening: bookmarks of the last one find nothing.
    void beginOpening() { ++m_opening; }
    // Every row gone (the set closed).
    void clear();
    // The visible rows made anew: `fill` is given them emptied (their memory
    // kept) and puts in the visible ones in their order. With `keepCurrent`
    // the current row stays current where it is still visible, else the
    // place stays as near as the rows allow; without, the first row is
    // current. Either way neither bof nor eof, unless no row is visible.
    void rebuild(bool keepCurrent, const std::function<void(std::vector<int>& rows)>& fill);
    // Rows taken in at the end; the place stays.
    void append(int handle) { m_rows.push_back(handle); }
    // A row put in at `position` (0 .. count()) and made current.
    void insert(int position, int handle);
    // The row at `position` taken away; the one after it (else the one
    // before) is current. Returns its handle.
    int remove(int position);
    // The place kept within the rows after rows were taken away.
    void keepWithin();

    // --- the cursor ------------------------------------------------------
    int position() const { return m_position; } // 0-based, -1 when empty
    int currentHandle() const { return m_position < 0 ? -1 : m_rows[std::size_t(m_position)]; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // The set just opened: the first row current, bof.
    void opened();
    void first();
    void last();
    void next();
    void prior();
    // To the row at `position` (clamped into the rows), neither bof nor eof;
    // nothing at all, not even `leaving`, when no row is visible.
    void go(int position);

    Bookmark bookmark() const;
    // The visible place of a bookmarked row of this opening, else -1.
    int find(const Bookmark& mark) const;

private:
    void moveTo(int position);
    void leave();

    std::vector<int> m_rows;
    int m_position = -1;
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_opening = 0; // counts the openings, so a bookmark of an earlier one finds no row
};

} // namespace db
