#pragma once
// New spreadsheet workbooks written as Office Open XML (.xlsx), which
// LibreOffice and Excel open, and read back: sheets of cells (text, exact
// decimal numbers, formulas kept as text) and JPEG pictures anchored at a
// cell. Built on the same package and XML layer that edits existing files
// (document.h). Rows and columns count from 0.

#include "platform/workbook/cellref.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace workbook {

// How a cell shows its value: a number format in the file format's own
// notation ("#,##0.00;-#,##0.00;"; empty for the general one), the
// alignment and a bold type.
struct CellStyle {
    enum class Align { General, Left, Center, Right };
    QString numberFormat;
    Align align = Align::General;
    bool bold = false;

    bool operator==(const CellStyle&) const = default;
    bool isDefault() const { return *this == CellStyle(); }
};

struct Cell {
    enum class Kind { Empty, Text, Number, Formula };
    Kind kind = Kind::Empty;
    QString text;      // Text, or the formula without its leading '='
    qint64 scaled = 0; // Number: value = scaled / 10^places
    int places = 0;
    CellStyle style;

    bool operator==(const Cell&) const = default;
};

// Cells shown as one, from the top-left to the bottom-right cell.
struct Merge {
    int row = 0;
    int column = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool operator==(const Merge&) const = default;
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
    // The look of a cell, which keeps its value (an empty cell is made).
    void setStyle(int row, int column, const CellStyle& style);
    Cell cell(int row, int column) const;
    const std::map<std::pair<int, int>, Cell>& cells() const { return m_cells; }
    int rowCount() const;
    int columnCount() const;

    // Width in characters of the default font; 0 means the default width.
    void setColumnWidth(int column, double chars) { m_widths[column] = chars; }
    double columnWidth(int column) const;
    const std::map<int, double>& columnWidths() const { return m_widths; }

    // Height in points; rows not given one keep the default height.
    void setRowHeight(int row, double points) { m_heights[row] = points; }
    const std::map<int, double>& rowHeights() const { return m_heights; }

    // The merged ranges must not overlap.
    void addMerge(const Merge& merge) { m_merges.append(merge); }
    const QList<Merge>& merges() const { return m_merges; }

    void addPicture(const Picture& picture) { m_pictures.append(picture); }
    const QList<Picture>& pictures() const { return m_pictures; }

private:
    QString m_name;
    std::map<std::pair<int, int>, Cell> m_cells;
    std::map<int, double> m_widths;
    std::map<int, double> m_heights;
    QList<Merge> m_merges;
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
    static std::optional<Workbook> load(const QString& path, QString* error = nullptr);

private:
    QList<Sheet> m_sheets;
};

} // namespace workbook
