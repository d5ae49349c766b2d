#pragma once
// The data set: a statement, its parameters, and – once open – a cached copy
// of the result rows with a cursor over them. Windows read values by column
// name, move the cursor, edit the current row and, by lock kind, write each
// posted row at once (Optimistic) or keep every change pending until
// applyUpdates() writes them all in one transaction (BatchOptimistic).
//
// Opened on a statement that returns no rows, a BatchOptimistic query is an
// in-memory row set with the table's columns: it takes appended rows, can be
// filtered, sorted and printed, and a window that never calls applyUpdates()
// never writes it.

#include "connection.h"
#include "kinds.h"

#include "money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {

enum class LockType { ReadOnly, Optimistic, BatchOptimistic };
enum class RowState { Unchanged, New, Changed, Deleted };
// Browse: no edit under way; Edit: the current row is being changed;
// Insert: the current row was appended/inserted and is not posted yet.
enum class EditState { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches when the field starts with it
};

// A place in the data set that stays valid while the row exists, also after
// filtering and sorting. Default-constructed: no place.
struct Bookmark {
    qint64 id = -1;
    bool isValid() const { return id >= 0; }
    bool operator==(const Bookmark&) const = default;
};

struct FieldInfo {
    QString name;
    QMetaType::Type type = QMetaType::QString; // as the engine declared it
    Kind kind = Kind::Plain;
    bool calculated = false; // calculated or lookup field, never written
    bool inBaseTable = false;
};

