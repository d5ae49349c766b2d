#pragma once
// The lines of the voucher on screen as a table for the grid and the
// pickers: one row per line of the voucher, the columns by field name
// (headerData Qt::UserRole), amounts as Money in the edit role, and the
// account, department and project names looked up from the form's lists.
// Whether the lines were changed is the voucher's to say.

#include "ledger/rules/voucher.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

namespace ledger {

class VoucherLineModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)
public:
    enum Field { Pzzy, Itembm, Kmmc, Jfje, Dfje, Hl, Wbjf, Bmbm, Xmbm, Bmmc, Xmmc, Pzly, FieldCount };

    explicit VoucherLineModel(Voucher& voucher, QObject* parent = nullptr);

    static QString fieldName(Field field);
    static int column(Field field) { return int(field); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // The line under the cursor, nullptr when there is none.
    VoucherLine* current();
    VoucherLine* line(int row);
    // After a change made to a line directly (the pickers, the buttons).
    void lineChanged(int row);
    // After the voucher's lines were replaced (load, new voucher, save).
    void reload();

    // Lookup lists.
    void setAccountNames(QHash<QString, QString> names);
    bool hasAccountName(const QString& code) const { return m_accountNames.contains(code.trimmed()); }
    void setDepartmentNames(QHash<QString, QString> names) { m_departmentNames = std::move(names); }
    void setProjectNames(QHash<QString, QString> names) { m_projectNames = std::move(names); }
    QString accountName(const QString& code) const { return m_accountNames.value(code.trimmed()); }
    QString departmentName(const QString& code) const { return m_departmentNames.value(code); }
    QString projectName(const QString& code) const { return m_projectNames.value(code); }

    int currentRow() const { return m_current; }
public slots:
    void setCurrentRow(int row);
signals:
    void currentRowChanged(int row);

private:
    Voucher& m_voucher;
    QHash<QString, QString> m_accountNames, m_departmentNames, m_projectNames;
    int m_current = -1;
};

} // namespace ledger
