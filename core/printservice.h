#pragma once
// Printing a data set through the templates stored for the caller's form key.
// A printing window hands print_dataset() its data set, its form key and its
// named parameters; they become the print request of sys() that the print
// service reads.

#include "platform/report/datasource.h"
#include "platform/report/template.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace db {
class Query;
}

// The caller's data set as the report engine reads it: the visible rows in
// the caller's filter and order, lookup and calculated fields included; the
// caller's cursor is put back when the engine is done. Or rows the caller
// made for printing (a book of every account), read through as they are.
class QueryDataSource : public report::DataSource {
public:
    explicit QueryDataSource(db::Query* query = nullptr) : m_query(query) {}
    void setQuery(db::Query* query) {
        m_query = query;
        m_rows = nullptr;
    }
    void setRows(report::DataSource* rows) {
        m_rows = rows;
        m_query = nullptr;
    }
    db::Query* query() const { return m_query; }

    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    int currentRow() const override;
    void restoreCurrentRow(int row) override;

private:
    db::Query* m_query = nullptr;
    report::DataSource* m_rows = nullptr;
};

// A column of a plain list: caption, field, width, pattern, alignment.
struct ListColumn {
    QString caption;
    QString field;
    int width = 300; // tenths of a millimetre
    QString format;  // number pattern for amounts, date pattern for dates
    report::HAlign align = report::HAlign::Left;
};

// The named text parameters of a print request, in order: each becomes a
// report variable (at most five are handed over).
using PrintParameters = QList<std::pair<QString, QString>>;

// Shows the print service modally for `data` with the templates of
// `formKey` and `parameters` (the print request in sys()); `shown` are the
// columns the caller shows, for a built-in template laid out at print time.
void print_dataset(db::Query* data, const QString& formKey, const PrintParameters& parameters = {},
                   const QList<ListColumn>& shown = {});
// The same for rows made for printing; they stay the caller's.
void print_rows(report::DataSource* rows, const QString& formKey, const PrintParameters& parameters = {},
                const QList<ListColumn>& shown = {});

// Built-in templates: a form key whose stored list is empty starts with its
// built-in template under the name "系统提供模板", so every window prints
// something sensible before anyone designs anything.
void registerDefaultTemplate(const QString& formKey, std::function<report::Template()> make);
std::optional<report::Template> defaultTemplate(const QString& formKey);

// A built-in template laid out at every visit from the columns the caller
// shows (a book whose columns are made at run time). It is offered like any
// built-in one but stored only once the operator saves a design of it, so
// the next visit lays out its own columns again.
using LaidOutTemplate = std::function<report::Template(const QList<ListColumn>& shown)>;
void registerLaidOutTemplate(const QString& formKey, LaidOutTemplate make);
std::optional<report::Template> laidOutTemplate(const QString& formKey, const QList<ListColumn>& shown);
// Every form key with a built-in template, laid out or not, in text order.
QStringList builtInTemplateKeys();

// A plain list: a title with the set name and the printing date, a column
// header on every page, one line per row, page numbers.
report::Template listTemplate(const QString& title, const QList<ListColumn>& columns, bool landscape = false);
// A centred line under the title of every page, such as "[期间]" for what
// the request's parameter of that name says.
void addHeaderLine(report::Template& t, const QString& text);
