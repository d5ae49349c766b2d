#pragma once
// One accounting voucher as the voucher form holds it: the header, the lines
// and the form state, with the rules that check, number, save and delete it.
// No window here: the form shows the outcome's message, asks the questions
// through the callbacks it passes, and moves the focus as the outcome says.

#include "core/syspublic.h"
#include "platform/db/connection.h"
#include "platform/money/money.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ledger {

struct VoucherKey {
    quint16 kjnf = 0, kjyf = 0, pzbh = 0;
    bool operator==(const VoucherKey&) const = default;
};

// One line of `account`, the columns the form edits and the save fills.
struct VoucherLine {
    QString itembm;
    QString pzzy;
    Money jfje, dfje;
    Money wbjf, wbdf;
    Rate hl;
    QString bmbm, xmbm;
    QString grwlbm, dwwlbm;
    QString pzly;
    quint8 xjllcf = 0;
    // As loaded; empty on a line appended since. The save writes them.
    QString zd, fh, jz;
    quint8 fhbz = 0, jzbz = 0;
    // Written by the save.
    qint16 pzfl = 0;
    QString dfkm;
    // Read from the database (removing it sets the lines-removed flag).
    bool stored = false;
    bool isBlank() const { return itembm.trimmed().isEmpty(); }
    bool operator==(const VoucherLine&) const = default;
};

struct VoucherHeader {
    quint16 number = 0; // 0..9999
    QDate date;         // invalid: no date entered
    qint16 attachments = 0;
};

// Where the form puts the focus after a refusal.
enum class VoucherFocus { None, Grid, AccountColumn, DebitColumn, SummaryColumn, Date, Number };

struct VoucherOutcome {
    bool ok = true;
    QString message; // for show_info; empty when nothing is to be shown
    VoucherFocus focus = VoucherFocus::None;
    int line = 0;         // 1-based line the message is about, 0 for the header
    bool written = false; // something was written to the database

    static VoucherOutcome success(bool written = false);
    static VoucherOutcome refused(const QString& text, VoucherFocus focus = VoucherFocus::None, int line = 0);
};

// Asked with the question text; true means Yes.
using Question = std::function<bool(const QString& text)>;

class Voucher {
public:
    enum State { New = 1, Stored = 2 };
    enum SearchKind { Last = 0, Previous = 1, Next = 2 };

    // Runs on `connection` with `state` (login state and hand-over values).
    explicit Voucher(db::Connection& connection, SysPublic& state = sys());

    // --- the voucher -----------------------------------------------------
    VoucherHeader header;
    std::vector<VoucherLine> lines;

    // --- form state -------------------------------------------------------
    State state() const { return m_state; }
    VoucherKey loadedKey() const { return m_loadedKey; }
    QDate loadedDate() const { return m_loadedDate; }
    qint16 loadedAttachments() const { return m_loadedAttachments; }
    bool reviewed() const { return m_reviewed; }
    bool posted() const { return m_posted; }
    bool linesRemoved() const { return m_linesRemoved; }
    // Built by the last validation.
    Money debitSum() const { return m_debitSum; }
    Money creditSum() const { return m_creditSum; }
    QString firstDebitAccount() const { return m_firstDebit; }
    QString firstCreditAccount() const { return m_firstCredit; }

    // A new voucher: the proposed date (kept when the date shown lies in or
    // after the current period, else today when today lies in it, else the
    // last-but-one day of the current month), the month's next number, no
    // attachments and ten blank lines.
    void startNew(const QDate& today = QDate::currentDate());
    // Proposes the number for a new voucher after its date changed to one in
    // or after the current period; false (number left alone) otherwise.
    bool proposeNumber();
    // Loads a stored voucher, its lines in line order. False when the key has
    // no lines (the voucher is then left as it was).
    bool load(const VoucherKey& key);

    // Anything to save: a new voucher always; a stored one when a stored line
    // was removed, a line was added (and is still there), a stored line
    // differs from what was loaded or saved, or the header's number, date or
    // attachments differ from the loaded ones. A value typed over with the
    // same value is no change.
    bool is_pz_modified() const;
    // Removes a line (a stored one sets the lines-removed flag).
    void removeLine(int index);
    // Drops the lines without account; false when no line is left.
    bool delete_false_row();
    // The rule on other operators' vouchers, shared by the save, adding and
    // removing lines and the delete: a refusal, or nothing when allowed.
    std::optional<VoucherOutcome> othersVoucherRefusal() const;
    // The voucher's preparer: the `zd` its stored lines carry.
    QString preparer() const;

    // The line and header checks in their order; builds the sums and the
    // first debit- and credit-side accounts. `askForeign` answers the
    // foreign-amount question (No ends the check).
    VoucherOutcome input_vali_pz(const Question& askForeign);
    // The whole save: rights, the others' rule, blank lines, the checks, then
    // numbering and every line written in one transaction. A voucher reviewed
    // or posted since it was loaded, changed or deleted by another desktop
    // since (its lines are no longer the ones loaded), or a number taken
    // meanwhile, is refused inside that transaction, the lines kept as they
    // are. On a database failure nothing is written, the
    // lines stay as they were and the outcome says so.
    VoucherOutcome save_pz(const Question& askForeign);
    // The voucher delete (rights, the others' rule, reviewed or posted,
    // `confirm` on "是否删除当前凭证? "), in one transaction that deletes
    // only the lines loaded (else it is refused as changed elsewhere); afterwards the
    // form shows the previous voucher of the month, else the next, else a
    // new one.
    VoucherOutcome delete_pz(const Question& confirm);
    // Review in the form, with the review right bz3: `modified` tells whether
    // the form holds unsaved changes. Marks every line of the stored voucher
    // reviewed by the operator, in one transaction and only while it is
    // neither reviewed nor posted (nor the operator's own when the option
    // forbids it) and its lines are still the ones loaded.
    VoucherOutcome review_pz(bool modified);

