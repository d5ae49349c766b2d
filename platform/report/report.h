#pragma once
// The report engine as the print service uses it: one template at a time,
// a bound data source, named variables, and design, preview and print.

#include "platform/report/datasource.h"
#include "platform/report/layout.h"
#include "platform/report/template.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace report {

class Report {
public:
    // The source stays the caller's; the engine reads it and leaves its
    // current row as it was.
    void setDataSource(DataSource* source) { m_source = source; }
    DataSource* dataSource() const { return m_source; }

    void clear() { m_template = Template(); }
    const Template& templ() const { return m_template; }
    void setTemplate(const Template& t) { m_template = t; }

    // The template body as stored (blob or file), byte for byte.
    QByteArray save() const;
    // Refuses a bad body whole: the engine then keeps its previous template.
    // An empty body (a row never designed) is the empty template.
    bool load(const QByteArray& data, QString* error);
    // A missing file whose name has no extension is tried with ".rep".
    bool loadFile(const QString& path, QString* error);
    // ".rep" is added when the name has no extension.
    bool saveFile(const QString& path, QString* error) const;

    // The name shown in the designer's caption.
    void setFileName(const QString& name) { m_fileName = name; }
    const QString& fileName() const { return m_fileName; }

    // Adds or replaces a variable. Its value is printed as it is, never
    // evaluated.
    void setVariable(const QString& name, const QString& value);
    void clearVariables() { m_variables.clear(); }
    const Variables& variables() const { return m_variables; }

    // Every page at once, or the pages as they are asked for.
    std::optional<PreparedReport> prepare(QString* error) const;
    std::unique_ptr<PagedReport> paged(QString* error) const;

    // Runs the designer modally; true when the user saved, the engine then
    // holds the designed template.
    bool design(QWidget* parent);
    void preview(QWidget* parent);
    bool print(QWidget* parent, QString* error);
    bool exportPdf(const QString& path, QString* error) const;
    bool exportWorkbook(const QString& path, QString* error) const;

private:
    Template m_template;
    DataSource* m_source = nullptr;
    QString m_fileName;
    Variables m_variables;
};

inline constexpr char kTemplateSuffix[] = "rep";

} // namespace report
