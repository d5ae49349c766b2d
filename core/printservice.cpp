/*
 * Backs the print service's data source and its built-in templates. QueryDataSource forwards each
 * read to the caller's rows when they are set, otherwise to the query, and answers empty values
 * when neither is set. Two static registries map form keys to functions that make either a fixed
 * or a column-driven template. listTemplate builds a plain list layout, and addHeaderLine adds a
 * line under its page header.
 */
#include "core/printservice.h"

#include "platform/db/query.h"

#include <QHash>

QStringList QueryDataSource::fieldNames() const {
    if (m_rows)
        return m_rows->fieldNames();
    return m_query ? m_query->fieldNames() : QStringList();
}

int QueryDataSource::rowCount() const {
    if (m_rows)
        return m_rows->rowCount();
    // A query that is not open counts as having no rows.
    return m_query && m_query->isOpen() ? m_query->recordCount() : 0;
}

QVariant QueryDataSource::value(int row, int field) const {
    if (m_rows)
        return m_rows->value(row, field);
    return m_query ? m_query->valueAt(row, field) : QVariant();
}

int QueryDataSource::currentRow() const {
    if (m_rows)
        return m_rows->currentRow();
    return m_query ? m_query->currentIndex() : -1;
}

// row counts from 0 while setRecNo counts from 1, so row 0 becomes record 1; a row out of range
// leaves the cursor where it is.
void QueryDataSource::restoreCurrentRow(int row) {
    if (m_rows)
        m_rows->restoreCurrentRow(row);
    else if (m_query && row >= 0 && row < m_query->recordCount())
        m_query->setRecNo(row + 1);
}

namespace {
// A function-local static exists before its first use, so registering works from any other static
// initialiser.
QHash<QString, std::function<report::Template()>>& defaults() {
    static QHash<QString, std::function<report::Template()>> d;
    return d;
}
} // namespace

void registerDefaultTemplate(const QString& formKey, std::function<report::Template()> make) {
    // Registering a key again replaces its earlier maker.
    defaults()[formKey] = std::move(make);
}

std::optional<report::Template> defaultTemplate(const QString& formKey) {
    auto it = defaults().constFind(formKey);
    // An empty std::function counts as unregistered.
    if (it == defaults().constEnd() || !*it)
        return std::nullopt;
    // The maker runs at every lookup, so each visit gets a fresh template.
    return (*it)();
}

namespace {
QHash<QString, LaidOutTemplate>& laidOut() {
    static QHash<QString, LaidOutTemplate> d;
    return d;
}
} // namespace

void registerLaidOutTemplate(const QString& formKey, LaidOutTemplate make) {
    laidOut()[formKey] = std::move(make);
}

std::optional<report::Template> laidOutTemplate(const QString& formKey, const QList<ListColumn>& shown) {
    auto it = laidOut().constFind(formKey);
    if (it == laidOut().constEnd() || !*it)
        return std::nullopt;
    return (*it)(shown);
}

QStringList builtInTemplateKeys() {
    // A key found in both registries appears once: the list is sorted and then de-duplicated.
    QStringList keys = defaults().keys() + laidOut().keys();
    keys.sort();
    keys.removeDuplicates();
    return keys;
}

namespace {
report::Band band(report::BandType type, int height, bool stretch = false) {
    report::Band b;
    b.type = type;
    b.height = height;
    b.stretch = stretch;
    return b;
}
} // namespace

report::Template listTemplate(const QString& title, const QList<ListColumn>& columns, bool landscape) {
    using namespace report;
    Template t;
    t.page.landscape = landscape;
    // Taken after the orientation is set, so the title, set name and page line span the chosen
    // page.
    const int width = t.page.contentWidth();

    Band head = band(BandType::PageHeader, 180);
    Item caption;
    caption.rect = QRect(0, 0, width, 90);
    caption.text = title;
    caption.fontSize = 160;
    caption.bold = true;
    caption.halign = HAlign::Center;
    head.items << caption;
    Item setName;
    setName.rect = QRect(0, 100, width / 2, 60);
    setName.text = QStringLiteral("帐套：[帐套名称]");
    head.items << setName;
    Item printed;
    printed.rect = QRect(width / 2, 100, width / 2, 60);
    printed.text = QStringLiteral("打印日期：[DATE]");
    printed.halign = HAlign::Right;
    head.items << printed;
    t.bands << head;

    Band colHead = band(BandType::ColumnHeader, 70);
    Band data = band(BandType::MasterData, 60, true);
    // Columns sit side by side at running offsets: widths 300 and 200 start at 0 and 300. Nothing
    // wraps when the total exceeds the page width.
    int x = 0;
    for (const ListColumn& c : columns) {
        Item h;
        h.rect = QRect(x, 0, c.width, 70);
        h.text = c.caption;
        h.bold = true;
        h.halign = HAlign::Center;
        h.frame = FrameAll;
        h.fill = QColor(235, 240, 248);
        colHead.items << h;
        Item d;
        d.rect = QRect(x, 0, c.width, 60);
        // The data cell holds the field name in brackets, "[field]", to be filled in for each row.
        d.text = QStringLiteral("[%1]").arg(c.field);
        d.format = c.format;
        d.halign = c.align;
        d.frame = FrameAll;
        d.stretch = true;
        d.wordWrap = true;
        data.items << d;
        x += c.width;
    }
    t.bands << colHead << data;

    Band foot = band(BandType::PageFooter, 60);
    Item page;
    page.rect = QRect(0, 0, width, 60);
    page.text = QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页");
    page.halign = HAlign::Center;
    foot.items << page;
    t.bands << foot;
    return t;
}

void addHeaderLine(report::Template& t, const QString& text) {
    using namespace report;
    for (Band& b : t.bands) {
        if (b.type != BandType::PageHeader)
            continue;
        Item line;
        // The line goes at the band's current bottom, and the band grows by 70 (a 60-high line
        // plus a gap): a 180-high header gets its line at y 180 and becomes 250 high; a second
        // call places its line at 250.
        line.rect = QRect(0, b.height, t.page.contentWidth(), 60);
        line.text = text;
        line.halign = HAlign::Center;
        b.items << line;
        b.height += 70;
    }
}
