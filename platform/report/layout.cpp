#include "layout.h"

#include "expression.h"
#include "jpeg.h"
#include "templateformat.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace report {

QFont itemFont(const Item& item) {
    QFont f(item.fontFamily);
    // 1 pt = 254/72 tenths of a mm.
    f.setPixelSize(qMax(1, qRound(item.fontSize * 254.0 / 720.0)));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    f.setUnderline(item.underline);
    return f;
}

int textFlags(const Item& item) {
    int flags = item.halign == HAlign::Left     ? Qt::AlignLeft
                : item.halign == HAlign::Center ? Qt::AlignHCenter
                                                : Qt::AlignRight;
    flags |= item.valign == VAlign::Top      ? Qt::AlignTop
             : item.valign == VAlign::Middle ? Qt::AlignVCenter
                                             : Qt::AlignBottom;
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

int measureTextHeight(const Item& item, const QString& text) {
    const QFontMetricsF fm(itemFont(item));
    const qreal width = qMax(1, item.rect.width() - 2 * kTextPadding);
    const QRectF r =
        fm.boundingRect(QRectF(0, 0, width, 1e7), textFlags(item) & ~Qt::AlignVertical_Mask, text);
    return int(std::ceil(r.height())) + 2 * kTextPadding;
}

QImage decodePicture(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QImage();
    if (jpeg::looksLikeJpeg(bytes))
        return jpeg::decode(bytes).value_or(QImage());
    return QImage::fromData(bytes, "PNG");
}

QStringList PreparedReport::texts(int page) const {
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const PreparedItem& i : pages[page].items)
        if (i.item.type == ItemType::Text)
            out << i.item.text;
    return out;
}

namespace {

struct Accumulator {
    qint64 count = 0;
    __int128 sum = 0;
    int places = 0;
    bool money = false;
    Value min;
    Value max;

    void add(const Value& v, bool countAll) {
        if (v.isNull()) {
            if (countAll)
                ++count;
            return;
        }
        ++count;
        if (v.isNumber()) {
            if (v.places > places) {
                for (int k = places; k < v.places; ++k)
                    sum *= 10;
                places = v.places;
            }
            __int128 x = v.scaled;
            for (int k = v.places; k < places; ++k)
                x *= 10;
            sum += x;
            money = money || v.money;
        }
        if (min.isNull() || compareValues(v, min) < 0)
            min = v;
        if (max.isNull() || compareValues(v, max) > 0)
            max = v;
    }

    Value result(AggregateKind kind) const {
        const auto fits = [](__int128 x) {
            return x <= std::numeric_limits<qint64>::max() && x >= std::numeric_limits<qint64>::min();
        };
        switch (kind) {
        case AggregateKind::Count:
            return Value::number(count, 0);
        case AggregateKind::Min:
            return min;
        case AggregateKind::Max:
            return max;
        case AggregateKind::Sum:
            return fits(sum) ? Value::number(qint64(sum), places, money) : Value();
        case AggregateKind::Avg: {
            if (count == 0)
                return Value();
            const int wanted = money ? 2 : 6;
            __int128 num = sum;
            for (int k = places; k < wanted; ++k)
                num *= 10;
            __int128 den = count;
            for (int k = wanted; k < places; ++k)
                den *= 10;
            return quotientValue(num, den, wanted, money);
        }
        }
        return Value();
    }
};

struct CompiledItem {
    const Item* item = nullptr;
    std::optional<ParsedText> text;
    QImage image;
};

struct CompiledBand {
    const Band* band = nullptr;
    QList<CompiledItem> items;
    int groupLevel = -1;
    std::optional<Expression> group;
};

struct Rendered {
    QList<PreparedItem> items;
    int height = 0;
};

class Layouter : public EvalContext {
public:
    Layouter(const Template& t, const DataSource* source, const Variables& variables, const QDateTime& now)
        : m_template(t), m_source(source), m_now(now) {
        for (const auto& [name, value] : variables)
            m_variables.insert(name, value);
        if (source) {
            const QStringList names = source->fieldNames();
            for (int i = 0; i < names.size(); ++i)
                if (!m_fields.contains(names[i]))
                    m_fields.insert(names[i], i);
        }
    }

