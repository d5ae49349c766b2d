/*
 * Shows the report formula help in a read-only text window that stays on top and frees itself when
 * closed. The constructor fills a plain text box from helpText() and places the window with
 * place_result_window before it first appears. showEvent places it again on each show the program
 * asks for.
 */
#include "ledger/reports/baobiao3.h"

#include "core/syspublic.h"
#include "ledger/engine/reportfunctions.h"

#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

Tbaobiao3::Tbaobiao3(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    // Closing the window deletes it, so a pointer kept elsewhere to this window is dangling once
    // it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("公式说明"));
    auto* layout = new QVBoxLayout(this);
    text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setPlainText(helpText());
    layout->addWidget(text);
    // Placed before it is first made, so that the window manager keeps the
    // frame's corner there and nothing else centres it meanwhile.
    place_result_window(this);
}

void Tbaobiao3::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, such as restoring after minimising. Only
    // shows the program asks for move the window back to its place.
    if (!event->spontaneous())
        place_result_window(this);
    QWidget::showEvent(event);
}

QString Tbaobiao3::helpText() {
    namespace rf = ledger::report_function;
    QStringList l;
    l << QStringLiteral("帐转表公式说明") << QString();
    l << QStringLiteral("一、帐务公式：ASC(\"ZW,科目编码,函数名\")");
    // The listed function names are the same report_function constants that reportbook.cpp accepts
    // in kFunctions, so each example shown here is a call the run accepts.
    for (const QString& f :
         {rf::yearOpening, rf::periodOpening, rf::periodClosing, rf::periodDebit, rf::periodCredit,
          rf::yearDebit, rf::yearCredit, rf::transferInPeriod, rf::transferInYear, rf::subYearOpeningDebit,
          rf::subYearOpeningCredit, rf::subPeriodOpeningDebit, rf::subPeriodOpeningCredit,
          rf::subPeriodClosingDebit, rf::subPeriodClosingCredit})
        l << QStringLiteral("    ASC(\"ZW,1001,") + f + QStringLiteral("\")");
    l << QStringLiteral("    “本期损益结转”和“本年损益结转”取自结转损益生成的凭证。") << QString();
    l << QStringLiteral(
             "二、现金流量公式：ASC(\"XJ,现金流量项目编码,流入\")、ASC(\"XJ,现金流量项目编码,流出\")")
      << QStringLiteral("    如 ASC(\"XJ,1001001,流入\")") << QString();
    l << QStringLiteral("三、表头公式：ASC(\"帐套名称\")、ASC(\"期间\")") << QString();
    l << QStringLiteral("四、上年数：在引号内加“,1”，如 ASC(\"ZW,1001,期末余额,1\")") << QString();
    l << QStringLiteral(
             "公式可以用 + - * / 和括号组合，如 ASC(\"ZW,1001,年初余额\")+ASC(\"ZW,1002,年初余额\")。")
      << QStringLiteral("以“=”开头的单元格是电子表格自己的公式，帐转表不改动，由电子表格程序计算。")
      << QStringLiteral("报表文件是 .xlsx 格式，可以用 LibreOffice Calc 或 Microsoft Excel 编辑。");
    // Lines are joined with '\n', and the empty QString entries give the blank lines between
    // sections.
    return l.join(u'\n');
}