class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Connection* connection = nullptr, QObject* parent = nullptr);
    ~Query() override;

    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }

    // --- statement -------------------------------------------------------
    // Changing the statement closes the set (pending changes are dropped).
    // A new statement (setSql) starts without parameter values, so a value
    // meant for one statement never reaches the next user of a shared query;
    // editing lines (addSql, setSqlLine) keeps them. Like a window's field
    // definitions, declared kinds, lookup and calculated fields, filter and
    // sort stay with the query.
    void setSql(const QString& text);
    QString sql() const;
    void addSql(const QString& line);
    void setSqlLine(int index, const QString& line); // 0-based; appends empty lines up to it

    void setLockType(LockType lock);
    LockType lockType() const { return m_lock; }
    // A BatchOptimistic row set kept in memory only, whose statement lends it
    // its columns: open() asks the engine for none of the table's keys and
    // defaults (on a server, a catalog read that a fresh connection pays
    // dearly for), appended rows start empty, and applyUpdates() refuses.
    void setMemoryOnly(bool on) { m_memoryOnly = on; }

    // Kind of a result column of this statement ("sum(jfje) as je" -> Money).
    // Declared kinds win over the connection's.
    void setFieldKind(const QString& column, Kind kind);

    // --- parameters (":name" in the text; always bound, never spliced) ---
    QStringList paramNames() const;
    void setParam(const QString& name, const QVariant& value);
    void setParam(int position, const QVariant& value); // 0-based, in order of first appearance
    QVariant param(const QString& name) const;
    void clearParams();

    // --- running ---------------------------------------------------------
    void open();  // runs the statement and caches the rows; throws db::Error
    int exec();   // runs a statement without result; returns rows affected
    void close(); // drops rows and pending changes
    bool isOpen() const { return m_open; }

    // --- navigation over the visible rows (filtered, sorted, no deleted) --
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_view.empty(); }
    int recordCount() const { return int(m_view.size()); }
    int recNo() const { return m_cursor + 1; } // 1-based; 0 when empty
    void setRecNo(int recNo);
    void moveBy(int distance);
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& mark);      // throws db::Error when the row is gone
    int currentIndex() const { return m_cursor; } // 0-based visible row, -1 when empty

    // Attached models pause while controls are disabled (nested counts) and
    // reset once when they are enabled again.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // --- fields ----------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const FieldInfo& field(int index) const { return m_fields.at(index); }
    QString fieldName(int index) const { return m_fields.at(index).name; }
    int fieldIndex(const QString& name) const; // case-insensitive, -1 when absent
    QStringList fieldNames() const;

    // Value of the current row (null QVariant when empty); throws db::Error
    // for an unknown field name.
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    QString asString(const QString& name) const;
    int asInt(const QString& name) const;
    qint64 asInt64(const QString& name) const;
    Money asMoney(const QString& name) const; // null -> 0.00
    Rate asRate(const QString& name) const;   // null -> 0
    QDate asDate(const QString& name) const;
    QDateTime asDateTime(const QString& name) const;
    QByteArray asBytes(const QString& name) const;
    bool isNull(const QString& name) const;
    // Value of any visible row (0-based) without moving the cursor.
    QVariant valueAt(int row, int fieldIndex) const;
    RowState rowStateAt(int row) const;

    // --- editing ---------------------------------------------------------
    EditState state() const { return m_state; }
    void edit(); // also implicit on the first setValue()
    void setValue(const QString& name, const QVariant& value);
    void setValue(int index, const QVariant& value);
    void append(); // new row at the end, current, in Insert state
    void insert(); // new row before the current one
    // Ends Edit/Insert; Optimistic writes at once. Moving the cursor posts
    // too, except that a new row in which no value was set is dropped.
    void post();
    void cancel();       // drops the edit under way
    void deleteRecord(); // Optimistic deletes at once; Batch keeps it pending
    // Batch mode: writes every pending row in one transaction (inside the
    // connection's own transaction when one is running) with statements
    // prepared once. On failure nothing is written, every change stays
    // pending and db::Error is thrown.
    void applyUpdates();
    void cancelUpdates();    // drops every pending change
    bool isModified() const; // any row pending (or an edit under way)
    int pendingCount() const;
    RowState rowState() const; // of the current row
    // Writes go to the one table of a plain "select ... from t"; a key the
    // engine assigns to an inserted row is in the row once it is written.

    // --- locate, filter, sort -------------------------------------------
    // `fields` separated by ';' (or one name); values one per field. Moves
    // the cursor when found, leaves it where it was when not.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {});
    // Filter text: comparisons "field op literal" (= <> != < > <= >=) joined
    // by "and"; literals are numbers or 'text' ('' for a quote), read in the
    // field's kind. Evaluated over the cached rows, never sent to the engine.
    // Throws db::Error for bad text.
    void setFilter(const QString& text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    // "field [asc|desc], ..." over the cached rows; empty for the read order.
    void setSort(const QString& text);
    QString sort() const { return m_sortText; }

    // --- lookup and calculated fields (defined before open) --------------
    // `name` takes `resultField` of the row in `source` whose `sourceKey`
    // equals this row's `keyField` (null when none, or when `source` is
    // closed or gone).
    void addLookupField(const QString& name, const QString& keyField, const Query* source,
                        const QString& sourceKey, const QString& resultField, Kind kind = Kind::Plain);
    // `name` is computed per row; the function reads the row through the
    // query (value(), asMoney() ... see the row being computed).
    void addCalculatedField(const QString& name, std::function<QVariant(const Query&)> compute,
                            Kind kind = Kind::Plain);

    // --- events ----------------------------------------------------------
    std::function<void(Query&)> afterOpen;
    std::function<void(Query&)> afterInsert; // after append()/insert() made the new row current

    // --- files -----------------------------------------------------------
    // The whole set (columns with kinds, every row with its state and the
    // original values of changed and deleted rows) as XML; throws on I/O.
    void saveToXml(const QString& path) const;
    // Replaces this set by the one in the file; open afterwards. Pending rows
    // stay pending (and can be applied when a connection is set and the file
    // names the table). A blob field is read with asBytes() and written with
    // setValue(QByteArray).
    void loadFromXml(const QString& path);

signals:
    void opened();
    void closed();
    void reset();             // rows replaced: filter, sort, enable controls
    void rowChanged(int row); // values of a visible row changed
    // Around each row added to or taken from the visible rows, so a model can
    // tell its views before and after.
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void currentRowChanged(int row); // -1 when empty
    void controlsDisabledChanged(bool disabled);

public:
    // Implementation types, opaque outside the layer.
    class Filter;
    struct Row {
        qint64 id = 0;
        QVariantList values;   // the result columns (not calculated fields)
        QVariantList original; // as read (or as last written); empty for new rows
        RowState state = RowState::Unchanged;
    };

private:
    class Writer;
    friend class Writer;

    void requireOpen() const;
    void requireWritable() const;
    int requireField(const QString& name) const;
    Row* currentRow();
    const Row* currentRow() const;
    const Row* rowForValues() const;
    QVariant rowValue(const Row& row, int field) const;
    QVariant converted(int field, const QVariant& value) const;
    void moveTo(int index);
    void autoPost();
    void rebuildView(bool keepCurrent);
    bool passesFilter(const Row& row) const;
    void setupFields(const QSqlRecord& record, const QString& table);
    void addExtraFields();
    void findKeyColumns(const QString& table);
    void emitReset();
    void emitCurrent();
    void insertAt(int viewPosition);
    void removeRowAt(int rowIndex);          // from m_rows, fixing the view
    void dropFromView(int pos, bool forget); // takes a visible row away, telling models
    void removeRows(const std::vector<char>& drop);
    int viewIndexOf(qint64 rowId) const;
    void resetData();
    void finishOpen(); // shared tail of open() and loadFromXml()

    Connection* m_connection = nullptr;
    QStringList m_lines;
    LockType m_lock = LockType::ReadOnly;
    bool m_memoryOnly = false;
    QHash<QString, Kind> m_declaredKinds;
    QString m_updateTable;
    QStringList m_keyColumns; // primary key of the update table, else empty
    QString m_identityColumn;
    QVariantList m_defaults;           // per result column: the table's constant default, for new rows
    QHash<QString, QVariant> m_params; // lower-case name -> value

    bool m_open = false;
    std::vector<FieldInfo> m_fields;
    int m_baseCount = 0;              // fields [0, m_baseCount) come from the statement
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    std::vector<Row> m_rows;
    std::vector<int> m_view; // visible rows, indices into m_rows
    qint64 m_nextId = 1;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    EditState m_state = EditState::Inactive;
    QVariantList m_editSaved;
    RowState m_editSavedState = RowState::Unchanged;
    bool m_insertTouched = false; // a value was set in the row being inserted
    mutable const Row* m_computing = nullptr;

    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<Filter> m_filter;
    QString m_sortText;
    QList<std::pair<int, bool>> m_sortKeys; // field, descending

    struct Extra {
        QString name;
        Kind kind = Kind::Plain;
        std::function<QVariant(const Query&)> compute; // calculated field
        QString keyField;                              // lookup field:
        QPointer<const Query> source;                  // null once that query is gone
        QString sourceKey;
        QString resultField;
    };
    QList<Extra> m_extras; // field m_baseCount + i
};

} // namespace db
