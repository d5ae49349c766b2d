/*
 * Presents a source item model as a flat table whose columns are found by field name rather than
 * by position. When sorted() holds, m_order maps each view row to a source row and m_inverse maps
 * back; the source's insert, remove, reset and change signals are translated through these maps.
 * Numbers are read exactly into 128-bit millionths together with the count of decimals they carry.
 * Cell text and footer sums are formatted from that value, never from floating point.
 * footerChanged is emitted after every change that can alter a footer.
 */
#include "platform/controls/gridmodel.h"

#include "platform/controls/editors.h"
#include "platform/controls/modelfields.h"
#include "platform/money/displayformat.h"

#include <QDate>
#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <numeric>

namespace controls {

namespace {

// Every exact value is held in millionths. Money's cents are multiplied by 10000 to reach this
// scale, so 12.34 (1234 cents) becomes 12340000.
constexpr int kScalePlaces = 6;

// A loop rather than std::pow keeps the result exact in 128 bits; n of 0 or less gives 1.
__int128 pow10(int n) {
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// For example, 2 gives "#,##0.00" and 0 gives "#,##0".
QString defaultPattern(int decimals) {
    return decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, u'0') : QStringLiteral("#,##0");
}

// A footer format without '0' or '#' has nothing to put a number into.
bool hasDigitPlaceholder(const QString& format) {
    return format.contains(u'0') || format.contains(u'#');
}

// Formats a value held in millionths that carries `places` decimals; brought
// down to those places first, so that any amount that fits in cents shows.
QString formatExact(const QString& pattern, __int128 scaled, int places) {
    // Division by a power of ten drops the unused millionths, truncating toward zero. 12340000
    // with 2 places is divided by 10^4 and gives 1234, which is then formatted as 2 decimals.
    const __int128 reduced = scaled / pow10(kScalePlaces - places);
    // A value beyond 64 bits cannot be shown exactly.
    if (reduced > std::numeric_limits<qint64>::max() || reduced < std::numeric_limits<qint64>::min())
        return QStringLiteral("#####");
    return formatDecimal(pattern, qint64(reduced), places);
}

} // namespace

// Returns the value in millionths and the decimals it was written with: Money gives 2, Rate 6 and
// integer types 0. Anything else is read through its text, so "3.5" gives 1 place. Invalid, null
// or unparseable values give nullopt, and callers treat these as blanks.
std::optional<std::pair<__int128, int>> exactDecimal(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.userType() == qMetaTypeId<Money>())
        return std::pair<__int128, int>{__int128(value.value<Money>().cents()) * 10000, 2};
    if (value.userType() == qMetaTypeId<Rate>())
        return std::pair<__int128, int>{__int128(value.value<Rate>().micros()), 6};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return std::pair<__int128, int>{__int128(value.toLongLong()) * 1000000, 0};
    default:
        break;
    }
    // Text (and whatever the model could only give as text) is read as
    // written, never through binary floating point.
    const QString text = value.toString().trimmed();
    const std::optional<qint64> scaled = parseScaledDecimal(text, kScalePlaces, true);
    if (!scaled)
        return std::nullopt;
    const qsizetype point = text.indexOf(u'.');
    // Places are counted from the characters after the point, capped at 6. For "3.5", the size is
    // 3 and the point sits at 1, which leaves 1 place.
    const int places = point < 0 ? 0 : int(std::min<qsizetype>(kScalePlaces, text.size() - point - 1));
    return std::pair<__int128, int>{__int128(*scaled), places};
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// A new source makes any sort meaningless, so both the sort list and each column's sort mark are
// cleared. Fields are mapped again against the new source, inside one model reset.
void GridModel::setSource(QAbstractItemModel* source) {
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_sortColumns.clear();
    for (Column& c : m_columns)
        c.sort = SortState::None;
    m_order.clear();
    m_inverse.clear();
    mapFields();
    connectSource();
    endResetModel();
    emit footerChanged();
}

