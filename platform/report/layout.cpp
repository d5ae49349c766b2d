#include "platform/report/layout.h"

#include "platform/jpeg/jpeg.h"
#include "platform/report/expression.h"
#include "platform/report/templateformat.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>

#include <climits>
#include <cmath>
#include <functional>
#include <map>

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

// Whether a node or any node below it names `name`.
bool names(const Node& node, QLatin1String name) {
    if (node.op == Node::Op::Name && node.name == name)
        return true;
    for (const auto& arg : node.args)
        if (arg && names(*arg, name))
            return true;
    return false;
}

// Lays a template out over the rows one row at a time. A finished page goes
// to the page list it is given; the state at the start of every row step
// can be kept and restored, so any page can be laid out again from the step
// during which it was begun.
class Layouter : public EvalContext {
public:
    // Everything the layout of the rest depends on, at the start of a step.
    struct State {
        int next = 0; // the row step to come; == rowCount(): the end step
        bool finished = false;
        int row = -1;
        int lastPrinted = -1;
        bool breakPending = false;
        int line = 0;
        int y = 0;
        int dataStart = 0;
        bool pageOpen = false;
        int pagesBegun = 0; // PAGE# of the page being filled
        QList<Value> keys;
        QList<int> groupRows; // by level: the row its open group began with, -1 while none is open
        std::vector<Accumulator> report;
        std::vector<Accumulator> page;
        std::vector<std::vector<Accumulator>> groups;
    };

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
                        if (segment.expression) {
                            for (Node* n : segment.expression->aggregates()) {
                                n->slot = int(m_aggregates.size());
                                m_aggregates << n;
                            }
                            m_usesTotalPages = m_usesTotalPages ||
                                               names(segment.expression->root(), QLatin1String("TOTALPAGES"));
                        }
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
        // The rows: every row of the source, or only its current one.
        if (m_source && !m_masters.isEmpty()) {
            if (m_masters.first()->band->currentRowOnly) {
                const int current = m_source->currentRow();
                if (current >= 0 && current < m_source->rowCount())
                    m_onlyRow = current;
                m_rowCount = m_onlyRow >= 0 ? 1 : 0;
            } else {
                m_rowCount = m_source->rowCount();
            }
        }
        return true;
    }

    bool usesTotalPages() const { return m_usesTotalPages; }
    int pageWidth() const { return m_template.page.pageWidth(); }
    int pageHeight() const { return m_template.page.pageHeight(); }
    bool landscape() const { return m_template.page.landscape; }

    // Where finished pages go, each with its number from 0; and where the
    // state at the start of the step that begins a page is kept, by page.
    using PageOut = std::function<void(int number, PreparedPage&& page)>;
    void setOutput(PageOut out) { m_pageOut = std::move(out); }
    void setCheckpoints(std::vector<State>* checkpoints) { m_checkpoints = checkpoints; }

    // The layout from the start, the first page begun.
    void begin(int totalPages) {
        m_totalPages = totalPages;
        m_s = State();
        m_s.report.assign(m_aggregates.size(), Accumulator());
        m_s.groups.assign(m_groupHeaders.size(), std::vector<Accumulator>(m_aggregates.size()));
        m_s.groupRows.fill(-1, m_groupHeaders.size());
        m_stepStart = m_s;
        newPage();
    }
    // Goes on from a kept state: the page being filled at that point is
    // given out incomplete, and the pages after it as they are.
    void restore(const State& state) {
        m_s = state;
        m_current = PreparedPage();
    }
    const State& state() const { return m_s; }

    // Lays out the next row, or at the end the groups' footers, the summary
    // and the last page. False once the layout is finished.
    bool step() {
        if (m_s.finished)
            return false;
        if (m_checkpoints)
            m_stepStart = m_s;
        const int n = m_s.next;
        if (n < m_rowCount) {
            m_s.row = rowAt(n);
            QList<Value> now;
            for (CompiledBand* g : m_groupHeaders)
                now << g->group->evaluate(*this);
            int changed = n == 0 ? 0 : int(m_groupHeaders.size());
            for (int level = 0; n > 0 && level < now.size(); ++level)
                if (compareValues(now[level], m_s.keys[level]) != 0 ||
                    now[level].kind != m_s.keys[level].kind) {
                    changed = level;
                    break;
                }
            if (n > 0 && changed < now.size()) {
                m_s.row = rowAt(n - 1);
                closeGroups(changed);
                m_s.row = rowAt(n);
            }
            // A group header keeps with the headers below it and the first data line.
            for (int level = changed; level < now.size(); ++level) {
                int below = 0;
                for (int inner = level + 1; inner < now.size(); ++inner)
                    below += m_groupHeaders[inner]->band->height;
                if (!m_masters.isEmpty())
                    below += m_masters.first()->band->height;
                placeFlowing(*m_groupHeaders[level], false, below);
                m_s.groupRows[level] = m_s.row;
            }
            m_s.keys = now;
            ++m_s.line;
            for (int k = 0; k < m_masters.size(); ++k)
                placeFlowing(*m_masters[k], k == 0);
            ++m_s.next;
            return true;
        }
        if (m_rowCount > 0)
            closeGroups(0);
        m_s.row = m_rowCount > 0 ? rowAt(m_rowCount - 1) : -1;
        if (m_summary)
            placeFlowing(*m_summary);
        finishPage();
        m_s.finished = true;
        return false;
    }

    std::optional<Value> lookup(const QString& name) const override {
        // Built-ins in capitals only, so that a field called "date" stays a field.
        if (name == QLatin1String("PAGE#"))
            return Value::number(m_s.pagesBegun, 0);
        if (name == QLatin1String("TOTALPAGES"))
            return Value::number(m_totalPages, 0);
        if (name == QLatin1String("LINE#"))
            return Value::number(m_s.line, 0);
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
            return m_s.row >= 0 ? Value::fromVariant(m_source->value(m_s.row, *f)) : Value();
        return std::nullopt;
    }

    Value aggregate(const Node& node) const override {
        if (node.slot < 0 || node.slot >= int(m_s.report.size()))
            return Value();
        AggregateScope scope = node.scope;
        int level = m_band && m_band->groupLevel >= 0 ? m_band->groupLevel : int(m_s.groups.size()) - 1;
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
        const Accumulator* acc = &m_s.report[node.slot];
        if (scope == AggregateScope::Page)
            acc = &m_s.page[node.slot];
        else if (scope == AggregateScope::Group && level >= 0)
            acc = &m_s.groups[level][node.slot];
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
    bool m_usesTotalPages = false;
    CompiledBand* m_title = nullptr;
    CompiledBand* m_pageHeader = nullptr;
    CompiledBand* m_columnHeader = nullptr;
    CompiledBand* m_columnFooter = nullptr;
    CompiledBand* m_pageFooter = nullptr;
    CompiledBand* m_summary = nullptr;
    QList<CompiledBand*> m_masters;
    QList<CompiledBand*> m_groupHeaders;
    QList<CompiledBand*> m_groupFooters;
    int m_rowCount = 0;
    int m_onlyRow = -1; // the current row, when only it is printed

    int m_totalPages = 0;
    State m_s;
    State m_stepStart;
    std::vector<State>* m_checkpoints = nullptr;
    PreparedPage m_current;
    PageOut m_pageOut;
    const CompiledBand* m_band = nullptr;

    int rowAt(int n) const { return m_onlyRow >= 0 ? m_onlyRow : n; }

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
        // The cells of a stretched row reach its bottom, so no cell stops short
        // of the one whose text wrapped.
        if (r.height > cb.band->height)
            for (int k = 0; k < r.items.size(); ++k) {
                const Item& designed = *cb.items[k].item;
                if (designed.stretch && designed.rect.y() + designed.rect.height() >= cb.band->height)
                    r.items[k].item.rect.setHeight(
                        qMax(r.items[k].item.rect.height(), r.height - designed.rect.y()));
            }
        m_band = nullptr;
        return r;
    }

    void place(const Rendered& r, int y) {
        for (PreparedItem p : r.items) {
            p.item.rect.translate(m_template.page.marginLeft, y);
            m_current.items << p;
        }
    }

    void placeFixed(const CompiledBand& cb) {
        const Rendered r = render(cb);
        place(r, m_s.y);
        m_s.y += r.height;
    }

    // A band in the flow of the data: moved to the next page when it does
    // not fit above the footers, unless the page holds nothing else yet.
    void placeFlowing(const CompiledBand& cb, bool countsRow = false, int keepWith = 0) {
        Rendered r = render(cb);
        bool again = false;
        if ((m_s.breakPending || m_s.y + r.height + keepWith > flowLimit()) && m_s.y > m_s.dataStart) {
            newPage();
            again = true; // the page number has changed
        }
        m_s.breakPending = false;
        if (countsRow) {
            accumulate();
            again = again || !m_aggregates.isEmpty();
        }
        if (again)
            r = render(cb);
        place(r, m_s.y);
        m_s.y += r.height;
        if (countsRow)
            m_s.lastPrinted = m_s.row;
        m_s.breakPending = cb.band->newPageAfter;
    }

    void accumulate() {
        for (int s = 0; s < m_aggregates.size(); ++s) {
            const Node* n = m_aggregates[s];
            const Value v = n->args.isEmpty() ? Value::number(1, 0) : evaluate(*n->args[0], *this);
            const bool countAll = n->args.isEmpty();
            m_s.report[s].add(v, countAll);
            m_s.page[s].add(v, countAll);
            for (auto& level : m_s.groups)
                level[s].add(v, countAll);
        }
    }

    void closeGroups(int fromLevel) {
        for (int level = int(m_groupHeaders.size()) - 1; level >= fromLevel; --level) {
            if (m_groupFooters[level])
                placeFlowing(*m_groupFooters[level]);
            m_s.groups[level].assign(m_aggregates.size(), Accumulator());
            m_s.groupRows[level] = -1;
        }
    }

    void newPage() {
        if (m_s.pageOpen)
            finishPage();
        // The page about to begin is laid out again from the start of this step.
        if (m_checkpoints && int(m_checkpoints->size()) == m_s.pagesBegun)
            m_checkpoints->push_back(m_s.pagesBegun == 0 ? State() : m_stepStart);
        ++m_s.pagesBegun;
        m_current = PreparedPage();
        m_s.pageOpen = true;
        m_s.page.assign(m_aggregates.size(), Accumulator());
        m_s.y = m_template.page.marginTop;
        // The bands above the data speak of the page's first row; the first
        // page is begun before any row is reached, so its first row is the
        // report's (a voucher's date and number in its title).
        const int row = m_s.row;
        if (m_s.row < 0 && m_rowCount > 0)
            m_s.row = rowAt(0);
        if (m_s.pagesBegun == 1 && m_title)
            placeFixed(*m_title);
        if (m_pageHeader)
            placeFixed(*m_pageHeader);
        if (m_columnHeader)
            placeFixed(*m_columnHeader);
        // The headers of the groups this page continues, as their groups began.
        for (int level = 0; level < m_s.groupRows.size(); ++level)
            if (m_s.groupRows[level] >= 0 && m_groupHeaders[level]->band->reprintOnNewPage) {
                m_s.row = m_s.groupRows[level];
                placeFixed(*m_groupHeaders[level]);
            }
        m_s.row = row;
        m_s.dataStart = m_s.y;
    }

    void finishPage() {
        // The footers of a page speak of its last data line, not of the
        // line that did not fit.
        const int row = m_s.row;
        if (m_s.lastPrinted >= 0)
            m_s.row = m_s.lastPrinted;
        if (m_columnFooter)
            placeFixed(*m_columnFooter);
        if (m_pageFooter) {
            const Rendered r = render(*m_pageFooter);
            place(r, contentBottom() - m_pageFooter->band->height);
        }
        m_s.row = row;
        m_s.pageOpen = false;
        if (m_pageOut)
            m_pageOut(m_s.pagesBegun - 1, std::move(m_current));
        m_current = PreparedPage();
    }
};

} // namespace

