#pragma once
// Texts kept once each: a text that comes again soon (the summary of every
// line of a voucher, the code of an account on each of its lines) gets the id
// it got before. A pool grows in chunks from a small first one, so a set of a
// few rows costs a few kilobytes and one of a million rows no more than its
// distinct texts. Ids stay valid until clear().

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace db {

class TextPool {
public:
    TextPool();
    TextPool(TextPool&&) noexcept;
    TextPool& operator=(TextPool&&) noexcept;
    ~TextPool();

    // 0 for a null text, 1 for the empty one.
    quint32 add(QStringView text, bool isNull = false);
    quint32 add(const QString& text) { return add(QStringView(text), text.isNull()); }
    QString text(quint32 id) const;
    QStringView view(quint32 id) const;
    void clear();

private:
    struct Span {
        quint32 chunk = 0;
        quint32 start = 0;
        quint32 length = 0;
    };
    void remember(quint32 id, std::size_t hash);

    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    std::size_t m_chunkSize = 0;  // of the last chunk
    std::size_t m_used = 0;       // characters used in the last chunk
    std::vector<Span> m_spans;    // by id
    std::vector<quint32> m_slots; // ids by hash, 0 empty
    std::size_t m_filled = 0;
};

} // namespace db