void GridModel::connectSource() {
    if (!m_source)
        return;
    QAbstractItemModel* s = m_source;
    // A model that goes away first leaves an empty grid, not dangling rows.
    connect(s, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_order.clear();
        m_inverse.clear();
        endResetModel();
        emit footerChanged();
    });
    connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex& p, int first, int last) {
                if (p.isValid())
                    return;
                // A sorted grid puts inserted rows at its end rather than in order. With 5 rows
                // shown, a two-row insert appears as view rows 5 and 6.
                const int at = sorted() ? int(m_order.size()) : first;
                beginInsertRows({}, at, at + last - first);
            });
    connect(s, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& p, int first, int last) {
        if (p.isValid())
            return;
        if (sorted()) {
            const int count = last - first + 1;
            // Source indices at or past the insertion point move up by the count. With order
            // [3,0,2,1,4] and 2 rows inserted at 1, this gives [5,0,4,3,6], and then 1 and 2 are
            // appended.
            for (int& r : m_order)
                if (r >= first)
                    r += count;
            for (int r = first; r <= last; ++r)
                m_order.push_back(r);
            rebuildInverse();
        }
        endInsertRows();
        emit footerChanged();
    });
    connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& p, int first, int last) {
                if (p.isValid())
                    return;
                // The choice is kept for rowsRemoved, which must end whichever begin was used
                // here. Several rows removed from a sorted grid may lie scattered through the
                // view, so a reset is used for them instead.
                m_removingOne = !sorted() || first == last;
                if (!sorted())
                    beginRemoveRows({}, first, last);
                else if (m_removingOne)
                    beginRemoveRows({}, viewRow(first), viewRow(first));
                else
                    beginResetModel();
            });
    connect(s, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& p, int first, int last) {
        if (p.isValid())
            return;
        if (sorted()) {
            const int count = last - first + 1;
            // The removed source rows leave the order, and the indices above them close the gap.
            std::erase_if(m_order, [&](int r) { return r >= first && r <= last; });
            for (int& r : m_order)
                if (r > last)
                    r -= count;
            rebuildInverse();
        }
        if (m_removingOne)
            endRemoveRows();
        else
            endResetModel();
        emit footerChanged();
    });
    // Resets, layout changes and column changes all share these two handlers. Columns may have
    // moved, so fields are mapped again and the order is rebuilt before the reset ends.
    auto aboutToReset = [this] { beginResetModel(); };
    auto reset = [this] {
        mapFields();
        resort();
        endResetModel();
        emit footerChanged();
        // A sorted grid on a list whose rows are still coming sorts them
        // all once they are in, rather than each batch at its end.
        if (sorted() && canFetchMore({}))
            QTimer::singleShot(0, this, [this] {
                if (sorted() && canFetchMore({}))
                    sortBy(m_sortColumns);
            });
    };
    connect(s, &QAbstractItemModel::modelAboutToBeReset, this, aboutToReset);
    connect(s, &QAbstractItemModel::modelReset, this, reset);
    connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, aboutToReset);
    connect(s, &QAbstractItemModel::layoutChanged, this, reset);
    connect(s, &QAbstractItemModel::columnsAboutToBeInserted, this, aboutToReset);
    connect(s, &QAbstractItemModel::columnsInserted, this, reset);
    connect(s, &QAbstractItemModel::columnsAboutToBeRemoved, this, aboutToReset);
    connect(s, &QAbstractItemModel::columnsRemoved, this, reset);
    connect(s, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
        if (o != Qt::Horizontal)
            return;
        // A changed horizontal header may rename a field, so the columns are mapped again and
        // every cell is refreshed.
        mapFields();
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit footerChanged();
    });
    connect(s, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        if (tl.parent().isValid() || columnCount() == 0 || rowCount() == 0)
            return;
        // A changed value does not reorder a sorted grid, but its rows are scattered through the
        // view, so the whole table is refreshed. Unsorted rows are refreshed across all columns,
        // with the bottom clipped to the last row.
        if (sorted())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        else
            emit dataChanged(index(tl.row(), 0),
                             index(std::min(br.row(), rowCount() - 1), columnCount() - 1));
        emit footerChanged();
    });
}

