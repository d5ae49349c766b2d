#include "ledger/engine/linereader.h"

#include <tuple>

namespace ledger {

bool bookOrderLess(const Line& a, const Line& b) {
    return std::tie(a.rqOrder, a.pzbh, a.pzfl, a.kjyf) < std::tie(b.rqOrder, b.pzbh, b.pzfl, b.kjyf);
}

QString lineColumns(const QString& alias) {
    const QString p = alias.isEmpty() ? QString() : alias + u'.';
    QString out;
    for (const char* c :
         {"kjyf", "pzbh", "pzfl", "rq", "itembm", "pzzy", "jfje", "dfje", "wbjf", "wbdf", "hl", "dfkm"}) {
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += p + QString::fromLatin1(c);
    }
    return out;
}

Line readLine(const db::Reader& r, const QString& codeBefore) {
    Line l;
    readLineFigures(r, l);
    l.itembm = r.text(4, codeBefore);
    l.pzzy = r.text(5);
    l.dfkm = r.text(11);
    return l;
}

void readLineFigures(const db::Reader& r, Line& l) {
    l.kjyf = r.integer(0);
    l.pzbh = r.integer(1);
    l.pzfl = r.integer(2);
    const QDateTime rq = r.dateTime(3);
    l.rq = rq.date();
    l.rqOrder = rq.isValid() ? l.rq.toJulianDay() * 86400000 + rq.time().msecsSinceStartOfDay() : 0;
    l.jfje = r.money(6);
    l.dfje = r.money(7);
    // The voucher form keeps a line's foreign amount in `wbjf` on either
    // side; a line that carries it in `wbdf` instead is read the same way.
    const Money wbjf = r.money(8);
    l.wb = wbjf.isZero() ? r.money(9) : wbjf;
    l.hl = r.rate(10);
}

} // namespace ledger
