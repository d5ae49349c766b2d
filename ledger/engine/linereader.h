#pragma once
// Voucher lines as the books read them, forward-only through db::Reader:
// each row is handed over as it arrives, so a book over a whole year of
// lines never holds more of them than it needs.

#include "platform/db/statement.h"
#include "platform/money/money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace ledger {

// One voucher line as the books read it.
struct Line {
    int kjyf = 0;
    int pzbh = 0;
    int pzfl = 0;
    QDate rq;
    qint64 rqOrder = 0; // the stored date with its time as one number, for the book order
    QString itembm;
    QString pzzy;
    Money jfje, dfje;
    Money wb; // the line's foreign amount, on whichever side the line is
    std::optional<Rate> hl;
    QString dfkm;

    // A line is a debit line when its debit is not zero, otherwise a credit
    // line (a line with both amounts zero is a credit line of zero).
    bool isDebit() const { return !jfje.isZero(); }
};

// Book order: date, voucher number, line number (month last, to keep two
// vouchers of one number and date in different months apart).
bool bookOrderLess(const Line& a, const Line& b);

// The columns the books read from `account`, in the order `readLine` takes
// them, and the line at the reader's current row.
QString lineColumns(const QString& alias = {});
// `codeBefore`, the code of the line read before, is shared when the code is
// the same: lines read in code order read each code once.
Line readLine(const db::Reader& reader, const QString& codeBefore = {});
// The columns of the line at the reader's current row but its three texts.
void readLineFigures(const db::Reader& reader, Line& line);

} // namespace ledger