    bool compile(QString* error) {
        if (!validateTemplate(m_template, error))
            return false;
        QHash<QByteArray, QImage> pictures;
        m_bands.reserve(m_template.bands.size());
        for (const Band& b : m_template.bands) {
            CompiledBand cb;
            cb.band = &b;
            for (const Item& i : b.items) {
                CompiledItem ci;
                ci.item = &i;
                if (i.type == ItemType::Text) {
                    ci.text = ParsedText::parse(i.text, error);
                    if (!ci.text)
                        return false;
                    for (const auto& segment : ci.text->segments())
                        if (segment.expression)
                            for (Node* n : segment.expression->aggregates())
                                n->slot = int(m_aggregates.size()), m_aggregates << n;
                } else if (i.type == ItemType::Picture && !i.picture.isEmpty()) {
                    if (!pictures.contains(i.picture))
                        pictures.insert(i.picture, decodePicture(i.picture));
                    ci.image = pictures.value(i.picture);
                }
                cb.items << ci;
            }
            if (b.type == BandType::GroupHeader || b.type == BandType::GroupFooter)
                cb.group = Expression::parse(b.group, error);
            m_bands << cb;
        }
        QStringList groupExpressions;
        for (CompiledBand& cb : m_bands) {
            const BandType type = cb.band->type;
            auto first = [&cb](CompiledBand*& slot) {
                if (!slot)
                    slot = &cb;
            };
            switch (type) {
            case BandType::Title:
                first(m_title);
                break;
            case BandType::PageHeader:
                first(m_pageHeader);
                break;
            case BandType::ColumnHeader:
                first(m_columnHeader);
                break;
            case BandType::ColumnFooter:
                first(m_columnFooter);
                break;
            case BandType::PageFooter:
                first(m_pageFooter);
                break;
            case BandType::Summary:
                first(m_summary);
                break;
            case BandType::MasterData:
                m_masters << &cb;
                break;
            case BandType::GroupHeader:
                cb.groupLevel = int(m_groupHeaders.size());
                m_groupHeaders << &cb;
                groupExpressions << cb.band->group;
                break;
            case BandType::GroupFooter:
                break;
            }
        }
        m_groupFooters.fill(nullptr, m_groupHeaders.size());
        for (CompiledBand& cb : m_bands)
            if (cb.band->type == BandType::GroupFooter) {
                cb.groupLevel = int(groupExpressions.indexOf(cb.band->group));
                if (!m_groupFooters[cb.groupLevel])
                    m_groupFooters[cb.groupLevel] = &cb;
            }
        return true;
    }

    PreparedReport run(int totalPages) {
        m_totalPages = totalPages;
        m_out = PreparedReport();
        m_out.pageWidth = m_template.page.pageWidth();
        m_out.pageHeight = m_template.page.pageHeight();
        m_out.landscape = m_template.page.landscape;
        m_pageOpen = false;
        m_line = 0;
        m_row = -1;
        m_lastPrinted = -1;
        m_breakPending = false;
        m_report.assign(m_aggregates.size(), Accumulator());
        m_groups.assign(m_groupHeaders.size(), std::vector<Accumulator>(m_aggregates.size()));

        QList<int> rows;
        if (m_source && !m_masters.isEmpty()) {
            const bool currentOnly = m_masters.first()->band->currentRowOnly;
            if (currentOnly) {
                const int current = m_source->currentRow();
                if (current >= 0 && current < m_source->rowCount())
                    rows << current;
            } else {
                for (int r = 0; r < m_source->rowCount(); ++r)
                    rows << r;
            }
        }
        newPage();
        QList<Value> keys;
        for (int n = 0; n < rows.size(); ++n) {
            m_row = rows[n];
            QList<Value> now;
            for (CompiledBand* g : m_groupHeaders)
                now << g->group->evaluate(*this);
            int changed = n == 0 ? 0 : int(m_groupHeaders.size());
            for (int level = 0; n > 0 && level < now.size(); ++level)
                if (compareValues(now[level], keys[level]) != 0 || now[level].kind != keys[level].kind) {
                    changed = level;
                    break;
                }
            if (n > 0 && changed < now.size()) {
                m_row = rows[n - 1];
                closeGroups(changed);
                m_row = rows[n];
            }
            // A group header keeps with the headers below it and the first data line.
            for (int level = changed; level < now.size(); ++level) {
                int below = 0;
                for (int inner = level + 1; inner < now.size(); ++inner)
                    below += m_groupHeaders[inner]->band->height;
                if (!m_masters.isEmpty())
                    below += m_masters.first()->band->height;
                placeFlowing(*m_groupHeaders[level], false, below);
            }
            keys = now;
            ++m_line;
            for (int k = 0; k < m_masters.size(); ++k)
                placeFlowing(*m_masters[k], k == 0);
        }
        if (!rows.isEmpty())
            closeGroups(0);
        m_row = rows.isEmpty() ? -1 : rows.last();
        if (m_summary)
            placeFlowing(*m_summary);
        finishPage();
        return m_out;
    }