// --- a report laid out as its pages are asked for ----------------------------

struct PagedReport::Impl {
    // The pages of a report laid out before, all held.
    std::optional<PreparedReport> held;

    // Or the layout itself, over the caller's source.
    Template templ;
    std::unique_ptr<CursorGuard> guard;
    std::unique_ptr<Layouter> layouter;
    std::vector<Layouter::State> checkpoints; // by page: the state to lay it out again from
    int totalPages = 0;
    int known = 0;         // pages begun at the furthest the layout has been
    bool complete = false; // the layout has been to its end: `known` is the page count
    int nextOut = 0;       // the page the layouter gives out next
    int wanted = -1;       // the page asked for; it and the one after it are kept
    int partial = -1;      // the page being filled lacks its start (laid out from a later page's state)
    std::map<int, PreparedPage> cache;

    void given(int number, PreparedPage&& page) {
        nextOut = number + 1;
        if (number == partial) {
            partial = -1;
            return;
        }
        if (number < wanted || number > wanted + 1)
            return;
        cache[number] = std::move(page);
        while (cache.size() > 8) {
            const bool dropFirst =
                std::abs(cache.begin()->first - wanted) >= std::abs(cache.rbegin()->first - wanted);
            cache.erase(dropFirst ? cache.begin() : std::prev(cache.end()));
        }
    }

