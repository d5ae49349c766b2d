/*
 * Describes the cash-flow item table to the generic code dictionary: its table and columns, two
 * characters a level and at most four levels, the messages it shows, and the one table (xjll_gzdg
 * by bm) whose use of a code blocks deleting it.
 */
#include "ledger/cashflow/cashflowitems.h"

namespace ledger {

const CodeDictionary& cashflow_codes() {
    // Built once, on the first call, and shared by every later caller.
    static const CodeDictionary d = [] {
        CodeDictionary c;
        c.table = QStringLiteral("xjll_code");
        c.codeColumn = QStringLiteral("bm");
        c.nameColumn = QStringLiteral("mc");
        c.levelLength = 2;
        c.maxLevels = 4;
        c.tooDeep = QStringLiteral("代码最多4级。");
        c.usedNoChild = QStringLiteral("代码已使用不能增加下级。");
        c.summaryDelete = QStringLiteral("     不能删除汇总代码。");
        c.tailLength = QStringLiteral("每级编码长度为2位");
        c.emptyName = QStringLiteral("请输入项目名称");
        c.taken = QStringLiteral("项目编码已经被使用");
        c.uses = {{QStringLiteral("xjll_gzdg"), QStringLiteral("bm"),
                   QStringLiteral("     代码已使用不能删除。"), false, true}};
        return c;
    }();
    return d;
}

} // namespace ledger