    std::optional<Value> lookup(const QString& name) const override {
        // Built-ins in capitals only, so that a field called "date" stays a field.
        if (name == QLatin1String("PAGE#"))
            return Value::number(m_out.pages.size(), 0);
        if (name == QLatin1String("TOTALPAGES"))
            return Value::number(m_totalPages, 0);
        if (name == QLatin1String("LINE#"))
            return Value::number(m_line, 0);
        if (name == QLatin1String("DATE")) {
            Value v;
            v.kind = Value::Kind::Date;
            v.dateTime = QDateTime(m_now.date(), QTime(0, 0));
            return v;
        }
        if (name == QLatin1String("TIME"))
            return Value::fromText(m_now.time().toString(QStringLiteral("HH:mm:ss")));
        if (auto v = m_variables.constFind(name); v != m_variables.constEnd())
            return Value::fromText(*v);
        if (auto f = m_fields.constFind(name); f != m_fields.constEnd())
            return m_row >= 0 ? Value::fromVariant(m_source->value(m_row, *f)) : Value();
        return std::nullopt;
    }

    Value aggregate(const Node& node) const override {
        if (node.slot < 0 || node.slot >= int(m_report.size()))
            return Value();
        AggregateScope scope = node.scope;
        int level = m_band && m_band->groupLevel >= 0 ? m_band->groupLevel : int(m_groups.size()) - 1;
        if (scope == AggregateScope::Default) {
            switch (m_band ? m_band->band->type : BandType::Summary) {
            case BandType::GroupHeader:
            case BandType::GroupFooter:
                scope = AggregateScope::Group;
                break;
            case BandType::PageHeader:
            case BandType::PageFooter:
            case BandType::ColumnHeader:
            case BandType::ColumnFooter:
                scope = AggregateScope::Page;
                break;
            default:
                scope = AggregateScope::Report;
            }
        }
        const Accumulator* acc = &m_report[node.slot];
        if (scope == AggregateScope::Page)
            acc = &m_page[node.slot];
        else if (scope == AggregateScope::Group && level >= 0)
            acc = &m_groups[level][node.slot];
        return acc->result(node.aggregate);
    }

private:
    const Template& m_template;
    const DataSource* m_source;
    QDateTime m_now;
    QHash<QString, QString> m_variables;
    QHash<QString, int> m_fields;
    QList<CompiledBand> m_bands;
    QList<Node*> m_aggregates;
    CompiledBand* m_title = nullptr;
    CompiledBand* m_pageHeader = nullptr;
    CompiledBand* m_columnHeader = nullptr;
    CompiledBand* m_columnFooter = nullptr;
    CompiledBand* m_pageFooter = nullptr;
    CompiledBand* m_summary = nullptr;
    QList<CompiledBand*> m_masters;
    QList<CompiledBand*> m_groupHeaders;
    QList<CompiledBand*> m_groupFooters;

    PreparedReport m_out;
    int m_totalPages = 0;
    bool m_pageOpen = false;
    int m_y = 0;
    int m_dataStart = 0;
    int m_row = -1;
    int m_lastPrinted = -1;
    bool m_breakPending = false;
    int m_line = 0;
    const CompiledBand* m_band = nullptr;
    std::vector<Accumulator> m_report;
    std::vector<Accumulator> m_page;
    std::vector<std::vector<Accumulator>> m_groups;

    int contentBottom() const { return m_template.page.pageHeight() - m_template.page.marginBottom; }
    int flowLimit() const {
        int limit = contentBottom();
        if (m_pageFooter)
            limit -= m_pageFooter->band->height;
        if (m_columnFooter)
            limit -= m_columnFooter->band->height;
        return limit;
    }

