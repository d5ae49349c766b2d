#include "platform/db/row_edit.h"

namespace db {

void RowEdit::beginEdit(QVariantList values, RowState state) {
    m_saved = std::move(values);
    m_savedState = state;
    m_state = EditState::Edit;
}

void RowEdit::beginInsert() {
    m_state = EditState::Insert;
    m_valueSet = false;
}

RowEdit::OnLeave RowEdit::onLeave() const {
    // A new row nobody typed into is dropped (a grid's blank row below the
    // last one).
    if (m_state == EditState::Insert && !m_valueSet)
        return OnLeave::Drop;
    return isUnderWay() ? OnLeave::Post : OnLeave::Nothing;
}

RowEdit::Saved RowEdit::end() {
    return end(EditState::Browse);
}

RowEdit::Saved RowEdit::end(EditState next) {
    Saved saved{std::move(m_saved), m_savedState};
    m_saved.clear();
    m_state = next;
    return saved;
}

} // namespace db
