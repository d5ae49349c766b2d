#pragma once
// The edit under way of a data set's current row: whether there is one,
// what the row held and which pending state it had when the edit began (so
// that a cancel puts both back and a post that changed nothing writes
// nothing), and whether a value was set into a new row (one nobody typed
// into is dropped, not posted, when the cursor leaves it). The row's values
// themselves are the data set's; this holds only what the edit must know.

#include <QVariant>
#include <QVariantList>

namespace db {

enum class RowState { Unchanged, New, Changed, Deleted };
// Browse: no edit under way; Edit: the current row is being changed;
// Insert: the current row was appended/inserted and is not posted yet.
enum class EditState { Inactive, Browse, Edit, Insert };

class RowEdit {
public:
    EditState state() const { return m_state; }
    bool isUnderWay() const { return m_state == EditState::Edit || m_state == EditState::Insert; }

    // The set opened (Browse) or closed (Inactive): no edit under way.
    void open() { end(EditState::Browse); }
    void close() { end(EditState::Inactive); }

    // The current row is being changed; it held `values` in `state`.
    void beginEdit(QVariantList values, RowState state);
    // A new row is current, nothing set into it yet.
    void beginInsert();
    // A value was set into the row (by typing, or by a rule's defaults).
    void valueSet() { m_valueSet = true; }
    // What was set into the new row so far are its defaults, not typing.
    void defaultsSet() { m_valueSet = false; }

    // What leaving the row does with the edit under way.
    enum class OnLeave { Nothing, Post, Drop };
    OnLeave onLeave() const;
    // Of an Edit: whether the row still holds what it held when it began.
    bool holds(const QVariantList& values) const { return values == m_saved; }

    // What the row held when its edit began, and its pending state then.
    struct Saved {
        QVariantList values;
        RowState state = RowState::Unchanged;
    };
    // Ends the edit under way (Browse) and gives what an Edit saved.
    Saved end();

private:
    Saved end(EditState next);

    EditState m_state = EditState::Inactive;
    QVariantList m_saved;
    RowState m_savedState = RowState::Unchanged;
    bool m_valueSet = false;
};

} // namespace db
