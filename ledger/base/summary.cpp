/*
 * Refusal texts for the two-level summary tree, chosen from flags the caller passes, and a write
 * of the cached summaries through apply_together.
 */
#include "ledger/base/summary.h"

#include "ledger/base/batch.h"

namespace ledger {

QString summary_child_refusal(bool focusedHasParent) {
    return focusedHasParent ? QStringLiteral("摘要最多2级。") : QString();
}

QString summary_delete_refusal(bool focusedHasChildren) {
    return focusedHasChildren ? QStringLiteral("此节点是分类不能删除，请先删除分类里的数据。") : QString();
}

QString summary_text_refusal(const QString& text) {
    // A text of only spaces counts as empty.
    return text.trimmed().isEmpty() ? QStringLiteral("请输入摘要") : QString();
}

void save_summaries(db::Connection& connection, db::Query& summaries) {
    apply_together(connection, {&summaries});
}

} // namespace ledger