    // --- numbering and neighbours (also used without a loaded voucher) ----
    // `wanted` when it is not 0 and free in the date's month, else the
    // highest number of that month plus one (1 for an empty month).
    static quint16 max_pzbh(db::Connection& connection, quint16 wanted, const QDate& date);
    // The neighbouring voucher of (year, month): the last, the previous one
    // below `current` or the next one above it, looking one month back (or
    // forward for Next) when the month itself has none.
    static std::optional<VoucherKey> searth_one_pz(db::Connection& connection, int year, int month,
                                                   SearchKind kind, quint16 current);

private:
    bool inOrAfterCurrentPeriod(const QDate& date) const;
    void blankLines(int count);
    // The stored rows of the lines, filled as the save writes them.
    std::vector<VoucherLine> filledLines() const;
    void writeLines(const std::vector<VoucherLine>& filled, quint16 number);
    // The voucher right, then the rule on others' vouchers.
    std::optional<VoucherOutcome> changeRefusal() const;
    void showAfterDelete();
    // The ids of the lines under `key` now, in id order.
    std::vector<qint64> storedIds(const VoucherKey& key) const;
    // Asked under the write lock: the lines under the loaded key are still
    // the ones this form loaded or last saved (a re-save gives new ids, a
    // delete leaves none, and a voucher saved in its place has others).
    bool linesChangedElsewhere() const;

    db::Connection& m_connection;
    SysPublic& m_sys;
    State m_state = New;
    VoucherKey m_loadedKey;
    QDate m_loadedDate;
    qint16 m_loadedAttachments = 0;
    bool m_reviewed = false;
    bool m_posted = false;
    bool m_linesRemoved = false;
    std::vector<qint64> m_loadedIds; // `account.id` of the stored lines, in id order
    // The stored lines as loaded or last written, in line order.
    std::vector<VoucherLine> m_storedLines;
    Money m_debitSum, m_creditSum;
    QString m_firstDebit, m_firstCredit;
};

// The texts of the voucher rules, trailing blanks included.
namespace voucher_text {
inline const QString noRight = QStringLiteral("您没有凭证修改权限   ");
inline const QString othersVoucher = QStringLiteral("不能修改他人制的凭证！     ");
inline const QString notDetail = QStringLiteral("行 必须是明细科目");
inline const QString bothSides = QStringLiteral("行 借方和贷方只能有一方不为0");
inline const QString foreignMismatch = QStringLiteral("行 外币金额乘汇率不等于本位币金额,是否继续？");
inline const QString neitherSide = QStringLiteral("行 借方和贷方不能都为0");
inline const QString noSummary = QStringLiteral("行 必须填写摘要");
inline const QString noDate = QStringLiteral("必须输入凭证日期");
inline const QString beforePeriod = QStringLiteral("不能录入当前会计月份之前的凭证");
inline const QString numberZero = QStringLiteral("凭证号必须大于0");
inline const QString unbalanced = QStringLiteral("借方和贷方金额不平");
inline const QString reviewedOrPosted = QStringLiteral("已复核或登帐的凭证不能修改 ");
inline const QString numberUsed = QStringLiteral("凭证号已使用,请修改凭证号 ");
inline const QString deleteReviewedOrPosted = QStringLiteral("已复核或登帐的凭证不能删除 ");
inline const QString confirmDelete = QStringLiteral("是否删除当前凭证? ");
inline const QString saveFailed = QStringLiteral("凭证保存失败，请重新保存");
inline const QString deleteFailed = QStringLiteral("凭证删除失败");
inline const QString modified = QStringLiteral("pz_modified");
// Review in the form.
inline const QString reviewSaveFirst = QStringLiteral("修改保存后再复核   ");
inline const QString reviewPosted = QStringLiteral("该凭证已经登帐   ");
inline const QString reviewDone = QStringLiteral("该凭证已经复核过   ");
inline const QString reviewOwn = QStringLiteral("复核、制单不能是同一个人   ");
inline const QString reviewFailed = QStringLiteral("凭证复核失败");
// Our own: the lines under the voucher's key are no longer those the form
// loaded (another desktop saved, deleted or replaced the voucher).
inline const QString changedElsewhere =
    QStringLiteral("该凭证已被其他操作员修改或删除，请重新打开后再操作。");
// The amounts a save keeps within the range, as the form labels them.
inline const QString debitField = QStringLiteral("借方金额");
inline const QString creditField = QStringLiteral("贷方金额");
inline const QString foreignField = QStringLiteral("外币金额");
inline const QString debitTotalField = QStringLiteral("借方合计");
inline const QString creditTotalField = QStringLiteral("贷方合计");
// "第" N and the line text.
QString lineMessage(int line, const QString& text);
} // namespace voucher_text

} // namespace ledger
