#include "windows.h"

#include "about.h"
#include "assetwindows.h"
#include "basewindows.h"
#include "bookwindows.h"
#include "calcu.h"
#include "cashflowwindows.h"
#include "cppzh.h"
#include "czyxx.h"
#include "daohang.h"
#include "formfactory.h"
#include "fymjz.h"
#include "jzsy.h"
#include "login.h"
#include "login1.h"
#include "login2.h"
#include "mmxg.h"
#include "payrollwindows.h"
#include "printform.h"
#include "printservice.h"
#include "reportwindows.h"
#include "reviewwindows.h"
#include "setbackup_ui.h"
#include "sjlog.h"
#include "voucherwindows.h"
#include "ymjz.h"
#include "ztxx.h"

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
