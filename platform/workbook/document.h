#pragma once
// An existing spreadsheet file (.xlsx, as LibreOffice Calc or Excel wrote
// it), opened for small changes: read the cells of a sheet, copy a sheet,
// write values into cells, and save. Everything the changes do not touch
// comes through as it was: other parts keep their bytes, and a changed part
// keeps every element and attribute this layer does not know (styles,
// number formats, merged cells, column widths, row heights, print settings,
// drawings, extension lists). Rows and columns count from 0.

#include "platform/workbook/package.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace workbook {

struct CellValue {
    enum class Kind { Text, Number, Formula, Boolean, Error, Date };
    int row = 0;
    int column = 0;
    Kind kind = Kind::Text;
    // Text: the string. Formula: the formula without its leading "=" (empty
    // for a cell that follows a shared formula). Others: the stored value.
    QString text;
    QString cached; // Formula: the value last computed, when the file holds one
};

class Document {
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    // The file is read whole and checked; a file that is no workbook or is
    // damaged or hostile is refused with a reason.
    static std::optional<Document> fromBytes(const QByteArray& bytes, QString* error,
                                             const ZipLimits& limits = {});
    static std::optional<Document> load(const QString& path, QString* error);

    // The sheets in tab order (worksheets, and chart sheets when present).
    int sheetCount() const;
    QString sheetName(int index) const;
    int sheetIndex(const QString& name) const; // -1 when absent; names compared exactly
    bool isWorksheet(int index) const;

    // Every cell that holds something, by row and then column, at its real
    // address; nothing when the sheet's part is damaged.
    std::optional<std::vector<CellValue>> cells(int sheet, QString* error) const;

    // Inserts before `position` a copy of the worksheet `from` named `name`:
    // the same part with its drawings, charts, comments and print settings,
    // and the names that belong to the sheet (its print area). As a
    // spreadsheet program's copy does, what referred to the sheet itself
    // refers to the copy: its formulas, conditional formats, validations and
    // links, its charts' ranges, and the workbook's names for its cells
    // (which become names of the copy's own). The copy is not selected, so
    // the two never form a group.
    bool copySheet(int from, int position, const QString& name, QString* error);
    // Makes the worksheet `target`, which keeps its name and place, an exact
    // copy of `from`; what only the old content used is dropped.
    bool copySheetOver(int from, int target, QString* error);

    // A number ("-1234.5") or a text into a cell, keeping its format; the
    // cell is made when the sheet has none there.
    bool setNumber(int sheet, int row, int column, const QString& decimal, QString* error);
    bool setText(int sheet, int row, int column, const QString& text, QString* error);
    // Keeps every formula of the sheet but drops the values last computed.
    bool dropFormulaResults(int sheet, QString* error);
    // The same for every worksheet of the workbook: any formula may depend
    // on a sheet that changed (by name, through a defined name, a range over
    // several sheets or a reference made at run time), and a reader that
    // finds no stored value computes the formula itself.
    bool dropFormulaResults(QString* error);
    // Asks the spreadsheet program to compute every formula when it opens
    // the file; the calculation chain, which would be stale, goes.
    bool recalculateOnLoad(QString* error);

    std::optional<QByteArray> toBytes(QString* error) const;
    // Whether the file at `path` still holds the bytes this document was
    // read from: false once another program saved over it.
    bool isUnchangedOnDisk(const QString& path) const;
    // Written to a temporary file beside `path` and renamed over it: a
    // failure leaves the old file as it was.
    bool save(const QString& path, QString* error) const;

    // The parts, for readers of what this class does not interpret.
    const Package& package() const;
    QString sheetPart(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The lock file a spreadsheet program keeps beside `path` while it holds the
// file open (LibreOffice ".~lock.NAME#", Excel "~$NAME"), or an empty text.
// A program that crashed leaves it behind.
QString spreadsheetLockFile(const QString& path);

// Writes `data` to `path` through a temporary file renamed over it.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error);

} // namespace workbook
