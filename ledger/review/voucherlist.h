#pragma once
// The voucher-line list the review list and the posting window share: a
// cached data set of `account` lines with the account's name beside each
// line, shown in a read-only grid whose rows of an odd voucher number take
// the tool-tip colour, and the way both open the voucher of the current row
// in the voucher form and find their place again afterwards.

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace controls {
class DBGrid;
}
namespace db {
class DatasetModel;
}

class QPushButton;

namespace ledger {

class VoucherList : public QObject {
    Q_OBJECT
public:
    // `sql` names `kjnf` and `kjyf` (and any other parameter the caller sets
    // through query()); `decorated` names show a sub-account as
    // "<level-1 name>/<own name>".
    VoucherList(db::Connection& connection, const QString& sql, bool decorated, QWidget* gridParent);
    ~VoucherList() override;

    db::Query* query() const { return m_query.get(); }
    controls::DBGrid* grid() const { return m_grid; }

    // Reads the chart copy again (the names shown beside the lines).
    void readChart();
    // Opens the lines of (year, month) with the other parameters as set.
    void open(int year, int month);
    // Runs the statement again; the cursor goes to the first row.
    void reread();
    void close();
    bool isEmpty() const;

    // Opens the current row's voucher in the voucher form in `mode` and
    // waits for it. When the form hands back "pz_modified" the lines are read
    // again and the list is put on the voucher's first line (left where it is
    // when that line is gone). A row whose voucher another desktop saved
    // again, deleted or renumbered since the list was read opens nothing:
    // the operator is told, and the lines are read again. The statement
    // names each line's `id`. False on an empty list.
    bool openVoucher(quint16 mode);

    // Places a list window as the books do: below the main window's tool
    // area, as wide as the main window.
    static void placeBelowToolArea(QWidget* window);
    // The application's top-level window of that name, or nullptr.
    static QWidget* findWindow(const QString& name);

    // The grid's columns: date, number, reviewed, posted, account code and
    // name, summary, debit, credit, and the preparer when `withPreparer`.
    void addColumns(bool withPreparer);

private:
    db::Connection& m_connection;
    std::unique_ptr<db::Query> m_query;
    db::DatasetModel* m_model = nullptr;
    controls::DBGrid* m_grid = nullptr;
    QHash<QString, QString> m_names;
    bool m_decorated = false;
};

// A list window over a VoucherList: non-modal, on top, freed on close.
// Showing places it below the main window's tool area and reads the chart
// copy; closing closes the lines and gives up the window's name at once, so
// the menu makes a new one while this one waits to be freed.
class VoucherListWindow : public QWidget {
    Q_OBJECT
public:
    controls::DBGrid* grid() const { return m_list->grid(); }
    db::Query* lines() const { return m_list->query(); }

protected:
    // On the open set's connection (dm1->ADOConnection1 when none is given).
    VoucherListWindow(db::Connection* connection, const QString& name, const QString& title,
                      const QString& sql, bool decorated, bool withPreparer, QWidget* parent);
    // The grid under `top` (when given) and a row of buttons made from `captions`.
    QList<QPushButton*> layOut(QWidget* top, const QStringList& captions);
    virtual void FormShow();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    db::Connection& m_connection;
    VoucherList* m_list = nullptr;
};

} // namespace ledger
