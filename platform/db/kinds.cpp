/*
 * Column-kind lookup and the conversions between stored whole numbers and Money or Rate values.
 * ColumnKinds keeps lowercased names, bare or table-qualified, in one hash, with an optional
 * resolver behind them. fromStored and toStored convert values on the way out of and into the
 * engine; storedWhole refuses anything that is not a whole number. Helpers parse typed text, map
 * kind names, and give plain display text.
 */
#include "platform/db/kinds.h"

#include "platform/db/error.h"
#include "platform/db/value_compare.h"
#include "platform/money/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace db {

void ColumnKinds::set(const QString& column, Kind kind) {
    // Lowercased on the way in and in find(), which makes lookups case-insensitive; setting a name
    // again replaces its kind.
    m_kinds.insert(column.toLower(), kind);
}

void ColumnKinds::setMoney(std::initializer_list<const char*> columns) {
    for (const char* c : columns)
        set(QString::fromUtf8(c), Kind::Money);
}

void ColumnKinds::setRate(std::initializer_list<const char*> columns) {
    for (const char* c : columns)
        set(QString::fromUtf8(c), Kind::Rate);
}

void ColumnKinds::set(const QString& table, const QString& column, Kind kind) {
    set(table + QLatin1Char('.') + column, kind);
}

std::optional<Kind> ColumnKinds::find(const QString& column, const QString& table) const {
    if (!table.isEmpty()) {
        // For example, find("HL", "Account") tries account.hl, then hl, then the resolver.
        const auto qualified = m_kinds.constFind((table + QLatin1Char('.') + column).toLower());
        if (qualified != m_kinds.constEnd())
            return qualified.value();
    }
    const auto bare = m_kinds.constFind(column.toLower());
    if (bare != m_kinds.constEnd())
        return bare.value();
    if (m_resolver)
        return m_resolver(table, column);
    return std::nullopt;
}

ColumnKinds& ColumnKinds::global() {
    static ColumnKinds instance;
    return instance;
}

namespace {

// A stored amount must be a whole number of units of the kind; anything else
// (a fraction, text that is no number) means the column was written by
// something other than this layer, and is refused rather than rounded.
qint64 storedWhole(const QVariant& stored, Kind kind) {
    const QString what = kind == Kind::Money ? QStringLiteral("amount") : QStringLiteral("rate");
    // Unsigned 64-bit is kept out of this direct path because values above the qint64 maximum
    // would wrap.
    if (stored.typeId() != QMetaType::ULongLong && isIntegralType(stored.typeId()))
        return stored.toLongLong();
    switch (stored.typeId()) {
    case QMetaType::ULongLong:
        if (stored.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw Error(QStringLiteral("stored %1 out of range").arg(what));
        return stored.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = stored.toDouble();
        // A double must be finite, have no fraction and stay within 9.0e15: 1250.0 gives 1250,
        // 12.5 throws.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            throw Error(QStringLiteral("stored %1 is not a whole number: %2").arg(what, stored.toString()));
        return qint64(d);
    }
    default: {
        bool ok = false;
        // Any other type, such as text or a server's numeric, is read as trimmed decimal text: "
        // 1250 " gives 1250.
        const QString text = stored.toString().trimmed();
        const qint64 v = text.toLongLong(&ok);
        if (ok)
            return v;
        // A server's exact sum past 64 bits: a figure no amount can show.
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
        // Digit-only text too long for qint64 gets its own message for Money. For Rate, or for
        // text with other characters, the general message is used.
        if (kind == Kind::Money && whole.match(text).hasMatch())
            throw Error(QStringLiteral("合计金额超出可以显示的范围"));
        throw Error(QStringLiteral("stored %1 is not a whole number: %2").arg(what, stored.toString()));
    }
    }
}

} // namespace

QVariant fromStored(const QVariant& stored, Kind kind) {
    // Plain returns the value untouched, even a null.
    if (kind == Kind::Plain)
        return stored;
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    // Values that are already Money or Rate pass through, so converting twice does no harm.
    if (stored.typeId() == qMetaTypeId<Money>() || stored.typeId() == qMetaTypeId<Rate>())
        return stored;
    const qint64 whole = storedWhole(stored, kind);
    // Stored 1250 read as Money gives Money::fromCents(1250); read as Rate it gives
    // Rate::fromMicros(1250).
    if (kind == Kind::Money)
        return QVariant::fromValue(Money::fromCents(whole));
    return QVariant::fromValue(Rate::fromMicros(whole));
}

QVariant toStored(const QVariant& value) {
    // Money of 1250 cents binds as qlonglong 1250.
    if (value.typeId() == qMetaTypeId<Money>())
        return QVariant(qlonglong(value.value<Money>().cents()));
    if (value.typeId() == qMetaTypeId<Rate>())
        return QVariant(qlonglong(value.value<Rate>().micros()));
    return value;
}

QVariant parseAsKind(const QString& text, Kind kind) {
    if (kind == Kind::Money) {
        if (const auto m = Money::parse(text))
            return QVariant::fromValue(*m);
    } else if (kind == Kind::Rate) {
        if (const auto r = Rate::parse(text))
            return QVariant::fromValue(*r);
    }
    // Reached for Plain and for text the kind's parser rejects.
    return QVariant();
}

QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Money:
        return QStringLiteral("money");
    case Kind::Rate:
        return QStringLiteral("rate");
    case Kind::Plain:
        break;
    }
    return QStringLiteral("plain");
}

Kind kindFromName(const QString& name) {
    // An exact, case-sensitive match, so names from kindName() read back to the same kind.
    if (name == QLatin1String("money"))
        return Kind::Money;
    if (name == QLatin1String("rate"))
        return Kind::Rate;
    return Kind::Plain;
}

QString plainText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    // Money and Rate are checked first because their type ids are custom and fall outside the
    // switch's cases.
    if (value.typeId() == qMetaTypeId<Money>())
        return value.value<Money>().toString();
    if (value.typeId() == qMetaTypeId<Rate>())
        return value.value<Rate>().toString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        // Blobs show only their size, for example "(blob 16 bytes)".
        return QStringLiteral("(blob %1 bytes)").arg(value.toByteArray().size());
    default:
        return value.toString();
    }
}

} // namespace db