void GridModel::mapFields() {
    // m_sourceColumns is kept index for index with m_columns; a negative entry means the field has
    // no column in the source.
    m_sourceColumns.clear();
    for (const Column& c : m_columns)
        m_sourceColumns.push_back(fieldColumn(m_source, c.field));
}

void GridModel::watchLookup(const Column& column) {
    QAbstractItemModel* lookup = column.lookupModel;
    if (column.kind != ColumnKind::Lookup || !lookup)
        return;
    // UniqueConnection keeps a lookup model shared by several columns, or set again, from being
    // connected twice.
    connect(lookup, &QAbstractItemModel::dataChanged, this, &GridModel::onLookupChanged,
            Qt::UniqueConnection);
    connect(lookup, &QAbstractItemModel::modelReset, this, &GridModel::onLookupChanged, Qt::UniqueConnection);
    connect(lookup, &QAbstractItemModel::layoutChanged, this, &GridModel::onLookupChanged,
            Qt::UniqueConnection);
    connect(lookup, &QAbstractItemModel::rowsInserted, this, &GridModel::onLookupChanged,
            Qt::UniqueConnection);
    connect(lookup, &QAbstractItemModel::rowsRemoved, this, &GridModel::onLookupChanged,
            Qt::UniqueConnection);
}

void GridModel::onLookupChanged() {
    const int rows = rowCount();
    // Only the Lookup columns using the model that sent the signal are refreshed.
    for (int c = 0; c < int(m_columns.size()) && rows > 0; ++c)
        if (m_columns[c].kind == ColumnKind::Lookup && m_columns[c].lookupModel == sender())
            emit dataChanged(index(0, c), index(rows - 1, c));
}

int GridModel::addColumn(const Column& column) {
    watchLookup(column);
    beginInsertColumns({}, int(m_columns.size()), int(m_columns.size()));
    m_columns.append(column);
    m_sourceColumns.push_back(fieldColumn(m_source, column.field));
    endInsertColumns();
    emit footerChanged();
    return int(m_columns.size()) - 1;
}

