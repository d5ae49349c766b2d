#pragma once
// The report list's files: where the workbooks live, which codes may name
// one, making the workbook of a new report and carrying it along when its
// code changes. A code is always a plain file name inside the folder.

#include <QString>

namespace ledger::reports {

// The folder of the workbooks: the "Folder" key of section "reports" in the
// INI file at `iniPath`, else "table" beside the data folder of the
// program in `exeDir`. Made when missing.
QString report_folder(const QString& iniPath, const QString& exeDir);

// Why `code` (trimmed) cannot name a workbook, or an empty text: a folder
// separator, "." or "..", a control character or another character that a
// file name cannot hold.
QString code_file_refusal(const QString& code);

// `folder`/`code`.xlsx.
QString workbook_path(const QString& folder, const QString& code);

// A new workbook holding only the sheet "报表公式"; never over a file that
// is there already.
bool create_workbook(const QString& path, QString* error);

// Renames the workbook of `oldCode` to `newCode` when there is one; the
// message tells why it could not be done (nothing was renamed).
bool rename_workbook(const QString& folder, const QString& oldCode, const QString& newCode, QString* error);

} // namespace ledger::reports