    Rendered render(const CompiledBand& cb) {
        m_band = &cb;
        Rendered r;
        r.height = cb.band->height;
        for (const CompiledItem& ci : cb.items) {
            PreparedItem p;
            p.item = *ci.item;
            p.item.picture.clear(); // the decoded image travels instead
            if (ci.text) {
                if (const Expression* sole = ci.text->soleExpression()) {
                    const Value v = sole->evaluate(*this);
                    p.item.text = v.display(ci.item->format);
                    if (v.isNumber() && !p.item.text.isEmpty()) {
                        p.numeric = true;
                        p.scaled = v.scaled;
                        p.places = v.places;
                    }
                } else {
                    p.item.text = ci.text->evaluate(*this, ci.item->format);
                }
                if (cb.band->stretch && (ci.item->wordWrap || ci.item->stretch)) {
                    const int needed = measureTextHeight(*ci.item, p.item.text);
                    if (ci.item->stretch && needed > p.item.rect.height())
                        p.item.rect.setHeight(needed);
                    r.height = qMax(r.height, ci.item->rect.y() + needed);
                }
            }
            p.image = ci.image;
            r.items << p;
        }
        m_band = nullptr;
        return r;
    }

    void place(const Rendered& r, int y) {
        PreparedPage& page = m_out.pages.last();
        for (PreparedItem p : r.items) {
            p.item.rect.translate(m_template.page.marginLeft, y);
            page.items << p;
        }
    }

    void placeFixed(const CompiledBand& cb) {
        const Rendered r = render(cb);
        place(r, m_y);
        m_y += r.height;
    }

    // A band in the flow of the data: moved to the next page when it does
    // not fit above the footers, unless the page holds nothing else yet.
    void placeFlowing(const CompiledBand& cb, bool countsRow = false, int keepWith = 0) {
        Rendered r = render(cb);
        if ((m_breakPending || m_y + r.height + keepWith > flowLimit()) && m_y > m_dataStart)
            newPage();
        m_breakPending = false;
        if (countsRow)
            accumulate();
        r = render(cb);
        place(r, m_y);
        m_y += r.height;
        if (countsRow)
            m_lastPrinted = m_row;
        m_breakPending = cb.band->newPageAfter;
    }

    void accumulate() {
        for (int s = 0; s < m_aggregates.size(); ++s) {
            const Node* n = m_aggregates[s];
            const Value v = n->args.isEmpty() ? Value::number(1, 0) : evaluate(*n->args[0], *this);
            const bool countAll = n->args.isEmpty();
            m_report[s].add(v, countAll);
            m_page[s].add(v, countAll);
            for (auto& level : m_groups)
                level[s].add(v, countAll);
        }
    }

    void closeGroups(int fromLevel) {
        for (int level = int(m_groupHeaders.size()) - 1; level >= fromLevel; --level) {
            if (m_groupFooters[level])
                placeFlowing(*m_groupFooters[level]);
            m_groups[level].assign(m_aggregates.size(), Accumulator());
        }
    }

    void newPage() {
        if (m_pageOpen)
            finishPage();
        m_out.pages.append(PreparedPage());
        m_pageOpen = true;
        m_page.assign(m_aggregates.size(), Accumulator());
        m_y = m_template.page.marginTop;
        if (m_out.pages.size() == 1 && m_title)
            placeFixed(*m_title);
        if (m_pageHeader)
            placeFixed(*m_pageHeader);
        if (m_columnHeader)
            placeFixed(*m_columnHeader);
        m_dataStart = m_y;
    }

    void finishPage() {
        // The footers of a page speak of its last data line, not of the
        // line that did not fit.
        const int row = m_row;
        if (m_lastPrinted >= 0)
            m_row = m_lastPrinted;
        if (m_columnFooter)
            placeFixed(*m_columnFooter);
        if (m_pageFooter) {
            const Rendered r = render(*m_pageFooter);
            place(r, contentBottom() - m_pageFooter->band->height);
        }
        m_row = row;
        m_pageOpen = false;
    }
};

} // namespace

std::optional<PreparedReport> prepareReport(const Template& t, DataSource* source, const Variables& variables,
                                            QString* error, const QDateTime& now) {
    QString dummy;
    CursorGuard guard(source);
    Layouter layouter(t, source, variables, now);
    if (!layouter.compile(error ? error : &dummy))
        return std::nullopt;
    // The page count is known only once laid out; lay out again with it
    // until it settles (a longer count can stretch a band).
    PreparedReport out = layouter.run(0);
    for (int pass = 0; pass < 3; ++pass) {
        const int pages = int(out.pages.size());
        out = layouter.run(pages);
        if (out.pages.size() == pages)
            break;
    }
    return out;
}

} // namespace report