void GridModel::setColumn(int c, const Column& column) {
    // c must be a valid column index, because it is not checked before indexing.
    watchLookup(column);
    m_columns[c] = column;
    m_sourceColumns[c] = fieldColumn(m_source, column.field);
    emit headerDataChanged(Qt::Horizontal, c, c);
    if (rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
    emit footerChanged();
}

void GridModel::clearColumns() {
    if (m_columns.isEmpty())
        return;
    beginRemoveColumns({}, 0, int(m_columns.size()) - 1);
    m_columns.clear();
    m_sourceColumns.clear();
    endRemoveColumns();
    // The sort list holds indices of the removed columns, so it is dropped inside a reset of its
    // own.
    if (sorted()) {
        beginResetModel();
        m_sortColumns.clear();
        endResetModel();
    }
    emit footerChanged();
}

int GridModel::sourceColumn(int c) const {
    return c >= 0 && c < int(m_sourceColumns.size()) ? m_sourceColumns[c] : -1;
}

int GridModel::sourceRow(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    // m_order has one entry per view row while sorted; otherwise view and source rows coincide.
    return sorted() ? m_order[row] : row;
}

int GridModel::viewRow(int sourceRow) const {
    if (!sorted())
        return m_source && sourceRow >= 0 && sourceRow < m_source->rowCount() ? sourceRow : -1;
    return sourceRow >= 0 && sourceRow < int(m_inverse.size()) ? m_inverse[sourceRow] : -1;
}

void GridModel::rebuildInverse() {
    // Order [2,0,1] gives inverse [1,2,0]. Entries outside the range are skipped, and a source row
    // not in the order stays -1.
    m_inverse.assign(m_order.size(), -1);
    for (size_t v = 0; v < m_order.size(); ++v)
        if (m_order[v] >= 0 && m_order[v] < int(m_inverse.size()))
            m_inverse[m_order[v]] = int(v);
}

void GridModel::resort() {
    m_order.clear();
    m_inverse.clear();
    if (!sorted() || !m_source)
        return;
    m_order.resize(m_source->rowCount());
    std::iota(m_order.begin(), m_order.end(), 0);
    // The sort columns are compared in list order, and the first one that differs decides. A
    // column without a source field is passed over. stable_sort keeps rows that are equal in every
    // key in source order.
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
        for (int c : m_sortColumns) {
            const int sc = sourceColumn(c);
            if (sc < 0)
                continue;
            const int cmp = compareValues(m_source->data(m_source->index(a, sc), Qt::EditRole),
                                          m_source->data(m_source->index(b, sc), Qt::EditRole));
            if (cmp != 0)
                return m_columns[c].sort == SortState::Descending ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    rebuildInverse();
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_source && m_source->canFetchMore({});
}

void GridModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        m_source->fetchMore({});
}

void GridModel::fetchAll() {
    while (canFetchMore({}))
        fetchMore({});
}

void GridModel::sortBy(const QList<int>& columns) {
    // The rows are sorted all together, never a part of them.
    fetchAll();
    emit layoutAboutToBeChanged();
    // Each persistent index, such as the current cell or a selection, is noted by its source row.
    // After the sort it moves to that row's new view position.
    const QModelIndexList before = persistentIndexList();
    QList<int> sourceRows;
    for (const QModelIndex& i : before)
        sourceRows << sourceRow(i.row());
    m_sortColumns = columns;
    resort();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(viewRow(sourceRows[i]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

bool GridModel::isEditable(int c) const {
    // A cell can be written only when the grid and the column allow it and the field maps to a
    // column of a present source.
    if (m_readOnly || c < 0 || c >= int(m_columns.size()) || m_columns[c].readOnly || sourceColumn(c) < 0 ||
        !m_source)
        return false;
    return true;
}

QVariant GridModel::rawValue(int row, int c) const {
    const int sr = sourceRow(row);
    const int sc = sourceColumn(c);
    if (sr < 0 || sc < 0)
        return {};
    return m_source->data(m_source->index(sr, sc), Qt::EditRole);
}

QString GridModel::displayText(int row, int c) const {
    const int sr = sourceRow(row);
    const int sc = sourceColumn(c);
    if (sr < 0 || sc < 0)
        return {};
    const Column& col = m_columns[c];
    const QVariant raw = m_source->data(m_source->index(sr, sc), Qt::EditRole);
    auto plain = [&] { return m_source->data(m_source->index(sr, sc), Qt::DisplayRole).toString(); };
    switch (col.kind) {
    case ColumnKind::Check:
        return {};
    case ColumnKind::Lookup:
        return col.lookupModel
                   ? LookupEdit::listText(col.lookupModel, col.lookupKeyField, col.lookupListField, raw)
                   : QString();
    case ColumnKind::Date: {
        // Date values show as yyyy-MM-dd; an invalid date shows blank.
        if (raw.typeId() == QMetaType::QDate || raw.typeId() == QMetaType::QDateTime)
            return raw.toDate().isValid() ? raw.toDate().toString(QStringLiteral("yyyy-MM-dd")) : QString();
        // An engine that keeps dates as text gives "yyyy-MM-dd HH:mm:ss": the
        // date alone is shown.
        const QString text = plain();
        // Only the first ten characters are parsed; text that is not a date is shown unchanged.
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : text;
    }
    default:
        break;
    }
    // A column counts as numeric when it is a Currency column or has a display format. A value
    // that cannot be read exactly falls back to the source's own display text, while null shows
    // blank.
    const bool numeric = col.kind == ColumnKind::Currency || !col.displayFormat.isEmpty();
    if (!numeric)
        return plain();
    if (raw.isNull() || !raw.isValid())
        return {};
    const auto exact = exactDecimal(raw);
    if (!exact)
        return plain();
    // The value keeps all its places; the pattern decides how many show.
    const QString pattern = col.displayFormat.isEmpty() ? defaultPattern(col.decimals) : col.displayFormat;
    return formatExact(pattern, exact->first, exact->second);
}

// All source rows are summed, whatever the sort, and the result keeps the most decimals any value
// had. 1.5 (1500000, 1 place) plus 2.25 (2250000, 2 places) gives 3750000 with 2 places, which
// shows as 3.75.
GridModel::Sum GridModel::sumOf(int c) const {
    Sum sum;
    const int sc = sourceColumn(c);
    if (sc < 0 || !m_source)
        return sum;
    for (int r = 0, n = m_source->rowCount(); r < n; ++r) {
        if (const auto v = exactDecimal(m_source->data(m_source->index(r, sc), Qt::EditRole))) {
            sum.scaled += v->first;
            sum.places = std::max(sum.places, v->second);
        }
    }
    return sum;
}

Money GridModel::footerSum(int c) const {
    const Sum sum = sumOf(c);
    // The millionths are brought to cents through roundedQuotient by 10000.
    return Money::fromCents(roundedQuotient(sum.scaled, 10000));
}

QString GridModel::footerText(int c) const {
    if (c < 0 || c >= int(m_columns.size()))
        return {};
    const Column& col = m_columns[c];
    switch (col.footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return col.footerFormat;
    case FooterKind::Count: {
        const int n = m_source ? m_source->rowCount() : 0;
        // Count with no format gives the bare number, and a format with no digit placeholder is
        // shown as written.
        if (col.footerFormat.isEmpty())
            return QString::number(n);
        if (!hasDigitPlaceholder(col.footerFormat))
            return col.footerFormat;
        return formatInteger(col.footerFormat, n);
    }
    case FooterKind::Sum: {
        const Sum sum = sumOf(c);
        // The pattern is chosen in this order: footer format, then display format, then a default
        // with the larger of the sum's places and the column's decimals. With decimals 2 and a sum
        // with 3 places, the default is "#,##0.000".
        const QString pattern = !col.footerFormat.isEmpty() ? col.footerFormat
                                : !col.displayFormat.isEmpty()
                                    ? col.displayFormat
                                    : defaultPattern(std::max(sum.places, col.decimals));
        return formatExact(pattern, sum.scaled, sum.places);
    }
    }
    return {};
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_source)
        return 0;
    return sorted() ? int(m_order.size()) : m_source->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Column& col = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return rawValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col.alignment);
    case Qt::CheckStateRole:
        if (col.kind == ColumnKind::Check)
            return CheckEdit::isOn(rawValue(index.row(), index.column())) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole: {
        if (m_rowColor) {
            // The colour callback receives the source row, so a row's colour follows its record
            // through sorting. An invalid colour falls back to the column's own colour.
            const QColor c = m_rowColor(sourceRow(index.row()));
            if (c.isValid())
                return c;
        }
        return col.color.isValid() ? QVariant(col.color) : QVariant();
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& col = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return col.caption;
    // UserRole gives the field name behind the caption.
    case Qt::UserRole:
        return col.field;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col.captionAlignment);
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !isEditable(index.column()))
        return false;
    const int sr = sourceRow(index.row());
    const int sc = sourceColumn(index.column());
    QVariant stored = value;
    // A check column's state is stored in the source as 1 or 0; any role other than EditRole or
    // CheckStateRole is refused.
    if (role == Qt::CheckStateRole) {
        if (m_columns[index.column()].kind != ColumnKind::Check)
            return false;
        stored = value.toInt() == Qt::Checked ? 1 : 0;
    } else if (role != Qt::EditRole) {
        return false;
    }
    return m_source->setData(m_source->index(sr, sc), stored, Qt::EditRole);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditable(index.column()))
        f |= m_columns[index.column()].kind == ColumnKind::Check ? Qt::ItemIsUserCheckable
                                                                 : Qt::ItemIsEditable;
    return f;
}

} // namespace controls
