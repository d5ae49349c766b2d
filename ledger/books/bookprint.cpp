/*
 * Builds the field list that a book row set prints under: the engine's book columns first, then
 * one field d1, d2, … per analysis column of the rows.
 */
#include "ledger/books/bookprint.h"

namespace books {

BookRowsSource::BookRowsSource(const ledger::BookRowSet& rows, int current)
    : m_rows(rows), m_fields(ledger::bookColumns()), m_current(current) {
    for (int i = 1; i <= rows.analysisColumns(); ++i)
        m_fields << QStringLiteral("d%1").arg(i);
}

} // namespace books
