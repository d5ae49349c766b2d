/*
 * Exposes the voucher's lines as a flat table whose columns follow the Field enum, each named
 * through kFieldNames. data gives text in the display role, Money or Rate values in the edit role,
 * and looks the name columns up in the hashes set by setAccountNames and the other setters.
 * setData parses amounts and rates, writes the line and announces the whole row changed. The model
 * also keeps a current row, moved by insertRows, removeRows, reload and setCurrentRow and
 * announced by currentRowChanged.
 */
#include "ledger/voucher/voucherlinemodel.h"

#include "platform/money/displayformat.h"

namespace ledger {

namespace {

// Indexed by Field, so the order must stay that of the enum; FieldCount has no entry.
const char* const kFieldNames[] = {"pzzy", "itembm", "kmmc", "jfje", "dfje", "hl",
                                   "wbjf", "bmbm",   "xmbm", "bmmc", "xmmc", "pzly"};

// A typed amount: Money as it is, text read exactly, anything else refused.
std::optional<Money> toMoney(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    // Thousands commas are dropped, so "1,234.50" reaches Money::parse as "1234.50"; empty text is
    // a zero amount, and unparsable text gives nullopt.
    const QString text = value.toString().trimmed().remove(QLatin1Char(','));
    if (text.isEmpty())
        return Money();
    return Money::parse(text);
}

std::optional<Rate> toRate(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<Rate>())
        return value.value<Rate>();
    // Unlike amounts, rates keep any comma, so such text goes to Rate::parse as typed.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return Rate();
    return Rate::parse(text);
}

} // namespace

VoucherLineModel::VoucherLineModel(Voucher& voucher, QObject* parent)
    : QAbstractTableModel(parent), m_voucher(voucher) {}

QString VoucherLineModel::fieldName(Field field) {
    return QString::fromLatin1(kFieldNames[field]);
}

int VoucherLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_voucher.lines.size());
}

int VoucherLineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FieldCount;
}

VoucherLine* VoucherLineModel::line(int row) {
    return row >= 0 && row < rowCount() ? &m_voucher.lines[size_t(row)] : nullptr;
}

VoucherLine* VoucherLineModel::current() {
    return line(m_current);
}

QVariant VoucherLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const VoucherLine& l = m_voucher.lines[size_t(index.row())];
    const bool edit = role == Qt::EditRole;
    switch (Field(index.column())) {
    case Pzzy:
        return l.pzzy;
    case Itembm:
        return l.itembm;
    case Kmmc:
        return accountName(l.itembm);
    case Jfje:
        // The edit role gives the Money itself for editors; the display role gives "#.##" text.
        return edit ? QVariant::fromValue(l.jfje) : QVariant(formatMoney(u"#.##", l.jfje));
    case Dfje:
        return edit ? QVariant::fromValue(l.dfje) : QVariant(formatMoney(u"#.##", l.dfje));
    case Hl:
        return edit ? QVariant::fromValue(l.hl) : QVariant(formatRate(u".######", l.hl));
    case Wbjf:
        return edit ? QVariant::fromValue(l.wbjf) : QVariant(formatMoney(u"#.##", l.wbjf));
    case Bmbm:
        return l.bmbm;
    case Xmbm:
        return l.xmbm;
    case Bmmc:
        return departmentName(l.bmbm);
    case Xmmc:
        return projectName(l.xmbm);
    case Pzly:
        return l.pzly;
    case FieldCount:
        break;
    }
    return {};
}

bool VoucherLineModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::EditRole)
        return false;
    VoucherLine& l = m_voucher.lines[size_t(index.row())];
    // The name columns and FieldCount fall to default and are refused, as is an unparsable amount
    // or rate, leaving the line unchanged.
    switch (Field(index.column())) {
    case Pzzy:
        l.pzzy = value.toString();
        break;
    case Itembm:
        l.itembm = value.toString();
        break;
    case Jfje:
    case Dfje:
    case Wbjf: {
        const std::optional<Money> m = toMoney(value);
        if (!m)
            return false;
        (index.column() == Jfje ? l.jfje : index.column() == Dfje ? l.dfje : l.wbjf) = *m;
        break;
    }
    case Hl: {
        const std::optional<Rate> r = toRate(value);
        if (!r)
            return false;
        l.hl = *r;
        break;
    }
    case Bmbm:
        l.bmbm = value.toString();
        break;
    case Xmbm:
        l.xmbm = value.toString();
        break;
    case Pzly:
        l.pzly = value.toString();
        break;
    default:
        return false;
    }
    // The whole row is announced, since a changed code changes its name column too.
    lineChanged(index.row());
    return true;
}

Qt::ItemFlags VoucherLineModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field field = Field(index.column());
    // Names are looked up, never typed.
    if (field != Kmmc && field != Bmmc && field != Xmmc)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant VoucherLineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Both roles give the field name, by which the grid's columns find their model column.
    if (role == Qt::UserRole || role == Qt::DisplayRole)
        return fieldName(Field(section));
    return {};
}

bool VoucherLineModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || row > rowCount() || count <= 0)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    // A new line starts blank: no codes or texts, every amount and flag 0.
    m_voucher.lines.insert(m_voucher.lines.begin() + row, size_t(count), VoucherLine());
    endInsertRows();
    // The first inserted line becomes current.
    setCurrentRow(row);
    return true;
}

bool VoucherLineModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Removed from the last down, so each index still names the intended line.
    for (int i = row + count - 1; i >= row; --i)
        m_voucher.removeLine(i);
    endRemoveRows();
    const int n = rowCount();
    // Reset so setCurrentRow always announces, even when the index stays the same but now holds
    // another line; removing row 2 of 3 leaves 2 lines and makes row 1 current.
    m_current = -1;
    setCurrentRow(n == 0 ? -1 : std::min(row, n - 1));
    return true;
}

void VoucherLineModel::lineChanged(int row) {
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, FieldCount - 1));
}

void VoucherLineModel::reload() {
    beginResetModel();
    endResetModel();
    // The same forced announcement after a reset, with the first line current or -1 when there are
    // none.
    m_current = -1;
    setCurrentRow(rowCount() > 0 ? 0 : -1);
}

void VoucherLineModel::setAccountNames(QHash<QString, QString> names) {
    m_accountNames = std::move(names);
    // Only the account-name column is repainted; the department and project setters announce
    // nothing.
    if (rowCount() > 0)
        emit dataChanged(index(0, Kmmc), index(rowCount() - 1, Kmmc));
}

void VoucherLineModel::setCurrentRow(int row) {
    // Out of range falls back to the first row, or -1 when there are no lines; 5 with three lines
    // gives 0.
    if (row < -1 || row >= rowCount())
        row = rowCount() > 0 ? 0 : -1;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

} // namespace ledger
