/*
 * Runs the ledger-to-report step on one .xlsx workbook. evaluate_call parses one upper-cased
 * ASC(...) call and asks CallContext::amounts for its figure. evaluate_cell replaces every call in
 * a text cell and computes the arithmetic around them. run_report(path, context) checks two locks,
 * copies the formula sheet to the period's sheet, rewrites each formula cell and saves only if
 * nothing failed and nobody touched the file. The connection overload first checks the right and
 * resolves the period's months. It then wires the amounts to the ledger inside one consistent
 * read.
 */
#include "ledger/reports/reportbook.h"

#include "ledger/engine/reportfunctions.h"
#include "platform/db/connection.h"
#include "platform/workbook/document.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace ledger::reports {

namespace {

// The ZW function names a call may use. Any other name makes the call malformed.
const QStringList kFunctions{report_function::yearOpening,
                             report_function::periodOpening,
                             report_function::periodClosing,
                             report_function::periodDebit,
                             report_function::periodCredit,
                             report_function::yearDebit,
                             report_function::yearCredit,
                             report_function::transferInPeriod,
                             report_function::transferInYear,
                             report_function::subYearOpeningDebit,
                             report_function::subYearOpeningCredit,
                             report_function::subPeriodOpeningDebit,
                             report_function::subPeriodOpeningCredit,
                             report_function::subPeriodClosingDebit,
                             report_function::subPeriodClosingCredit};

// Latin letters only: the Chinese of a call stays as it is.
QString asciiUpper(const QString& text) {
    // Subtracting 32 maps 'a'..'z' onto 'A'..'Z'. For example, asc("zw,1001,年初余额") becomes
    // ASC("ZW,1001,年初余额").
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

// Only digits and upper-case Latin letters pass, and an empty code fails. "1001" passes, while "10
// 01" and "1001-1" fail. Cells are upper-cased first, so "a01" arrives as "A01" and passes.
bool plainCode(const QString& code) {
    if (code.isEmpty())
        return false;
    for (const QChar c : code)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The run's lock: never taken as stale for its age (a run may read the
// ledger for long), only when the process on this computer that took it
// is gone.
struct RunLock {
    QLockFile file;
    explicit RunLock(const QString& workbookPath) : file(run_lock_path(workbookPath)) {
        file.setStaleLockTime(0);
    }
};

QString heldOpenRefusal(const QString& path, const QString& lock) {
    return QStringLiteral("报表 ") + shown(path) +
           QStringLiteral(" 正在被电子表格程序打开，请先在那里关闭它。如果没有程序打开它，锁文件 ") +
           shown(lock) + QStringLiteral(" 是程序异常退出时留下的，删除它后再试。");
}

// Why the run's lock could not be taken.
QString lockRefusal(const QLockFile& lock, const QString& path) {
    const QString lockPath = run_lock_path(path);
    // Any error other than the lock being held by someone means the lock file could not be created
    // at all.
    if (lock.error() != QLockFile::LockFailedError)
        return QStringLiteral("报表的锁文件 ") + shown(lockPath) +
               QStringLiteral(" 无法建立，请检查报表文件夹能否写入。");
    qint64 pid = 0;
    QString host, program;
    // The host is named only when the lock file's owner information can be read and holds a
    // computer name.
    const QString who = lock.getLockInfo(&pid, &host, &program) && !host.isEmpty()
                            ? QStringLiteral("（电脑 ") + host + QStringLiteral("）")
                            : QString();
    return QStringLiteral("另一个桌面") + who + QStringLiteral("正在对报表 ") + shown(path) +
           QStringLiteral(" 做帐转表，请等它完成后再试。如果没有别的桌面在做，锁文件 ") + shown(lockPath) +
           QStringLiteral(" 是异常退出时留下的，删除它后再试。");
}

} // namespace

QString run_lock_path(const QString& workbookPath) {
    const QFileInfo info(workbookPath);
    // For example, ".../利润表.xlsx" gives ".../.~kestrel.利润表.xlsx#" in the same folder.
    return info.dir().filePath(QStringLiteral(".~kestrel.") + info.fileName() + QLatin1Char('#'));
}

QString busy_refusal(const QString& path) {
    // A spreadsheet program's own lock is checked before the run lock, so that case gets its own
    // message.
    if (const QString lock = workbook::spreadsheetLockFile(path); !lock.isEmpty())
        return heldOpenRefusal(path, lock);
    // This only probes. QLockFile releases the lock in its destructor, so the lock is let go again
    // when this function returns.
    RunLock lock(path);
    if (!lock.file.tryLock(0))
        return lockRefusal(lock.file, path);
    return {};
}

const QStringList& period_items() {
    // Built once on first use. The list holds 12 months, then 4 quarters, 2 halves and the whole
    // year, 19 items in all.
    static const QStringList items = [] {
        QStringList l;
        for (int m = 1; m <= 12; ++m)
            l << QString::number(m) + QStringLiteral("月");
        l << QStringLiteral("一季度") << QStringLiteral("二季度") << QStringLiteral("三季度")
          << QStringLiteral("四季度") << QStringLiteral("上半年") << QStringLiteral("下半年")
          << QStringLiteral("全年");
        return l;
    }();
    return items;
}

std::optional<std::pair<int, int>> months_of(const QString& item) {
    // These ranges line up with items 12 to 18 of period_items(). For example, "二季度" is at index
    // 13, which gives ranges[1] = {4, 6}.
    static const std::pair<int, int> ranges[] = {{1, 3}, {4, 6}, {7, 9}, {10, 12}, {1, 6}, {7, 12}, {1, 12}};
    const qsizetype i = period_items().indexOf(item.trimmed());
    if (i < 0)
        return std::nullopt;
    if (i < 12)
        return std::pair<int, int>{int(i) + 1, int(i) + 1};
    return ranges[i - 12];
}

QString month_item(int month) {
    // A month outside 1..12 falls back to "1月".
    return month >= 1 && month <= 12 ? period_items()[month - 1] : period_items().first();
}

QString amount_text(Money amount) {
    // The amount is held in cents, so a scale of 2 makes 123450 cents read as 1234.5.
    return formula::Rational::fromScaled(amount.cents(), 2)->toString(2);
}

std::optional<QString> evaluate_call(const QString& call, const CallContext& context) {
    // Both header calls are found by substring before any parsing, so they win over ZW or XJ text
    // in the same call. For year 2024 and period "3月", 期间 gives "2024年3月".
    if (call.contains(QStringLiteral("帐套名称")))
        return context.setName;
    if (call.contains(QStringLiteral("期间")))
        return QString::number(context.year) + QStringLiteral("年") + context.period;
    QString rest = call;
    // The source, up to and including the first comma.
    qsizetype comma = rest.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // The source still carries the ASC(" prefix, so it is tested by containment. ZW is tested
    // before XJ.
    const QString source = rest.left(comma + 1);
    AmountRequest request;
    if (source.contains(QLatin1String("ZW")))
        request.cashflow = false;
    else if (source.contains(QLatin1String("XJ")))
        request.cashflow = true;
    else
        return std::nullopt;
    rest = rest.mid(comma + 1);
    // The code, up to the next comma.
    comma = rest.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // The code is the text between the first and second commas, trimmed.
    request.code = rest.left(comma).trimmed();
    if (!plainCode(request.code))
        return std::nullopt;
    rest = rest.mid(comma + 1);
    // The function ends at a comma, else a double quote, a single quote or
    // the closing parenthesis.
    qsizetype end = -1;
    // The stop characters are tried in this order, not by position. The first one present anywhere
    // in the rest ends the function name. With 期末余额,1") the comma wins and the rest becomes 1").
    for (const QChar stop : {QChar(u','), QChar(u'"'), QChar(u'\''), QChar(u')')})
        if ((end = rest.indexOf(stop)) >= 0)
            break;
    if (end < 0)
        return std::nullopt;
    request.function = rest.left(end).trimmed();
    rest = rest.mid(end + 1);
    if (request.function.isEmpty())
        return std::nullopt;
    if (request.cashflow ? request.function != kInflow && request.function != kOutflow
                         : !kFunctions.contains(request.function))
        return std::nullopt;
    // Any '1' after the function selects the previous year. For example, ,1 in a 2024 run asks for
    // 2023.
    request.year = rest.contains(u'1') ? context.year - 1 : context.year;
    request.firstMonth = context.firstMonth;
    request.lastMonth = context.lastMonth;
    // The amount source may throw. run_report turns that into a formula error for the cell.
    return amount_text(context.amounts(request));
}

CellOutcome evaluate_cell(const QString& text, const CallContext& context) {
    CellOutcome out;
    // The whole text is upper-cased, so Latin letters outside the calls also come out upper-case
    // in the written cell.
    const QString upper = asciiUpper(text.trimmed());
    if (!upper.contains(QLatin1String("ASC")))
        return out;
    out.isFormulaCell = true;
    out.ok = false;
    // One pass: what a call is replaced by is never searched again, so a
    // value holding "ASC" can neither break the cell nor loop.
    QString result;
    QString rest = upper;
    for (qsizetype at; (at = rest.indexOf(QLatin1String("ASC"))) >= 0;) {
        result += rest.left(at);
        // A call runs up to the first ')' after its ASC. A call with no ')' fails the cell.
        const qsizetype close = rest.indexOf(u')', at);
        if (close < 0)
            return out;
        const auto value = evaluate_call(rest.mid(at, close - at + 1), context);
        if (!value)
            return out;
        result += *value;
        rest = rest.mid(close + 1);
    }
    result += rest;
    // After substitution, "100.5+200" is valid arithmetic and is written as a number. A header
    // result such as "2024年3月" is not valid arithmetic and is written as text.
    if (is_valid_formula(result)) {
        const formula::Result r = evaluate_formula(result);
        // Arithmetic that parses but yields no value fails the cell.
        if (!r.ok() || !r.value)
            return out;
        out.isNumber = true;
        out.value = r.value->toString(10);
    } else {
        out.value = result;
    }
    out.ok = true;
    return out;
}

RunOutcome run_report(const QString& path, const CallContext& context) {
    const QFileInfo file(path);
    if (!file.exists()) {
        // When the .xlsx file is missing, an .xls file with the same base name gets its own
        // message asking for conversion.
        const QString old = file.dir().filePath(file.completeBaseName() + QStringLiteral(".xls"));
        if (QFileInfo::exists(old))
            return {false,
                    QStringLiteral("报表文件 ") + shown(old) +
                        QStringLiteral(" 是旧的 .xls 格式，请用电子表格程序把它另存为 .xlsx 格式（文件名 ") +
                        file.fileName() + QStringLiteral("）后再做帐转表。")};
        return {false, shown(path) + QStringLiteral("报表不存在！")};
    }
    if (const QString lock = workbook::spreadsheetLockFile(path); !lock.isEmpty())
        return {false, heldOpenRefusal(path, lock)};
    // From loading to saving no other desktop's run comes between.
    RunLock lock(path);
    if (!lock.file.tryLock(0))
        return {false, lockRefusal(lock.file, path)};
    QString error;
    auto doc = workbook::Document::load(path, &error);
    if (!doc)
        return {false, QStringLiteral("报表文件无法读取：") + error};
    const int formulas = doc->sheetIndex(kFormulaSheet);
    // The formula sheet must exist and be a worksheet, because every run copies from it.
    if (formulas < 0 || !doc->isWorksheet(formulas))
        return {false, QStringLiteral("没有发现'报表公式'页，无法完成帐转表     ")};

    // No formula of the workbook keeps a stored result, so that every reader
    // computes the figures afresh (the copy below inherits this). Done before
    // the period sheet is worked on, each other sheet is parsed and let go
    // while nothing else is held: the run never holds two large sheets.
    if (!doc->dropFormulaResults(&error) || !doc->recalculateOnLoad(&error))
        return {false, QStringLiteral("报表文件无法读取：") + error};

    // The period sheet, rebuilt in place or added after the first sheet.
    int sheet = doc->sheetIndex(context.period);
    // An existing period sheet is overwritten from the formula sheet. Otherwise a copy is inserted
    // at index 1, and its index is looked up again afterwards.
    const bool copied = sheet >= 0 ? doc->copySheetOver(formulas, sheet, &error)
                                   : doc->copySheet(formulas, 1, context.period, &error);
    if (sheet < 0)
        sheet = doc->sheetIndex(context.period);
    if (!copied || sheet < 0)
        return {false, QStringLiteral("“") + context.period + QStringLiteral("”页无法生成：") + error};

    const auto cells = doc->cells(sheet, &error);
    if (!cells)
        return {false, QStringLiteral("报表文件无法读取：") + error};
    // Only the period sheet's cells are rewritten, so the formula sheet keeps its calls for the
    // next run.
    for (const workbook::CellValue& cell : *cells) {
        // Only texts hold calls; the sheet's own formulas stay formulas.
        if (cell.kind != workbook::CellValue::Kind::Text)
            continue;
        CellOutcome outcome;
        // A throwing amount source becomes a formula error for this cell, which stops the run
        // before anything is saved.
        try {
            outcome = evaluate_cell(cell.text, context);
        } catch (const std::exception&) {
            outcome.isFormulaCell = true;
            outcome.ok = false;
        }
        if (!outcome.isFormulaCell)
            continue;
        if (!outcome.ok)
            return {false, QStringLiteral("第") + QString::number(cell.row + 1) + QStringLiteral("行") +
                               QString::number(cell.column + 1) + QStringLiteral("列公式错误 ") +
                               asciiUpper(cell.text.trimmed())};
        const bool written = outcome.isNumber
                                 ? doc->setNumber(sheet, cell.row, cell.column, outcome.value, &error)
                                 : doc->setText(sheet, cell.row, cell.column, outcome.value, &error);
        if (!written)
            return {false, QStringLiteral("报表文件无法写入：") + error};
    }
    if (context.beforeSave)
        context.beforeSave();
    // A program that knows nothing of the lock may have come between: what
    // it opened or saved is never overwritten.
    if (const QString held = workbook::spreadsheetLockFile(path); !held.isEmpty())
        return {false, heldOpenRefusal(path, held)};
    // This refuses the save when the file on disk is no longer the one that was loaded.
    if (!doc->isUnchangedOnDisk(path))
        return {false, QStringLiteral("报表 ") + shown(path) +
                           QStringLiteral(
                               " 在帐转表期间被别的程序改过，这次帐转表的结果没有保存，请重新做帐转表。")};
    if (!doc->save(path, &error))
        return {false, QStringLiteral("报表文件无法保存：") + error};
    return {true, QStringLiteral("帐转表完成     ")};
}

QString report_right_refusal(const SysPublic& state) {
    // An empty text means the right is held.
    return state.hasRight(right_flag::reports) ? QString() : kNoRightText;
}

RunOutcome run_report(db::Connection& connection, const QString& path, const QString& setName, int year,
                      const QString& periodItem, const SysPublic& state) {
    if (const QString refusal = report_right_refusal(state); !refusal.isEmpty())
        return {false, refusal};
    // An unknown period item is refused before the ledger is touched.
    const auto months = months_of(periodItem);
    if (!months)
        return {false, QStringLiteral("没有这个期间：") + periodItem};
    CallContext context;
    context.setName = setName;
    context.year = year;
    // Trimming makes the sheet name "3月" even when the dialog hands back " 3月".
    context.period = periodItem.trimmed();
    context.firstMonth = months->first;
    context.lastMonth = months->second;
    // The connection is captured by reference. This holds because the run finishes before this
    // function returns.
    context.amounts = [&connection](const AmountRequest& r) {
        return r.cashflow
                   ? cashflow_item_total(connection, r.code, r.year, r.firstMonth, r.lastMonth, r.function)
                   : report_function_value(connection, r.code, r.year, r.firstMonth, r.lastMonth, r.function);
    };
    // Every figure of one run comes from one state of the set, without
    // holding up another desktop's save.
    const db::ConsistentRead reading(connection);
    return run_report(path, context);
}

} // namespace ledger::reports
