/*
 * Holds the program's function table, plus the tool bar and navigation lists, which point into it
 * by component name. build makes the menu table once, in menu order with separators, and table,
 * find and menus read it. toolButtons and navigation each hold a fixed list of captions and
 * component names and reach the table only through those names. instanceName turns a window class
 * name into the object name its instance gets.
 */
#include "core/functions.h"

namespace functions {

namespace {

// Top-level menu captions, with & marking the keyboard accelerator; every row repeats its menu's
// caption, and menus() groups items by that caption.
const QString kDaily = QStringLiteral("日常帐务(&D)");
const QString kBooks = QStringLiteral("帐本查询(&F)");
const QString kAux = QStringLiteral("辅助核算(&A)");
const QString kPayroll = QStringLiteral("工资管理(&P)");
const QString kAssets = QStringLiteral("固定资产(&T)");
const QString kBase = QStringLiteral("基础资料(&I)");
const QString kSystem = QStringLiteral("系统维护(&S)");
const QString kHelp = QStringLiteral("帮助(&H)");
const QString kCalc = QStringLiteral("计算器(&C)");

// Converts the UTF-8 literals of one row into a Function, so each row of the table stays a single
// call.
Function item(const QString& menu, const char* caption, const char* component, const char* opens, How how,
              const char* right, const char* log) {
    // Field order follows Function: menu, caption, component, opens, how, right, log.
    return Function{menu, QString::fromUtf8(caption), QString::fromUtf8(component), QString::fromUtf8(opens),
                    how,  QString::fromUtf8(right),   QString::fromUtf8(log)};
}

// A separator has every text empty, so isSeparator holds, find can never return it, and no right
// or log applies to it.
Function separator(const QString& menu) {
    return Function{menu, {}, {}, {}, How::None, {}, {}};
}

// Row order is menu order: menus() lists each menu at its first row, so one menu's rows must stay
// together. The menus must also appear here in the order they are shown. Auto rows name windows
// that are also in formfactory::autoCreationOrder; Single and Modal rows name classes opened on
// demand; rows with How None and no class open no window. Several rows share one right, so one
// operator flag enables a group; bz2, for example, covers voucher query and all four book queries.
QList<Function> build() {
    using enum How;
    return {
        item(kDaily, "会计凭证录入", "N70", "Tzw_kjpz", Auto, "bz1", "进入录入凭证"),
        item(kDaily, "会计凭证查询", "N71", "Tpzcx1", Single, "bz2", ""),
        item(kDaily, "会计凭证复核", "N72", "Tpzsh1", Single, "bz3", "进入复核凭证"),
        item(kDaily, "结转损益", "N73", "Tjzsy", Single, "bz1", "进入结转损益"),
        separator(kDaily),
        item(kDaily, "凭证登帐", "N76", "Tpzjz", Single, "bz4", "进入凭证登帐"),
        separator(kDaily),
        item(kDaily, "科目汇总", "N78", "Tkmhz1", Single, "bz5", ""),
        item(kDaily, "试算平衡表", "N79", "Tphb1", Single, "bz5", ""),
        separator(kDaily),
        item(kDaily, "月末结帐", "N80", "Tymjz", Modal, "bz4", "进入月末结转"),
        separator(kDaily),
        // The review reversal runs in place and logs on completion itself.
        item(kDaily, "反复核", "N4", "", None, "bz3", ""),
        item(kDaily, "反登帐", "N83", "Tfjz", Modal, "bz4", "进入反登帐"),
        item(kDaily, "反结帐", "N84", "Tfymjz", Modal, "bz4", "进入反结帐"),
        separator(kDaily),
        item(kDaily, "重排凭证号", "N6", "Tcppzh", Modal, "bz3", "重排凭证号"),

        item(kBooks, "日记帐查询", "N85", "Trjz1", Single, "bz2", ""),
        item(kBooks, "明细帐查询", "N86", "Tmxz1", Single, "bz2", ""),
        item(kBooks, "多栏帐查询", "N87", "Tdlz1", Single, "bz2", ""),
        item(kBooks, "总帐查询", "N88", "Tzflz1", Single, "bz2", ""),
        separator(kBooks),
        item(kBooks, "会计报表管理", "N102", "Tbaobiao1", Single, "bz17", "进入会计报表"),
        separator(kBooks),
        item(kBooks, "现金流量代码设置", "N3", "Txjllzd", Single, "bz12", ""),
        item(kBooks, "现金流量初值", "N90", "Txjllcf", Modal, "bz12", ""),
        item(kBooks, "现金流量拆分", "N91", "Txjllgzdg1", Single, "bz12", "进入现金流量拆分"),

        item(kAux, "部门总帐", "N93", "Tbmzz1", Single, "bz6", ""),
        item(kAux, "部门明细", "N94", "Tbmmx1", Single, "bz6", ""),
        item(kAux, "部门科目总帐", "N95", "Tbmkmzz1", Single, "bz6", ""),
        item(kAux, "部门科目明细", "N96", "Tbmkmmx1", Single, "bz6", ""),
        separator(kAux),
        item(kAux, "项目总帐", "N98", "Txmzz1", Single, "bz6", ""),
        item(kAux, "项目明细", "N99", "Txmmx1", Single, "bz6", ""),
        item(kAux, "项目科目总帐", "N100", "Txmkmzz1", Single, "bz6", ""),
        item(kAux, "项目科目明细", "N101", "Txmkmmx1", Single, "bz6", ""),

        item(kPayroll, "员工信息", "MenuItem40", "Tgz_ygzd", Single, "bz7", "进入员工信息"),
        item(kPayroll, "工资项目", "MenuItem41", "Tgz_xmdy", Single, "bz7", "进入工资项目"),
        separator(kPayroll),
        item(kPayroll, "工资数据录入", "MenuItem42", "Tgz_gzlr1", Single, "bz7", "进入工资录入"),
        item(kPayroll, "制作工资凭证", "MenuItem43", "Tgz_zzpz", Single, "bz7", "进入制作工资凭证"),
        separator(kPayroll),
        item(kPayroll, "打印工资条", "MenuItem44", "Tgz_gzt1", Single, "bz8", ""),
        item(kPayroll, "工资发放表", "MenuItem45", "Tgz_gzffb1", Single, "bz8", ""),
        item(kPayroll, "工资汇总表", "MenuItem46", "Tgz_gzhzb1", Single, "bz8", ""),

        item(kAssets, "固定资产类别", "MenuItem48", "Tgdzc_zclb", Modal, "bz9", ""),
        item(kAssets, "增减方式", "MenuItem49", "Tgdzc_zjfs", Modal, "bz9", ""),
        item(kAssets, "使用状况", "MenuItem50", "Tgdzc_syzk", Modal, "bz9", ""),
        separator(kAssets),
        item(kAssets, "固定资产增加", "MenuItem51", "Tgdzc_kp", Modal, "bz9", "进入固资增加"),
        item(kAssets, "固定资产减少", "MenuItem53", "Tgdzc_jc", Single, "bz9", "进入固资减少"),
        separator(kAssets),
        item(kAssets, "月计提折旧", "MenuItem54", "Tgdzc_jtzj", Modal, "bz10", "进入月末折旧"),
        item(kAssets, "制作折旧凭证", "MenuItem55", "Tgdzc_zzpz", Single, "bz10", "进入制作折旧凭证"),
        item(kAssets, "工作量录入", "MenuItem52", "Tgdzc_gzl", Single, "bz10", ""),
        separator(kAssets),
        item(kAssets, "折旧查询（部门）", "MenuItem56", "Tgdzc_zjcx1", Single, "bz11", ""),
        item(kAssets, "折旧查询（类别）", "MenuItem57", "Tgdzc_zjcx_lb1", Single, "bz11", ""),
        item(kAssets, "资产查询（部门）", "MenuItem58", "Tgdzc_zccx_bm1", Single, "bz11", ""),
        item(kAssets, "资产查询（类别）", "MenuItem59", "Tgdzc_zccx_lb1", Single, "bz11", ""),
        item(kAssets, "工作量查询", "MenuItem60", "Tgdzc_gzlcx1", Single, "bz11", ""),
        separator(kAssets),
        item(kAssets, "反计提折旧", "MenuItem61", "Tgdzc_fjtzj", Modal, "bz10", "进入反折旧"),

        item(kBase, "科目字典维护", "MenuItem18", "Tzw_kmzd", Auto, "bz13", ""),
        item(kBase, "科目年初数据", "MenuItem20", "Tkmqc1", Single, "bz13", "进入年期初数据"),
        separator(kBase),
        item(kBase, "凭证摘要", "MenuItem17", "Tzw_zy", Auto, "bz13", ""),
        item(kBase, "外币种类设置 ", "MenuItem19", "Tzw_wb", Modal, "bz13", ""),
        item(kBase, "部门编码维护", "MenuItem21", "Tbmzdnew", Modal, "bz13", ""),
        item(kBase, "项目编码维护", "MenuItem22", "Txmzd", Modal, "bz13", ""),

        // Backup and restore log "完成备份"/"完成恢复" themselves once done.
        item(kSystem, "数据备份", "MenuItem63", "", None, "bz14", ""),
        item(kSystem, "数据恢复", "MenuItem64", "", None, "bz14", ""),
        separator(kSystem),
        item(kSystem, "操作员及授权", "MenuItem65", "Tczyxx", Single, "bz15", "进入授权"),
        item(kSystem, "修改密码", "MenuItem66", "Tmmxg", Modal, "", "进入修改密码"),
        item(kSystem, "上机日志", "MenuItem67", "Tsjlog", Single, "bz16", "查看上机日志"),
        item(kSystem, "帐套信息", "MenuItem68", "Tztxx", Modal, "", ""),
        separator(kSystem),
        item(kSystem, "更换操作员", "MenuItem69", "", None, "", ""),
        item(kSystem, "更换帐套", "MenuItem70", "", None, "", ""),

        item(kHelp, "帮助手册", "N107", "", None, "", ""),
        item(kHelp, "关于我们", "N109", "TAbout", Modal, "", ""),
        item(kHelp, "Marlowood网站", "N1", "", None, "", ""),

        item(kCalc, "计算器(&C)", kCalculatorComponent, "Tcalcu", Single, "", ""),
    };
}

} // namespace

// Built on the first call and kept for the run; the list is const, so the returned reference and
// the pointers from find stay valid.
const QList<Function>& table() {
    static const QList<Function> t = build();
    return t;
}

// A linear scan that returns the first row with the component; an empty name returns null at once,
// so separators are never matched.
const Function* find(const QString& component) {
    if (component.isEmpty())
        return nullptr;
    for (const Function& f : table())
        if (f.component == component)
            return &f;
    return nullptr;
}

// Example: the rows begin with kDaily, so it comes first, and kCalc, used only by the calculator's
// row, comes last; a menu seen again later is not listed twice.
QStringList menus() {
    QStringList out;
    for (const Function& f : table())
        if (!out.contains(f.menu))
            out << f.menu;
    return out;
}

// Tool buttons in display order. Each holds a component, so it tests and runs the same menu item;
// an empty component marks the exit button, which find cannot match.
const QList<ToolButton>& toolButtons() {
    static const QList<ToolButton> buttons = {
        {"SpeedButton8", QStringLiteral("凭证录入"), "N70"},
        {"SpeedButton7", QStringLiteral("凭证复核"), "N72"},
        {"SpeedButton4", QStringLiteral("凭证登帐"), "N76"},
        {"SpeedButton1", QStringLiteral("月末结转"), "N80"},
        {"SpeedButton6", QStringLiteral("会计科目"), "MenuItem18"},
        {"SpeedButton9", QStringLiteral("试算平衡"), "N79"},
        {"SpeedButton2", QStringLiteral("科目汇总"), "N78"},
        {"SpeedButton3", QStringLiteral("会计报表"), "N102"},
        {"SpeedButton10", QStringLiteral("数据备份"), "MenuItem63"},
        {"SpeedButton5", QStringLiteral("退出系统"), ""},
    };
    return buttons;
}

// Seven sections in page order. Labels use the page's own wording, so each link is bound by
// component: 凭证汇总 runs N78, whose menu caption is 科目汇总. Some menu items, such as N4 and the asset
// query items, have no link here.
const QList<NavSection>& navigation() {
    static const QList<NavSection> sections = {
        {QStringLiteral("日常帐务"),
         {{QStringLiteral("凭证录入"), "N70"},
          {QStringLiteral("月末结转"), "N80"},
          {QStringLiteral("凭证复核"), "N72"},
          {QStringLiteral("凭证查询"), "N71"},
          {QStringLiteral("凭证汇总"), "N78"},
          {QStringLiteral("凭证登帐"), "N76"},
          {QStringLiteral("损益结转"), "N73"},
          {QStringLiteral("试算平衡"), "N79"}}},
        {QStringLiteral("帐本查询"),
         {{QStringLiteral("日记帐"), "N85"},
          {QStringLiteral("明细帐"), "N86"},
          {QStringLiteral("多栏帐"), "N87"},
          {QStringLiteral("总   帐"), "N88"},
          {QStringLiteral("会计报表"), "N102"},
          {QStringLiteral("现金流量拆分"), "N91"},
          {QStringLiteral("代码设置"), "N3"},
          {QStringLiteral("现金流量初值"), "N90"}}},
        {QStringLiteral("辅助核算"),
         {{QStringLiteral("部门总帐"), "N93"},
          {QStringLiteral("部门明细帐"), "N94"},
          {QStringLiteral("部门科目总帐"), "N95"},
          {QStringLiteral("部门科目明细帐"), "N96"},
          {QStringLiteral("项目总帐"), "N98"},
          {QStringLiteral("项目明细帐"), "N99"},
          {QStringLiteral("项目科目总帐"), "N100"},
          {QStringLiteral("项目科目明细帐"), "N101"}}},
        {QStringLiteral("工资核算"),
         {{QStringLiteral("员工信息"), "MenuItem40"},
          {QStringLiteral("工资项目"), "MenuItem41"},
          {QStringLiteral("工资数据录入"), "MenuItem42"},
          {QStringLiteral("制作工资凭证"), "MenuItem43"},
          {QStringLiteral("打印工资条"), "MenuItem44"},
          {QStringLiteral("工资发放表"), "MenuItem45"},
          {QStringLiteral("工资汇总表"), "MenuItem46"}}},
        {QStringLiteral("固定资产"),
         {{QStringLiteral("资产增加"), "MenuItem51"},
          {QStringLiteral("资产减少"), "MenuItem53"},
          {QStringLiteral("工作量录入"), "MenuItem52"},
          {QStringLiteral("计提折旧"), "MenuItem54"},
          {QStringLiteral("折旧凭证"), "MenuItem55"}}},
        {QStringLiteral("系统管理"),
         {{QStringLiteral("用户及权限"), "MenuItem65"},
          {QStringLiteral("修改口令"), "MenuItem66"},
          {QStringLiteral("更换操作员"), "MenuItem69"},
          {QStringLiteral("更换帐套"), "MenuItem70"},
          {QStringLiteral("备份数据"), "MenuItem63"},
          {QStringLiteral("恢复数据"), "MenuItem64"},
          {QStringLiteral("帐套信息"), "MenuItem68"},
          {QStringLiteral("查看日志"), "MenuItem67"}}},
        {QStringLiteral("基础数据"),
         {{QStringLiteral("科目字典"), "MenuItem18"},
          {QStringLiteral("科目年初"), "MenuItem20"},
          {QStringLiteral("凭证摘要"), "MenuItem17"},
          {QStringLiteral("外币种类"), "MenuItem19"},
          {QStringLiteral("部门编码"), "MenuItem21"},
          {QStringLiteral("项目编码"), "MenuItem22"}}},
    };
    return sections;
}

// Strips only one leading T: Tpzsh1 gives pzsh1, TAbout gives About, and a name without a leading
// T is returned unchanged.
QString instanceName(const QString& className) {
    return className.startsWith(u'T') ? className.mid(1) : className;
}

} // namespace functions
