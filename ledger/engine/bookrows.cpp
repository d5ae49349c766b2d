#include "bookrows.h"

#include "query.h"

namespace ledger {

namespace {

template <typename T> QVariant optionalValue(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

QVariant textValue(const QString& s) {
    return s.isNull() ? QVariant() : QVariant(s);
}

const std::vector<int>& noRows() {
    static const std::vector<int> none;
    return none;
}

} // namespace

QStringList bookColumns() {
    return {
        QStringLiteral("kjnf"), QStringLiteral("kjyf"),      QStringLiteral("rq"),    QStringLiteral("pzbh"),
        QStringLiteral("pzzy"), QStringLiteral("itembm"),    QStringLiteral("dfkm"),  QStringLiteral("jfje"),
        QStringLiteral("dfje"), QStringLiteral("wbjf"),      QStringLiteral("wbdf"),  QStringLiteral("hl"),
        QStringLiteral("kmmc"), QStringLiteral("kmmc_long"), QStringLiteral("jhdmc"), QStringLiteral("ye"),
        QStringLiteral("wbye"), QStringLiteral("bmbm"),      QStringLiteral("xmbm")};
}

QVariant cellValue(const BookRow& row, const QString& column) {
    const QString c = column.toLower();
    if (c == u"kjnf")
        return row.kjnf;
    if (c == u"kjyf")
        return optionalValue(row.kjyf);
    if (c == u"rq")
        return row.rq.isValid() ? QVariant(row.rq) : QVariant();
    if (c == u"pzbh")
        return optionalValue(row.pzbh);
    if (c == u"pzzy")
        return textValue(row.pzzy);
    if (c == u"itembm")
        return textValue(row.itembm);
    if (c == u"dfkm")
        return textValue(row.dfkm);
    if (c == u"jfje")
        return optionalValue(row.jfje);
    if (c == u"dfje")
        return optionalValue(row.dfje);
    if (c == u"wbjf")
        return optionalValue(row.wbjf);
    if (c == u"wbdf")
        return optionalValue(row.wbdf);
    if (c == u"hl")
        return optionalValue(row.hl);
    if (c == u"kmmc")
        return textValue(row.kmmc);
    if (c == u"kmmc_long")
        return textValue(row.kmmc_long);
    if (c == u"jhdmc")
        return textValue(row.jhdmc);
    if (c == u"ye")
        return optionalValue(row.ye);
    if (c == u"wbye")
        return optionalValue(row.wbye);
    if (c == u"bmbm")
        return textValue(row.bmbm);
    if (c == u"xmbm")
        return textValue(row.xmbm);
    if (c.size() > 1 && c.front() == u'd') {
        bool ok = false;
        const int i = c.mid(1).toInt(&ok);
        if (ok && i >= 1)
            return i <= int(row.d.size()) ? optionalValue(row.d[std::size_t(i - 1)]) : QVariant();
    }
    return QVariant();
}

void BookRowSet::clear() {
    m_rows.clear();
    m_byAccount.clear();
    m_accounts.clear();
}

void BookRowSet::append(BookRow row) {
    auto it = m_byAccount.find(row.itembm);
    if (it == m_byAccount.end()) {
        it = m_byAccount.insert(row.itembm, {});
        m_accounts << row.itembm;
    }
    it->push_back(int(m_rows.size()));
    m_rows.push_back(std::move(row));
}

const std::vector<int>& BookRowSet::rowsOf(const QString& code) const {
    const auto it = m_byAccount.constFind(code);
    return it == m_byAccount.constEnd() ? noRows() : *it;
}

void openBookQuery(db::Query& query, int analysisColumns) {
    // The columns take the types of the voucher lines; the alias columns
    // borrow a column of the same kind. The statement returns no row and the
    // set is never applied.
    QString sql = QStringLiteral(
        "select kjnf, kjyf, rq, pzbh, pzzy, itembm, dfkm, jfje, dfje, wbjf, wbdf, hl, bmbm, xmbm, "
        "itembm as kmmc, itembm as kmmc_long, jfje as ye, wbjf as wbye, pzzy as jhdmc");
    for (int i = 1; i <= analysisColumns; ++i)
        sql += QStringLiteral(", jfje as d%1").arg(i);
    sql += QStringLiteral(" from account where 1=2");
    query.close();
    query.setSql(sql);
    query.setLockType(db::LockType::BatchOptimistic);
    for (const char* name : {"jfje", "dfje", "wbjf", "wbdf", "ye", "wbye"})
        query.setFieldKind(QString::fromLatin1(name), db::Kind::Money);
    for (int i = 1; i <= analysisColumns; ++i)
        query.setFieldKind(QStringLiteral("d%1").arg(i), db::Kind::Money);
    query.setFieldKind(QStringLiteral("hl"), db::Kind::Rate);
    query.open();
}

void appendToQuery(db::Query& query, const BookRowSet& rows, const QString& code) {
    const QStringList names = query.fieldNames();
    auto appendOne = [&](const BookRow& row) {
        query.append();
        for (int f = 0; f < names.size(); ++f)
            if (!query.field(f).calculated)
                query.setValue(f, cellValue(row, names[f]));
        query.post();
    };
    query.disableControls();
    try {
        if (code.isNull()) {
            for (const BookRow& row : rows.rows())
                appendOne(row);
        } else {
            for (int i : rows.rowsOf(code))
                appendOne(rows.at(i));
        }
    } catch (...) {
        query.enableControls();
        throw;
    }
    query.enableControls();
}

} // namespace ledger