    // A fresh layout from the first page: what was learnt is forgotten.
    void start() {
        checkpoints.clear();
        cache.clear();
        complete = false;
        rewind(0);
        known = 1;
    }

    // The layouter set back to the step in which page `n` was begun.
    void rewind(int n) {
        if (n == 0) {
            layouter->begin(totalPages);
            nextOut = 0;
            partial = -1;
        } else {
            layouter->restore(checkpoints[std::size_t(n)]);
            nextOut = n - 1;
            partial = n - 1;
        }
    }

    // Steps until page `n` has been given out or the layout is finished.
    void stepTo(int n) {
        while (nextOut <= n && layouter->step())
            ;
        note();
    }

    void note() {
        const Layouter::State& s = layouter->state();
        known = std::max(known, s.pagesBegun);
        if (s.finished) {
            complete = true;
            known = s.pagesBegun;
        }
    }
};

PagedReport::PagedReport(PreparedReport prepared) : d(std::make_unique<Impl>()) {
    d->known = int(prepared.pages.size());
    d->held = std::move(prepared);
    d->complete = true;
}

PagedReport::PagedReport() : d(std::make_unique<Impl>()) {}
PagedReport::~PagedReport() = default;

std::unique_ptr<PagedReport> PagedReport::create(const Template& t, DataSource* source,
                                                 const Variables& variables, QString* error,
                                                 const QDateTime& now) {
    std::unique_ptr<PagedReport> r(new PagedReport());
    Impl& d = *r->d;
    d.templ = t;
    d.guard = std::make_unique<CursorGuard>(source);
    d.layouter = std::make_unique<Layouter>(d.templ, source, variables, now);
    QString dummy;
    if (!d.layouter->compile(error ? error : &dummy))
        return nullptr;
    d.layouter->setCheckpoints(&d.checkpoints);
    d.layouter->setOutput([&d](int number, PreparedPage&& page) { d.given(number, std::move(page)); });
    if (d.layouter->usesTotalPages()) {
        // The page count is known only once laid out; lay out again with it
        // until it settles (a longer count can stretch a band).
        auto count = [&d](int total) {
            d.totalPages = total;
            d.start();
            d.wanted = -10;
            d.stepTo(INT_MAX);
            return d.known;
        };
        int pages = count(0);
        for (int pass = 0; pass < 3; ++pass) {
            const int again = count(pages);
            if (again == pages)
                break;
            pages = again;
        }
        if (d.totalPages != pages)
            count(pages);
    } else {
        d.start();
    }
    return r;
}

