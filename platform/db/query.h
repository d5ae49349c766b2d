#pragma once
// The data set: a statement, its parameters, and – once open – its rows with
// a cursor over them. Windows read values by column name, move the cursor,
// edit the current row and, by lock kind, write each posted row at once
// (Optimistic) or keep every change pending until applyUpdates() writes them
// all in one transaction (BatchOptimistic).
//
// A thin face over its pieces: the rows as they were read, kept in a compact
// read-only row set (rowset.h); the rows shown and the cursor over them
// (row_cursor.h); beside the rows only what was edited, added or deleted
// (edit_overlay.h) and the edit under way of the current row (row_edit.h). A
// read-only data set is its row set and a cursor. The writer
// (query_writer.h) sends only the columns that changed, and only to a row
// that still holds, in those columns, what was read: a row another desktop
// changed meanwhile is refused (db::Error::rowChanged()), never overwritten.
//
// Rows a rule computed (a book, a sheet, a print) are shown through
// open(RowSet): the row set as it was made, which names no table and so is
// never written.

#include "platform/db/connection.h"
#include "platform/db/edit_overlay.h"
#include "platform/db/kinds.h"
#include "platform/db/row_cursor.h"
#include "platform/db/row_edit.h"
#include "platform/db/rowset.h"

#include "platform/money/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace db {

enum class LockType { ReadOnly, Optimistic, BatchOptimistic };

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
    // A read-only list that may be read as it is shown: open() takes in the
    // first rows and the rest come a batch at a time from the event loop
    // (rowsAppended() tells of each), in one snapshot of their own on the
    // connection's reader connection, so the window is usable and the
    // connection free meanwhile. The statement gives the rows in the order
    // they are shown. What needs every row reads to the end first: last(),
    // a filter or sort, a search that has not found its row yet, a file.
    // Where the engine has no such read, while the connection is inside a
    // transaction, or with a sort or filter set, open() reads every row.
    void setFetchAsShown(bool on) { m_fetchAsShown = on; }
    // Whether open() would read the rows as they are shown.
    bool fetchesAsShown() const;

    // Kind of a result column of this statement ("sum(jfje) as je" -> Money).
    // Declared kinds win over the connection's.
    void setFieldKind(const QString& column, Kind kind);

    // --- parameters (":name" in the text; always bound, never spliced) ---
    QStringList paramNames() const;
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();

    // --- running ---------------------------------------------------------
    void open(); // runs the statement and caches the rows; throws db::Error
    // Shows rows made in memory or read elsewhere as they are, in place of
    // running the statement: the set names no table, whatever its statement,
    // so nothing of it is ever written (applyUpdates() and an Optimistic post
    // refuse), and it asks the engine nothing. ReadOnly, it takes no edit;
    // BatchOptimistic, its rows may be edited, added or taken off in memory.
    // A value never set is empty: a column has no default.
    void open(RowSet rows);
    int exec();   // runs a statement without result; returns rows affected
    void close(); // drops rows and pending changes
    bool isOpen() const { return m_open; }
    // Of a set read as it is shown: whether rows are still to come, and the
    // next batch or every one of them taken in now. A read that fails ends:
    // the rows in stay, and fetchFailed() says why.
    // Everything that needs rows not in yet (navigation, locate, a filter or
    // sort, a file) asks for them through the one private needRows().
    bool moreToFetch() const { return bool(m_feed); }
    void fetchMore();
    void fetchAll();

    // --- navigation over the visible rows (filtered, sorted, no deleted) --
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_cursor.eof(); }
    bool bof() const { return m_cursor.bof(); }
    bool isEmpty() const { return m_cursor.isEmpty(); }
    // The visible rows in so far: of a set read as it is shown, rows still
    // to come (moreToFetch()) are not counted, which is what a model or a
    // walk over the rows shown wants. totalRecordCount() reads the rest
    // first and counts every visible row.
    int recordCount() const { return m_cursor.count(); }
    int totalRecordCount();
    int recNo() const { return m_cursor.position() + 1; } // 1-based; 0 when empty
    void setRecNo(int recNo);
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& mark);                 // throws db::Error when the row is gone
    int currentIndex() const { return m_cursor.position(); } // 0-based visible row, -1 when empty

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
    // The same typed, without a variant for a row as read (a null reads
    // as the empty value): what a walk over a long list uses.
    qint64 integerAt(int row, int fieldIndex) const;
    Money moneyAt(int row, int fieldIndex) const;
    QString textAt(int row, int fieldIndex) const;
    QDate dateAt(int row, int fieldIndex) const;
    RowState rowStateAt(int row) const;

    // --- editing ---------------------------------------------------------
    EditState state() const { return m_edit.state(); }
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
    // Before an optimistic post writes the current row: a rule's refusal of
    // what was typed, thrown as db::Error, leaves the edit open and writes
    // nothing.
    std::function<void(const Query&)> beforeWrite;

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
    // Around rows first..last taken in at the end of a set read as it is
    // shown.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    void fetchFailed(const QString& message);
    void currentRowChanged(int row); // -1 when empty
    void controlsDisabledChanged(bool disabled);

