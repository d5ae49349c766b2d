#pragma once
// What every window shares: one process-wide record of the login state, the
// values windows hand to each other, the attributes of the last code lookup
// and the print request; and the small public routines every window uses.

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;

namespace db {
class Connection;
}

struct SysPublic {
    // Login state.
    QString exe_dir;       // program folder, no trailing separator
    QString base_conn_str; // connection string up to and including "Initial Catalog="
    quint16 open_year = 0, open_month = 0;
    quint16 cur_year = 0, cur_month = 0;
    qint16 cur_period = 0; // cur_year * 12 + cur_month, always set together
    std::array<qint32, 6> code_len{};
    QString operator_name;
    qint32 operator_id = 0;
    QString set_code;
    QString set_name;
    qint32 opt_same_reviewer = 0;
    qint32 opt_edit_others = 0;
    QString right_entry;
    // The right flags granted at the last login: bit n-1 for `bz`n of the
    // operator's `czyxx` row. Rules that need a right test it here, so a
    // window left open from an earlier login can do no more than the
    // operator now logged in may.
    std::uint32_t rights = 0;
    // Counts the logins of the run (moved each time an operator's rights are
    // applied: a login, a change of operator or of set, a restore). A window
    // kept hidden across logins compares it to know that what it holds was
    // chosen under an earlier one.
    quint32 login_serial = 0;

    // Hand-over values.
    QString dialog_result;
    quint16 open_mode = 0;
    QString return_text;
    QString return_text2;
    qint32 return_number = 0;
    quint16 voucher_year = 0, voucher_month = 0, voucher_no = 0;

    // Last lookup.
    quint8 lookup_result = 0;
    QString lookup_name;
    quint8 lookup_class = 0;
    quint8 lookup_direction = 0;
    quint8 lookup_level = 0;
    quint8 lookup_dept_flag = 0, lookup_project_flag = 0, lookup_currency_flag = 0;
    QString lookup_currency;

    // Print request.
    QString print_form_key;
    qint32 print_param_count = 0;
    std::array<QString, 5> print_param_name;
    std::array<QString, 5> print_param_value;

    // Moves the current period; the three values only ever change together.
    void setCurrentPeriod(int year, int month);
    // Whether the logged-in operator holds `bz`flag (1..30).
    bool hasRight(int flag) const;
};

// The right flags that rules check themselves (the `bz` number of `czyxx`).
namespace right_flag {
inline constexpr int entry = 1;         // 会计凭证录入、修改
inline constexpr int review = 3;        // 凭证审核、重排凭证号
inline constexpr int posting = 4;       // 凭证登帐、月末结转
inline constexpr int payroll = 7;       // 工资录入、修改
inline constexpr int payrollQuery = 8;  // 工资信息查询
inline constexpr int assets = 9;        // 固资录入、修改
inline constexpr int depreciation = 10; // 月末计提折旧
inline constexpr int assetQuery = 11;   // 固资查询
inline constexpr int baseData = 13;     // 帐务基础资料
inline constexpr int backup = 14;       // 帐套备份、恢复
inline constexpr int operators = 15;    // 操作员授权
inline constexpr int usageLog = 16;     // 管理上机日志
inline constexpr int reports = 17;      // 会计报表
// Every flag bz1..bz30.
inline constexpr std::uint32_t all = 0x3fffffffu;
} // namespace right_flag

// The refusal of a function the logged-in operator has no right to.
inline const QString kNoRightText = QStringLiteral("您没有使用授权！  ");

// The one record of the run.
SysPublic& sys();
// Back to the empty state of a fresh start (tests).
void resetSys();

// Message boxes. Texts are passed whole, trailing blanks included.
bool ask_confirm(const QString& text); // "操作确认", Yes/No, default No
bool ask_yes_no(const QString& text);  // "操作确认", Yes/No, default Yes
void show_info(const QString& text);   // "提示信息", OK
// The error box for failures the windows do not handle themselves (a
// database error): caption the product name, critical icon, OK (errorbox.h).
void show_error(const QString& text, QWidget* parent = nullptr);

// First and last day of an accounting month.
QDate period_first_day(int year, int month);
QDate period_last_day(int year, int month);

// The departments in code order, code `bmbm` then name `bmmc`: the one
// statement of every department list, filter and picker.
QString department_list_sql();

// True when the department code exists and has no sub-departments; sets
// lookup_result (1 detail, 2 has sub-departments, 3 not found) and lookup_name.
bool is_detail_department(const QString& code);

// Appends one row to the usage log; silent once the log holds 20000 rows.
void write_usage_log(const QString& text);
// The same on any connection to a set; true when a row was added.
bool append_usage_log(db::Connection& connection, const QString& operatorName, const QString& text,
                      const QDateTime& at);

// Where the caption and the first three status-bar panels go: the main
// window registers itself (an empty sink shows nothing).
using StatusSink = std::function<void(const QString& caption, const QStringList& panels)>;
void set_status_sink(StatusSink sink);
// Hands the set, the period and the operator of the login state to the
// status sink: "帐套：", "会计期间：" and "操作员：".
void refresh_status_bar();

// True when the application owns a window of exactly this name.
bool is_form_open(const QString& name);
// That window, or nullptr.
QWidget* find_form(const QString& name);
// The window of that name when it is a W, else the one `make()` returns
// (null when it makes none), given the name.
template <typename W, typename Make> W* find_or_make_form(const QString& name, Make make) {
    W* w = qobject_cast<W*>(find_form(name));
    if (!w) {
        w = make();
        if (w)
            w->setObjectName(name);
    }
    return w;
}
// Where the voucher form and every result window stand on each showing: at
// the left edge 50 pixels from the top, the main window's width less 8 and
// its height less 58 (the size only when there is a main window). Such a
// window is placed once before it is first shown, so that its frame's corner
// stays where it is put.
void place_result_window(QWidget* window);
// The size of the main window, which place_result_window() sizes from: the
// main window registers itself (an empty one: no main window).
using MainWindowSize = std::function<QSize()>;
void set_main_window_size(MainWindowSize size);

inline constexpr char kProductName[] = "Quorvane";