int PagedReport::pageWidth() const {
    return d->held ? d->held->pageWidth : d->layouter->pageWidth();
}

int PagedReport::pageHeight() const {
    return d->held ? d->held->pageHeight : d->layouter->pageHeight();
}

bool PagedReport::landscape() const {
    return d->held ? d->held->landscape : d->layouter->landscape();
}

bool PagedReport::isComplete() const {
    return d->complete;
}

int PagedReport::pagesKnown() const {
    return d->known;
}

const PreparedPage* PagedReport::page(int n) {
    if (n < 0)
        return nullptr;
    if (d->held)
        return n < d->held->pages.size() ? &d->held->pages[n] : nullptr;
    if (d->complete && n >= d->known)
        return nullptr;
    d->wanted = n;
    if (const auto it = d->cache.find(n); it != d->cache.end())
        return &it->second;
    // Back (or ahead) to the step in which the page was begun, unless the
    // layout is about to give it out anyway.
    const int begun = int(d->checkpoints.size());
    if (n < begun) {
        if (n < d->nextOut || n > d->nextOut + 1 || n == d->partial)
            d->rewind(n);
    } else if (begun - 1 > d->nextOut + 1) {
        d->rewind(begun - 1);
    }
    d->stepTo(n);
    const auto it = d->cache.find(n);
    return it == d->cache.end() ? nullptr : &it->second;
}

int PagedReport::pageCount() {
    while (layOutFor(1000))
        ;
    return d->known;
}

bool PagedReport::layOutFor(int ms) {
    if (d->complete)
        return false;
    QElapsedTimer timer;
    timer.start();
    // On from the furthest page begun so far.
    const int from = int(d->checkpoints.size()) - 1;
    if (d->nextOut != from)
        d->rewind(from);
    d->wanted = -10;
    while (!d->layouter->state().finished && timer.elapsed() < ms)
        d->layouter->step();
    d->note();
    return !d->complete;
}

PreparedReport PagedReport::all() {
    if (d->held)
        return *d->held;
    PreparedReport out;
    out.pageWidth = pageWidth();
    out.pageHeight = pageHeight();
    out.landscape = landscape();
    forEachPage([&out](int, const PreparedPage& page) {
        out.pages << page;
        return true;
    });
    return out;
}

bool PagedReport::forEachPage(const std::function<bool(int, const PreparedPage&)>& visit) {
    for (int n = 0;; ++n) {
        const PreparedPage* p = page(n);
        if (!p)
            return true;
        if (!visit(n, *p))
            return false;
    }
}

std::optional<PreparedReport> prepareReport(const Template& t, DataSource* source, const Variables& variables,
                                            QString* error, const QDateTime& now) {
    auto paged = PagedReport::create(t, source, variables, error, now);
    if (!paged)
        return std::nullopt;
    return paged->all();
}

} // namespace report
