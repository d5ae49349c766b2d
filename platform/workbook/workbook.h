#pragma once
// New spreadsheet workbooks written as Office Open XML (.xlsx), which
// LibreOffice and Excel open, and read back: sheets of cells (text, exact
// decimal numbers, formulas kept as text) and JPEG pictures anchored at a
// cell. Built on the same package and XML layer that edits existing files
// (document.h). Rows and columns count from 0.

#include "cellref.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace workbook {

struct Cell {
    enum class Kind { Empty, Text, Number, Formula };
    Kind kind = Kind::Empty;
    QString text;      // Text, or the formula without its leading '='
    qint64 scaled = 0; // Number: value = scaled / 10^places
    int places = 0;

    bool operator==(const Cell&) const = default;
};

struct Picture {
    int row = 0;
    int column = 0;
    int widthPx = 0; // shown size, at 96 pixels per inch
    int heightPx = 0;
    QByteArray jpeg;
};

class Sheet {
public:
    explicit Sheet(const QString& name = QString()) : m_name(name) {}

    const QString& name() const { return m_name; }
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, qint64 scaled, int places);
    void setFormula(int row, int column, const QString& formula);
    Cell cell(int row, int column) const;
    const std::map<std::pair<int, int>, Cell>& cells() const { return m_cells; }
    int rowCount() const;
    int columnCount() const;

    // Width in characters of the default font; 0 means the default width.
    void setColumnWidth(int column, double chars) { m_widths[column] = chars; }
    double columnWidth(int column) const;
    const std::map<int, double>& columnWidths() const { return m_widths; }

    void addPicture(const Picture& picture) { m_pictures.append(picture); }
    const QList<Picture>& pictures() const { return m_pictures; }

private:
    QString m_name;
    std::map<std::pair<int, int>, Cell> m_cells;
    std::map<int, double> m_widths;
    QList<Picture> m_pictures;
};

class Workbook {
public:
    Sheet& addSheet(const QString& name);
    QList<Sheet>& sheets() { return m_sheets; }
    const QList<Sheet>& sheets() const { return m_sheets; }
    const Sheet* sheet(const QString& name) const;

    QByteArray toXlsx() const;
    bool save(const QString& path, QString* error = nullptr) const;
    static std::optional<Workbook> fromXlsx(const QByteArray& data, QString* error = nullptr);
    static std::optional<Workbook> load(const QString& path, QString* error = nullptr);

private:
    QList<Sheet> m_sheets;
};

} // namespace workbook
