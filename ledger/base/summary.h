#pragma once
// The standard summaries (`account_zy`): ready-made texts of voucher lines in
// a tree of two levels, categories and the summaries in them.

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QString>

namespace ledger {

// Why no row may be added under the focused one (it is itself under a
// category), or an empty text.
QString summary_child_refusal(bool focusedHasParent);
// Why the focused row may not be deleted (a category still holding
// summaries), or an empty text.
QString summary_delete_refusal(bool focusedHasChildren);
// The refusal of a text, or an empty text when it may be stored.
QString summary_text_refusal(const QString& text);

// Writes the pending rows of the cached summaries. On failure nothing is
// written, the cached rows are as before and db::Error is thrown.
void save_summaries(db::Connection& connection, db::Query& summaries);

} // namespace ledger
