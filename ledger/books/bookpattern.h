#pragma once
// The book pattern every book of the general ledger follows: a condition
// dialog, made once and only hidden when closed, that checks the period and
// builds the book; and a result window below the main window's tool area
// that shows the book's rows, opens the voucher of a row, prints, and shows
// the conditions again. A book derives both and adds its own conditions,
// columns and buttons.

#include "core/printservice.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace controls {
class ButtonEdit;
class DBGrid;
class SpinEdit;
} // namespace controls
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

namespace ledger {
class BookRowSet;
}

namespace books {

inline const QString kVoucherModified = QStringLiteral("pz_modified");

// What a condition dialog asks of the period, with the captions its window
// gives them: the year (1900..2050, moved by its arrows only) and a range of
// months, one month, or one entry of a list of periods.
struct PeriodAsk {
    enum class Span { Months, Month, Entry };
    Span span = Span::Months;
    QString yearCaption = QStringLiteral("会计年度：");
    QString periodCaption = QStringLiteral("会计期间：");
    QString between = QStringLiteral("月  至"); // between the first and the last month
    QString after = QStringLiteral("月");       // after the (last) month
    int monthWidth = 0;  // month entries right-aligned in this many characters (" 1", "   1")
    QStringList entries; // Span::Entry: the periods; the first twelve are the months
    QString frame;       // a frame of this caption around the period
    // The current period at every showing; else only at the first, and the
    // operator's choice stays for the next.
    bool proposeEveryShowing = false;
    // The refusal of a (start) month before the set's opening month, asked
    // before the book's own checks; none when empty.
    QString beforeOpening;
};

// The month dialog "选择月份" of the asset queries and the salary sheets: a
// year and one month, refused before the set's opening month.
PeriodAsk monthAsk();

// The condition dialog.
class BookDialog : public QDialog {
    Q_OBJECT
public:
    // Books of the detail type refuse a start period outside the set's
    // opening and current period; the others check their own. Books that
    // select by voucher date ask no year or months at all.
    enum class PeriodCheck { StartMonth, Own, DateRange };

    BookDialog(const QString& caption, PeriodCheck check, QWidget* parent = nullptr);
    BookDialog(const QString& caption, const PeriodAsk& ask, QWidget* parent = nullptr);

    int year() const;
    int startMonth() const;
    int endMonth() const;
    void setPeriod(int year, int startMonth, int endMonth);
    // Span::Entry: the period chosen, as its list shows it.
    QString entry() const;

    // The current period proposed: at the first showing, or at every one,
    // and at the first after another login (a change of set or operator),
    // which also empties the account fields: the choices made under one
    // login mean nothing in another set.
    virtual void FormShow();
    // Proposes the period and waits for the dialog (through the dialog seam).
    int showModal();
    // "确定": the period check, then the book's own checks and build; the
    // dialog hides (or, when freed on close, closes) once the book is built
    // and stays as it is otherwise.
    void BitBtn1Click();
    void BitBtn2Click(); // "取消"

    controls::SpinEdit* dxSpinEdit1 = nullptr;
    QComboBox* ComboBox2 = nullptr; // start month (the month, the period entry)
    QComboBox* ComboBox3 = nullptr; // end month (none when one month is asked)
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    // Rows of the book's own conditions go below the period.
    QFormLayout* conditions() const { return m_conditions; }
    // A book of one month: the end month is not asked (it follows the start).
    void setSingleMonth();
    // A field for an account code of the open set, typed or picked; emptied
    // at the first showing after another login.
    controls::ButtonEdit* accountField(const QString& name);
    // Builds the book; false (after its own message) leaves the dialog open.
    virtual bool build() = 0;
    // The progress bar after `done` of `total` accounts.
    void progress(int done, int total);
    void beginProgress();
    void endProgress();

    void showEvent(QShowEvent* event) override;

private:
    void setUp(const QString& caption, bool withPeriod);
    void addPeriod();
    void ComboBox2Change();
    void ComboBox3Change();

