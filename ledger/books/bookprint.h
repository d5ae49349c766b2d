#pragma once
// A book's rows as the print service reads them: every row of a row set
// (the books of all accounts of a range) made cell by cell as the report
// lays it out, page by page, so a book of every account prints without a
// copy of its rows. Every book that prints all its accounts hands its row
// set over this way (BookWindow::printBooks).

#include "ledger/engine/bookrows.h"
#include "platform/report/datasource.h"

namespace books {

class BookRowsSource : public report::DataSource {
public:
    // `current` is the row the caller stands on, for templates that print
    // only that one.
    explicit BookRowsSource(const ledger::BookRowSet& rows, int current = -1);

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return m_rows.size(); }
    QVariant value(int row, int field) const override { return m_rows.value(row, field); }
    int currentRow() const override { return m_current; }
    void restoreCurrentRow(int row) override { m_current = row; }

private:
    const ledger::BookRowSet& m_rows;
    QStringList m_fields;
    int m_current;
};

} // namespace books