public:
    // Implementation types, opaque outside the layer.
    class Filter;
    // A row as the writer and the file see it: its values, what was last
    // read or written of it (none for a new row) and its pending state.
    struct Row {
        RowState state = RowState::Unchanged;
        QVariantList values;
        QVariantList original;
    };

private:
    class Writer;
    friend class Writer;
    struct WriteTarget; // query_writer.h
    class Feed;         // query_feed.h
    friend class Feed;

    // A row is a handle: the rows read are 0 .. loaded count - 1 in the row
    // set, rows added come after them. What is edited of a row is kept
    // beside the row set, only for the rows that have it.
    using Edit = EditOverlay::Edit;

    void requireOpen() const;
    void requireWritable() const;
    int requireField(const QString& name) const;
    int loadedCount() const { return m_loaded.rowCount(); }
    int handleCount() const;
    int currentHandle() const { return m_cursor.currentHandle(); }
    int handleForValues() const;
    EditOverlay& overlay(); // made on first use
    void dropOverlay();
    bool hasEdits() const; // whether any row was edited, added or deleted since the set opened
    const Edit* editOf(int handle) const;
    Edit* editOf(int handle);
    Edit& editFor(int handle); // made when the row has none
    RowState stateOf(int handle) const;
    bool isGone(int handle) const;
    QVariantList valuesOf(int handle) const;
    QVariantList originalOf(int handle) const;
    Row pendingRow(int handle) const;
    void markWritten(int handle, const QVariant& assignedIdentity);
    QVariant rowValue(int handle, int field) const;
    QVariant converted(int field, const QVariant& value) const;
    void autoPost();
    void restoreEdited(); // the current row back as its edit under way found it
    void rebuildView(bool keepCurrent);
    QList<std::pair<int, bool>> sortKeys(const QString& text) const;
    bool passesFilter(int handle) const;
    void setupFields();
    void addExtraFields();
    // Where the rows are written (query_writer.cpp): made only for a set
    // that may be written to one table of its own.
    void findWriteTarget(const QString& table);
    void emitReset();
    void emitCurrent();
    void insertAt(int viewPosition);
    void forget(int handle);                    // the row leaves the set
    void dropFromView(int pos, bool forgetRow); // takes a visible row away, telling models
    void resetData();
    void finishOpen(); // shared tail of open() and loadFromXml()
    // Of a set read as it is shown (query_feed.cpp): open()'s first rows,
    // the end of the read, and the one call through which everything that
    // needs a row makes sure it is in: rows are taken in until at least
    // `count` are visible or none are to come.
    void readFirstRows(RowSet rows);
    void endFeed();
    void needRows(qint64 count);

    Connection* m_connection = nullptr;
    QStringList m_lines;
    LockType m_lock = LockType::ReadOnly;
    QHash<QString, Kind> m_declaredKinds;
    QString m_updateTable;                 // the one table of the statement, else empty
    std::unique_ptr<WriteTarget> m_target; // null unless the set is written to m_updateTable
    QHash<QString, QVariant> m_params;     // lower-case name -> value

    bool m_open = false;
    std::vector<FieldInfo> m_fields;
    int m_baseCount = 0;              // fields [0, m_baseCount) come from the statement
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    RowSet m_loaded;                  // the rows as read
    bool m_fetchAsShown = false;
    std::unique_ptr<Feed> m_feed;           // the rows of m_loaded still to come; null when none are
    std::unique_ptr<EditOverlay> m_overlay; // null until a row is edited, added or deleted
    RowCursor m_cursor;                     // the visible rows (handles) and the current one
    RowEdit m_edit;                         // the edit under way of the current row
    int m_disabled = 0;
    mutable int m_computing = -1; // the row a calculated field is computed for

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
