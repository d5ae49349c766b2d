#pragma once
// What an engine's own reader of many rows (Engine::readRows) hands over:
// the columns once, then every cell of every row in column order, each
// typed as the Qt driver would type its value, without a variant of each.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <vector>

namespace db {

// UTF-8 text of an engine made UTF-16 in a buffer kept from one value to
// the next, without a string of its own: the view is good until the next.
class Utf8Text {
public:
    QStringView operator()(const char* text, qsizetype size) {
        if (std::size_t(size) + 1 > m_buffer.size())
            m_buffer.resize(std::size_t(size) + 1);
        bool ascii = true;
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            ascii = ascii && c < 0x80;
            m_buffer[std::size_t(i)] = char16_t(c);
        }
        if (ascii)
            return QStringView(m_buffer.data(), size);
        auto* out = reinterpret_cast<QChar*>(m_buffer.data());
        QStringDecoder utf8(QStringDecoder::Utf8);
        return QStringView(out, utf8.appendToBuffer(out, QByteArrayView(text, size)) - out);
    }

private:
    std::vector<char16_t> m_buffer;
};

class RowSink {
public:
    virtual ~RowSink() = default;
    // Before the first row: the names, and each column's type as the
    // driver's record declares it.
    virtual void columns(const QStringList& names, const QList<QMetaType::Type>& types) = 0;
    // A whole number; `type` is the type of the driver's value (LongLong,
    // Int, Bool).
    virtual void integer(int column, qint64 value, QMetaType::Type type) = 0;
    virtual void real(int column, double value) = 0;
    virtual void text(int column, QStringView value) = 0;
    // A text as the engine keeps it, in UTF-8; by default made UTF-16.
    virtual void textUtf8(int column, const char* value, qsizetype size);
    // A timestamp as the driver's QDateTime would hold it.
    virtual void dateTime(int column, QDate date, QTime time, Qt::TimeSpec zone) = 0;
    // Any other value, as the driver gives it.
    virtual void value(int column, const QVariant& value) = 0;
    // A null; `type` is the type of the driver's null variant.
    virtual void null(int column, QMetaType::Type type) = 0;
    virtual void endRow() = 0;

private:
    Utf8Text m_utf8;
};

inline void RowSink::textUtf8(int column, const char* value, qsizetype size) {
    text(column, m_utf8(value, size));
}

} // namespace db