    PeriodCheck m_check;
    PeriodAsk m_ask;
    quint32 m_login = 0; // sys().login_serial when the dialog last proposed its conditions
    QList<controls::ButtonEdit*> m_accountFields;
    QFormLayout* m_conditions = nullptr;
    QList<QWidget*> m_endMonthPart; // the end month and its labels
};

struct VoucherKey {
    int year = 0;
    int month = 0;
    int number = 0;
};

// Runs `fill` for a result window and shows the window in front; a
// database error is shown instead and gives false (what the window showed
// before stays).
bool fillAndShow(QWidget* window, const std::function<void()>& fill);
// Shows the chart of accounts in its picking mode over `window` and waits;
// the picked code, or empty text when nothing was picked (also when the
// chart is not part of the program). The picked name is left in
// sys().return_text2.
QString pickAccount(QWidget* window);

// Opens a voucher in the voucher form by its key and waits for it; true
// when the form hands back that vouchers were changed. Nothing opens when
// the form is not part of the program.
bool openVoucher(const VoucherKey& key);

// The result window.
class BookWindow : public QWidget {
    Q_OBJECT
public:
    // The window reads on `connection` (the open set when none is given).
    BookWindow(const QString& caption, const QString& conditionDialog, db::Connection* connection = nullptr,
               QWidget* parent = nullptr);
    ~BookWindow() override;

    db::Connection& connection() const { return *m_connection; }

    // The year and period labels, also the print parameters.
    void setPeriodLabels(int year, int firstMonth, int lastMonth);
    // Books that select by voucher date show no year or period.
    void setPeriodPanelVisible(bool visible);

    // "查询条件": shows the condition dialog, without waiting unless the
    // book asks it to be modal.
    virtual void BitBtn1Click();
    void BitBtn2Click();         // "显示凭证", also a double-click on a grid
    virtual void BitBtn3Click(); // "打印预览"
    void BitBtn5Click();         // "返回"

    // The shading ordinal of a shown row (as setRowOrdinals gave it), -1
    // when the book shades nothing; and the colour it gives (invalid: the
    // grid's own).
    virtual int hh(int row) const;
    void setRowOrdinals(std::vector<int> ordinals) { m_hh = std::move(ordinals); }
    QColor rowColor(int row) const;
    static QColor shade(int hh);

    // Where the window stands: at the left edge below the main window's
    // tool area, as wide as the main window and as high as its client part.
    void place();
    // The keyboard goes to the grid shown: when the window opens and after
    // anything that took it to a button.
    void focusGrid();

    QLabel* Label4 = nullptr; // year
    QLabel* Label5 = nullptr; // period
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    db::Query* ADOQuery1 = nullptr; // the rows shown, in memory only
    db::DatasetModel* model() const { return m_model; }

protected:
    QHBoxLayout* topPanel() const { return m_top; }
    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* buttons() const { return m_buttons; }
    // Adds a bottom button before "返回".
    QPushButton* addButton(const QString& caption);
    // "查询条件" shows the condition dialog modally.
    void setModalConditions(bool modal) { m_modalConditions = modal; }
    // A read-only grid on the shown rows, shaded by hh, opening the voucher
    // of a row on a double-click.
    controls::DBGrid* addGrid();

    // The voucher of the current row; none for rows without a voucher number
    // and in books whose rows have no voucher key.
    virtual std::optional<VoucherKey> currentVoucher() const;
    // The voucher line of the current row (`account.id`) in books whose rows
    // are voucher lines, so that "显示凭证" opens the voucher the row shows
    // and not whichever voucher holds its number since another desktop
    // renumbered the month or saved the voucher again; none in other books.
    virtual std::optional<qint64> currentLine() const;
    // Shows the condition dialog and waits for it.
    void showConditionsModally();
    // Builds the book again with the conditions of its last run.
    virtual void rebuild() = 0;
    virtual QString printKey() const = 0;
    // Runs work of a handler; a database error ends it with the error box,
    // and what was shown before stays.
    void guarded(const std::function<void()>& work);
    // The columns the book shows, for a built-in template laid out at print
    // time; none by default.
    virtual QList<ListColumn> shownColumns() const;
    // The print request with the book's parameters, then the print service:
    // for the rows shown, or for a row set of every account's book, which
    // the service lays out page by page as it prints.
    void printRows(db::Query* rows, const QString& formKey);
    void printBooks(const ledger::BookRowSet& rows, const QString& formKey, int currentRow = -1);
    // Name and value of each print parameter: by default "会计年度" and
    // "期间" from the year and period labels.
    virtual PrintParameters printParameters() const;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    db::Connection* m_connection;
    QString m_conditionDialog;
    bool m_modalConditions = false;
    std::vector<int> m_hh;
    db::DatasetModel* m_model = nullptr;
    QList<QWidget*> m_periodPanel;
    QHBoxLayout* m_top = nullptr;
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

// The top-level window of that name, or nullptr.
QWidget* findWindow(const QString& name);
// Shows a result window after a build, in front.
void showResult(QWidget* window);

} // namespace books
