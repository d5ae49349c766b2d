#include "platform/db/textpool.h"

#include <QHash>

#include <algorithm>

namespace db {

namespace {
constexpr std::size_t kFirstChunk = 1 << 10;
constexpr std::size_t kLargestChunk = 1 << 20;
constexpr std::size_t kFirstSlots = 64;
constexpr std::size_t kMaxSlots = 1 << 18;
} // namespace

TextPool::TextPool() {
    clear();
}

TextPool::TextPool(TextPool&&) noexcept = default;
TextPool& TextPool::operator=(TextPool&&) noexcept = default;
TextPool::~TextPool() = default;

void TextPool::clear() {
    m_chunks.clear();
    m_chunkSize = 0;
    m_used = 0;
    m_spans.assign(2, Span{}); // 0: the null text, 1: the empty one
    m_slots.assign(kFirstSlots, 0);
    m_filled = 0;
}

QStringView TextPool::view(quint32 id) const {
    if (id < 2 || id >= m_spans.size())
        return QStringView();
    const Span& s = m_spans[id];
    return QStringView(m_chunks[s.chunk].get() + s.start, qsizetype(s.length));
}

QString TextPool::text(quint32 id) const {
    if (id == 0 || id >= m_spans.size())
        return QString();
    if (id == 1)
        return QStringLiteral("");
    return view(id).toString();
}

void TextPool::remember(quint32 id, std::size_t hash) {
    // The table is kept small: once it is full it forgets, and a text seen
    // long ago is kept again (the pool stays right, just a little larger).
    if (2 * (m_filled + 1) > m_slots.size()) {
        if (m_slots.size() < kMaxSlots) {
            std::vector<quint32> old(m_slots.size() * 2, 0);
            old.swap(m_slots);
            m_filled = 0;
            for (quint32 o : old)
                if (o)
                    remember(o, qHash(view(o)));
        } else {
            std::fill(m_slots.begin(), m_slots.end(), 0);
            m_filled = 0;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_slots[at])
        at = (at + 1) & mask;
    m_slots[at] = id;
    ++m_filled;
}

quint32 TextPool::add(QStringView text, bool isNull) {
    if (isNull)
        return 0;
    if (text.isEmpty())
        return 1;
    const std::size_t hash = qHash(text);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask; m_slots[at]; at = (at + 1) & mask)
        if (view(m_slots[at]) == text)
            return m_slots[at];
    const std::size_t length = std::size_t(text.size());
    if (m_chunks.empty() || length > m_chunkSize - m_used) {
        // Each chunk twice the last, up to a largest size; a text longer
        // than that has a chunk of its own.
        const std::size_t next = m_chunks.empty() ? kFirstChunk : std::min(m_chunkSize * 2, kLargestChunk);
        m_chunkSize = std::max(next, length);
        m_chunks.push_back(std::make_unique_for_overwrite<char16_t[]>(m_chunkSize));
        m_used = 0;
    }
    std::copy(text.utf16(), text.utf16() + length, m_chunks.back().get() + m_used);
    const quint32 id = quint32(m_spans.size());
    m_spans.push_back({quint32(m_chunks.size() - 1), quint32(m_used), quint32(length)});
    m_used += length;
    remember(id, hash);
    return id;
}

} // namespace db
