#include "ledger/base/departments.h"

namespace ledger {

const CodeDictionary& department_codes() {
    static const CodeDictionary d = [] {
        CodeDictionary c;
        c.table = QStringLiteral("bmbm");
        c.codeColumn = QStringLiteral("bmbm");
        c.nameColumn = QStringLiteral("bmmc");
        c.levelLength = 2;
        c.maxLevels = 3;
        c.tooDeep = QStringLiteral("代码最多3级。");
        c.usedNoChild = QStringLiteral("编码已使用不能增加下级。");
        c.summaryDelete = QStringLiteral("     不能删除汇总编码。");
        c.tailLength = QStringLiteral("每级编码长度为2位");
        c.emptyName = QStringLiteral("请输入部门名称");
        c.taken = QStringLiteral("编码已经被使用");
        const QString column = QStringLiteral("bmbm");
        const QString used = QStringLiteral("已使用不能删除。");
        // Voucher lines, openings, employees and cards name detail
        // departments, so a department they name takes no sub-department:
        // the year-end carries the openings of detail departments only and
        // would lose this one's. The depreciation records are history.
        c.uses = {
            {QStringLiteral("account"), column, QStringLiteral("     编码已使用不能删除。"), false, true},
            {QStringLiteral("bmqc"), column, used, false, true},
            {QStringLiteral("gz_ygzd"), column, used, false, true},
            {QStringLiteral("gdzc_kp"), column, QStringLiteral("固资卡片已使用不能删除。  "), true, true},
            {QStringLiteral("gdzc_zjjl"), column, QStringLiteral("折旧已使用不能删除。  "), true},
        };
        return c;
    }();
    return d;
}

} // namespace ledger
