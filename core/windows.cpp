/*
 * Registers each window class under its class name with a factory that makes a new instance. It
 * registers two menu items as actions, leaves other subsystems to their own register functions,
 * and sets the default print template for the usage log. The names given here are the ones the
 * factory is asked for.
 */
#include "core/windows.h"

#include "assets/assetwindows.h"
#include "core/about.h"
#include "core/calcu.h"
#include "core/czyxx.h"
#include "core/daohang.h"
#include "core/formfactory.h"
#include "core/login.h"
#include "core/login1.h"
#include "core/login2.h"
#include "core/mmxg.h"
#include "core/printform.h"
#include "core/printservice.h"
#include "core/setbackup_ui.h"
#include "core/sjlog.h"
#include "core/ztxx.h"
#include "ledger/base/basewindows.h"
#include "ledger/books/bookwindows.h"
#include "ledger/cashflow/cashflowwindows.h"
#include "ledger/closing/cppzh.h"
#include "ledger/closing/fymjz.h"
#include "ledger/closing/jzsy.h"
#include "ledger/closing/ymjz.h"
#include "ledger/reports/reportwindows.h"
#include "ledger/review/reviewwindows.h"
#include "ledger/voucher/voucherwindows.h"
#include "payroll/payrollwindows.h"

void register_windows() {
    formfactory::registerWindow(QStringLiteral("Tdaohang"), [] { return new Tdaohang; });
    formfactory::registerWindow(QStringLiteral("TAbout"), [] { return new TAbout; });
    formfactory::registerWindow(QStringLiteral("Tcalcu"), [] { return new Tcalcu; });
    formfactory::registerWindow(
        QStringLiteral("Tprintform"), [] { return new Tprintform; }, true);
    formfactory::registerWindow(QStringLiteral("Tlogin"), [] { return new Tlogin; });
    formfactory::registerWindow(QStringLiteral("Tlogin1"), [] { return new Tlogin1; });
    formfactory::registerWindow(QStringLiteral("Tlogin2"), [] { return new Tlogin2; });
    formfactory::registerWindow(QStringLiteral("Tczyxx"), [] { return new Tczyxx; });
    formfactory::registerWindow(QStringLiteral("Tmmxg"), [] { return new Tmmxg; });
    formfactory::registerWindow(QStringLiteral("Tsjlog"), [] { return new Tsjlog; });
    formfactory::registerWindow(QStringLiteral("Tztxx"), [] { return new Tztxx; });
    formfactory::registerAction(QStringLiteral("MenuItem63"), [] { MenuItem63Click(); });
    formfactory::registerAction(QStringLiteral("MenuItem64"), [] { MenuItem64Click(); });
    register_ledger_base_windows();
    register_voucher_windows();

    // The key "sjlog" is the one Tsjlog::BitBtn1Click prints under. Its fields id, czy, title and
    // rq are `sjlog` columns, all present in the viewer's "select * from sjlog". The time format
    // stops at minutes, as write_usage_log stores times cut to the minute.
    registerDefaultTemplate(QStringLiteral("sjlog"), [] {
        return listTemplate(
            QStringLiteral("上机日志"),
            {{QStringLiteral("序号"), QStringLiteral("id"), 200, {}, report::HAlign::Right},
             {QStringLiteral("操作员"), QStringLiteral("czy"), 350, {}, report::HAlign::Left},
             {QStringLiteral("操作内容"), QStringLiteral("title"), 900, {}, report::HAlign::Left},
             {QStringLiteral("时间"), QStringLiteral("rq"), 450, QStringLiteral("yyyy-MM-dd hh:mm"),
              report::HAlign::Center}});
    });
    formfactory::registerWindow(QStringLiteral("Tymjz"), [] { return new Tymjz; });
    formfactory::registerWindow(QStringLiteral("Tfymjz"), [] { return new Tfymjz; });
    formfactory::registerWindow(QStringLiteral("Tjzsy"), [] { return new Tjzsy; });
    formfactory::registerWindow(QStringLiteral("Tcppzh"), [] { return new Tcppzh; });
    register_book_windows();
    register_review_windows();
    register_cashflow_windows();
    register_assets_windows();
    register_payroll_windows();
    register_report_windows();
}
