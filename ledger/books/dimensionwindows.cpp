/*
 * Provides the department and project books: a fixed table of book descriptors, a condition
 * dialog, a result window and a print template. The dialog checks the period, then finds or makes
 * the window for its book and calls build. build reads the current members and accounts and fills
 * the selector. It then computes the ledger rows or the detail rows and passes the selected code
 * to applyView. applyView copies only that code's rows into the grid's query. Changing the
 * selector runs applyView again, and rebuild repeats build with the stored conditions while
 * keeping the current selection.
 */
#include "ledger/books/dimensionwindows.h"

#include "core/syspublic.h"
#include "ledger/books/bookgrids.h"
#include "ledger/engine/balancebooks.h"
#include "ledger/engine/bookconditions.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/money/displayformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace books {

const QList<DimensionBook>& dimensionBooks() {
    using ledger::DimensionKind;
    // Built once on first use; references returned from it stay valid for the rest of the program.
    // Each name is also the window's object name, its template key and its print key.
    static const QList<DimensionBook> books{
        {QStringLiteral("bmzz"), QStringLiteral("部门总帐"), DimensionKind::Department, false, false, true},
        {QStringLiteral("bmkmzz"), QStringLiteral("部门科目总帐"), DimensionKind::Department, true, false,
         false},
        {QStringLiteral("xmzz"), QStringLiteral("项目总帐"), DimensionKind::Project, false, false, false},
        {QStringLiteral("xmkmzz"), QStringLiteral("项目科目总帐"), DimensionKind::Project, true, false,
         false},
        {QStringLiteral("bmmx"), QStringLiteral("部门明细"), DimensionKind::Department, false, true, false},
        {QStringLiteral("bmkmmx"), QStringLiteral("部门科目明细"), DimensionKind::Department, true, true,
         false},
        {QStringLiteral("xmmx"), QStringLiteral("项目明细"), DimensionKind::Project, false, true, false},
        {QStringLiteral("xmkmmx"), QStringLiteral("项目科目明细"), DimensionKind::Project, true, true, false},
    };
    return books;
}

const DimensionBook& dimensionBook(const QString& name) {
    // A linear search by name. An unknown name stops a debug build at the assert; a release build
    // gets the first book.
    for (const DimensionBook& b : dimensionBooks())
        if (b.name == name)
            return b;
    Q_ASSERT_X(false, "dimensionBook", "no such book");
    return dimensionBooks().front();
}

} // namespace books

namespace {

using books::DimensionBook;
using ledger::DimensionKind;

bool department(const DimensionBook& b) {
    return b.kind == DimensionKind::Department;
}

QString memberColumn(const DimensionBook& b) {
    return department(b) ? QStringLiteral("bmbm") : QStringLiteral("xmbm");
}

// The column of the names shown beside the first code column.
QString nameColumn(const DimensionBook& b) {
    // A book whose rows carry the account code names them from kmmc. A byAccount book lists
    // members, so it takes the department or project name column.
    if (!b.byAccount)
        return QStringLiteral("kmmc");
    return department(b) ? QStringLiteral("bmmc") : QStringLiteral("xmmc");
}

// The selector's caption and the name of the third print parameter.
QString selectorCaption(const DimensionBook& b) {
    if (b.byAccount)
        return QStringLiteral("科目");
    return department(b) ? QStringLiteral("部门") : QStringLiteral("项目");
}

} // namespace

// --- the dialog ----------------------------------------------------------------

DimensionBookDialog::DimensionBookDialog(const books::DimensionBook& book, db::Connection* connection,
                                         QWidget* parent)
    : books::BookDialog(QStringLiteral("条件选择"), book.detail ? PeriodCheck::StartMonth : PeriodCheck::Own,
                        parent),
      m_book(book), m_connection(connection) {
    // The dialog is deleted when closed, so BitBtn1Click makes a new one whenever it is missing.
    setAttribute(Qt::WA_DeleteOnClose);
    CheckBox2 = new QCheckBox(QStringLiteral("包括未记帐"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // The unposted option is an extra row under the base dialog's period conditions.
    conditions()->addRow(QString(), CheckBox2);
}

books::DimensionConditions DimensionBookDialog::conditionsAsked() const {
    // The order must match DimensionConditions: year, first month, last month, then whether
    // unposted vouchers count.
    return {year(), startMonth(), endMonth(), CheckBox2->isChecked()};
}

bool DimensionBookDialog::build() {
    // Only the summary books face the general ledger period check. A refusal is shown, and build
    // returns false without making or filling a window.
    if (!m_book.detail) {
        const QString refusal = ledger::checkGeneralLedgerPeriod(year(), startMonth(), endMonth());
        if (!refusal.isEmpty()) {
            show_info(refusal);
            return false;
        }
    }
    // A window already made under the book's name is reused; otherwise one is made on this
    // dialog's connection.
    auto* window = find_or_make_form<DimensionBookWindow>(
        m_book.name, [&] { return makeDimensionWindow(m_book.name, m_connection); });
    // Read before fillAndShow, so the lambda builds with the values as they stood when the
    // operator confirmed.
    const books::DimensionConditions asked = conditionsAsked();
    return books::fillAndShow(window, [&] { window->build(asked); });
}

// --- the result window -------------------------------------------------------

DimensionBookWindow::DimensionBookWindow(const books::DimensionBook& book, db::Connection* connection,
                                         QWidget* parent)
    : books::BookWindow(book.caption, book.dialogName(), connection, parent), m_book(book) {
    BitBtn5->setShortcut(Qt::Key_Escape);
    // Only the detail books have lines to open.
    BitBtn2->setVisible(book.detail);

    // The top panel holds the selector's caption, Label6 for the chosen item's name, and the
    // selector itself.
    topPanel()->addWidget(new QLabel(selectorCaption(book) + QStringLiteral("："), this));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    topPanel()->addWidget(Label6, 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so a code can be typed. NoInsert keeps typed text out of the list, and each change
    // of text applies the view anew.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMaxVisibleItems(15);
    ComboBox1->setMinimumContentsLength(24);
    topPanel()->addWidget(ComboBox1);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });

    // The name column is computed per row from m_names. A byAccount book looks up the row's member
    // code; any other book looks up its account code. An unknown code gives an empty name.
    ADOQuery1->addCalculatedField(nameColumn(book), [this](const db::Query& q) -> QVariant {
        const QString code =
            m_book.byAccount ? q.asString(memberColumn(m_book)) : q.asString(QStringLiteral("itembm"));
        return m_names.value(code);
    });

    using books::centred;
    using books::gridColumn;
    using books::moneyColumn;
    using controls::ColumnKind;
    dxDBGrid1 = addGrid();
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    QString keyCaption = QStringLiteral("科目编码"), nameCaption = QStringLiteral("科目名称");
    QString keyField = QStringLiteral("itembm");
    // A byAccount book shows members in its first two columns, since its selector already fixes
    // the account.
    if (book.byAccount) {
        keyField = memberColumn(book);
        keyCaption = department(book) ? QStringLiteral("部门编码") : QStringLiteral("项目编码");
        nameCaption = department(book) ? QStringLiteral("部门名称") : QStringLiteral("项目名称");
    }
    if (book.detail) {
        dxDBGrid1->addColumn(gridColumn(keyField, keyCaption, 100));
        dxDBGrid1->addColumn(gridColumn(nameColumn(book), nameCaption, 160));
        dxDBGrid1->addColumn(gridColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90, ColumnKind::Date));
        dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("pzbh"), QStringLiteral("编号"), 50)));
        dxDBGrid1->addColumn(gridColumn(QStringLiteral("pzzy"), QStringLiteral("摘要"), 220));
        dxDBGrid1->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("借方金额")));
        dxDBGrid1->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("贷方金额")));
        dxDBGrid1->addColumn(centred(gridColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40)));
        dxDBGrid1->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("余额")));
    } else {
        // Four bands: the key columns and month, the opening balance, the two movement columns
        // under one caption, and the direction and closing balance.
        const int keys = dxDBGrid1->addBand(QString());
        const int opening = dxDBGrid1->addBand(QString());
        const int movement = dxDBGrid1->addBand(QStringLiteral("本期发生额"));
        const int closing = dxDBGrid1->addBand(QString());
        dxDBGrid1->addColumn(gridColumn(keyField, keyCaption, 100, ColumnKind::Mask, keys));
        dxDBGrid1->addColumn(gridColumn(nameColumn(book), nameCaption, 160, ColumnKind::Mask, keys));
        dxDBGrid1->addColumn(
            centred(gridColumn(QStringLiteral("yf"), QStringLiteral("月份"), 50, ColumnKind::Mask, keys)));
        dxDBGrid1->addColumn(moneyColumn(QStringLiteral("qcye"), QStringLiteral("期初余额"), opening, 110));
        dxDBGrid1->addColumn(moneyColumn(QStringLiteral("jfje"), QStringLiteral("借方"), movement, 110));
        dxDBGrid1->addColumn(moneyColumn(QStringLiteral("dfje"), QStringLiteral("贷方"), movement, 110));
        dxDBGrid1->addColumn(centred(
            gridColumn(QStringLiteral("jhdmc"), QStringLiteral("方向"), 40, ColumnKind::Mask, closing)));
        dxDBGrid1->addColumn(moneyColumn(QStringLiteral("ye"), QStringLiteral("期末余额"), closing, 110));
        dxDBGrid1->setBandsVisible(true);
    }
    // An empty row set with the book's fields, so the grid has its columns before the first build.
    ADOQuery1->open(shownRows());
    dxDBGrid1->setModel(model());
}

// The field list must follow the value order of applyView's appendRow for the summary books: hh,
// code, member, month, opening, debit, credit, balance, direction. Detail rows are filled by field
// name through cellValue.
db::RowSet DimensionBookWindow::shownRows() const {
    // The rows shown are made here and never written.
    const QString member = memberColumn(m_book);
    db::RowSet rows;
    if (m_book.detail)
        rows.setFields({db::integerField(QStringLiteral("kjnf")), db::integerField(QStringLiteral("kjyf")),
                        db::dateField(QStringLiteral("rq")), db::integerField(QStringLiteral("pzbh")),
                        db::textField(QStringLiteral("pzzy")), db::textField(QStringLiteral("itembm")),
                        db::textField(member), db::moneyField(QStringLiteral("jfje")),
                        db::moneyField(QStringLiteral("dfje")), db::moneyField(QStringLiteral("ye")),
                        db::textField(QStringLiteral("jhdmc"))});
    else
        rows.setFields({db::integerField(QStringLiteral("hh")), db::textField(QStringLiteral("itembm")),
                        db::textField(member), db::textField(QStringLiteral("yf")),
                        db::moneyField(QStringLiteral("qcye")), db::moneyField(QStringLiteral("jfje")),
                        db::moneyField(QStringLiteral("dfje")), db::moneyField(QStringLiteral("ye")),
                        db::textField(QStringLiteral("jhdmc"))});
    return rows;
}

int DimensionBookWindow::builtRows() const {
    // Counts what the last build produced, before any filter by the selector.
    return m_book.detail ? m_detail.size() : int(m_ledger.size());
}

QString DimensionBookWindow::viewCode(const QString& itembm, const QString& member) const {
    // The code the selector chooses among: the account for byAccount books, otherwise the member.
    return m_book.byAccount ? itembm : member;
}

void DimensionBookWindow::build(const books::DimensionConditions& conditions) {
    // A build from the dialog shows the first row's code and does not keep the previous selection.
    build(conditions, false);
}

void DimensionBookWindow::rebuild() {
    // Repeats the last conditions and keeps whatever the selector shows.
    build(m_conditions, true);
}

void DimensionBookWindow::build(const books::DimensionConditions& conditions, bool keepView) {
    m_conditions = conditions;
    // Read before the selector is cleared below, so rebuild can restore it.
    const QString viewBefore = ComboBox1->currentText();
    ADOQuery1->open(shownRows());
    setRowOrdinals({});

    // The members and accounts as they are now: one added or removed since
    // the last build shows at once.
    m_lists = ledger::readDimensionLists(connection(), m_book.kind);
    m_names.clear();
    if (m_book.byAccount) {
        for (const ledger::DimensionMember& m : m_lists.members)
            m_names.insert(m.code, m.name);
    } else {
        for (const ledger::FlaggedAccount& a : m_lists.accounts)
            m_names.insert(a.code, a.name);
    }
    {
        // Blocked so that clearing and refilling the list does not run applyView on the
        // intermediate texts.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        if (m_book.byAccount) {
            for (const ledger::FlaggedAccount& a : m_lists.accounts)
                ComboBox1->addItem(a.code + u'-' + a.name);
        } else {
            for (const ledger::DimensionMember& m : m_lists.members)
                ComboBox1->addItem(m.code + u'-' + m.name);
        }
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
    }

    ledger::PeriodOptions options;
    options.year = conditions.year;
    options.firstMonth = conditions.startMonth;
    options.lastMonth = conditions.endMonth;
    // Including unposted vouchers lowers the minimum posted state from 1 to 0.
    options.minPosted = conditions.includeUnposted ? 0 : 1;
    m_ledger.clear();
    m_detail.clear();
    m_pairs.clear();
    // Detail rows land in m_detail. Each returned pair names an account and a member by their
    // index in m_lists, and the range of m_detail rows (first, count) that belongs to them.
    if (m_book.detail)
        m_pairs = ledger::buildDimensionDetail(connection(), m_book.kind, m_lists, options, m_detail);
    else
        m_ledger = ledger::buildDimensionLedger(connection(), m_book.kind, m_lists, options);
    setPeriodLabels(conditions.year, conditions.startMonth, conditions.endMonth);

    QString text;
    // A kept selection whose code has since vanished shows no rows and is not replaced.
    if (keepView && !viewBefore.isEmpty()) {
        text = viewBefore;
    } else if (builtRows() > 0) {
        // The first row's member (or account) with its name.
        QString code;
        if (m_book.detail) {
            const ledger::DimensionPairRows& p = m_pairs.front();
            code = m_book.byAccount ? m_lists.accounts[std::size_t(p.account)].code
                                    : m_lists.members[std::size_t(p.member)].code;
        } else {
            code = viewCode(m_ledger.front().itembm, m_ledger.front().member);
        }
        QString name;
        if (m_book.byAccount) {
            for (const ledger::FlaggedAccount& a : m_lists.accounts)
                if (a.code == code)
                    name = a.name;
        } else {
            for (const ledger::DimensionMember& m : m_lists.members)
                if (m.code == code)
                    name = m.name;
        }
        text = code + u'-' + name;
    }
    // Cleared first, so an empty text, which applyView ignores, leaves no stale name.
    Label6->setText(QString());
    {
        // Blocked so that setting the text does not also fire ComboBox1Change and apply the view a
        // second time.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setEditText(text);
    }
    applyView(text);
}

void DimensionBookWindow::ComboBox1Change() {
    const QString text = ComboBox1->currentText();
    // The view is applied afresh on each change of text, typed or picked.
    guarded([&] { applyView(text); });
}

void DimensionBookWindow::applyView(const QString& text) {
    // An empty text keeps the grid as it is.
    if (text.isEmpty())
        return;
    // The code is the text before the first "-" (none without a "-", so no
    // row matches), the name the text after it; both stay plain text.
    const qsizetype dash = text.indexOf(u'-');
    // Example: "1001-现金" gives the code "1001", and Label6 shows "现金".
    const QString code = dash < 0 ? QString() : text.left(dash);
    Label6->setText(dash < 0 ? text : text.mid(dash + 1));

    // Filled only for the summary books; the detail books leave it empty.
    std::vector<int> hh;
    db::RowSet rows = shownRows();
    if (m_book.detail) {
        const QStringList names = rows.fieldNames();
        // One buffer is reused for every row; all its cells are overwritten before each append.
        QVariantList values(names.size());
        for (const ledger::DimensionPairRows& p : m_pairs) {
            const QString& pairCode = m_book.byAccount ? m_lists.accounts[std::size_t(p.account)].code
                                                       : m_lists.members[std::size_t(p.member)].code;
            if (code.isEmpty() || pairCode != code)
                continue;
            // The pair's rows are the count rows of m_detail that start at index first.
            for (int i = p.first; i < p.first + p.count; ++i) {
                const ledger::BookRow row = m_detail.at(i);
                for (int f = 0; f < names.size(); ++f)
                    values[f] = ledger::cellValue(row, names[f]);
                rows.appendRow(values);
            }
        }
    } else {
        for (const ledger::DimensionLedgerRow& r : m_ledger) {
            if (code.isEmpty() || viewCode(r.itembm, r.member) != code)
                continue;
            // The month prints as its number followed by 月, for example "3月".
            rows.appendRow({r.hh, r.itembm, r.member, QString::number(r.month) + QStringLiteral("月"),
                            QVariant::fromValue(r.qcye), QVariant::fromValue(r.jfje),
                            QVariant::fromValue(r.dfje), QVariant::fromValue(r.ye), r.jhdmc});
            hh.push_back(r.hh);
        }
    }
    ADOQuery1->open(std::move(rows));
    // For books marked shaded, each row's hh value serves as its shading ordinal. Other books get
    // no shading.
    setRowOrdinals(m_book.shaded ? std::move(hh) : std::vector<int>{});
}

std::optional<books::VoucherKey> DimensionBookWindow::currentVoucher() const {
    // The summary books' rows are not voucher lines, so there is nothing to open.
    if (!m_book.detail)
        return std::nullopt;
    return books::BookWindow::currentVoucher();
}

void DimensionBookWindow::BitBtn1Click() {
    // The dialog deletes itself on close, so it is made again, on this window's connection, when
    // none is open.
    if (!books::findWindow(m_book.dialogName()))
        makeDimensionDialog(m_book.name, &connection());
    showConditionsModally();
}

void DimensionBookWindow::BitBtn3Click() {
    // The print key is the book's name, the same key its default template is registered under.
    guarded([this] { printRows(ADOQuery1, printKey()); });
}

QString DimensionBookWindow::printKey() const {
    return m_book.name;
}

QList<std::pair<QString, QString>> DimensionBookWindow::printParameters() const {
    QList<std::pair<QString, QString>> params = books::BookWindow::printParameters();
    // The third parameter is named by the selector's caption, which is exactly the name
    // dimensionBookTemplate's header line reads. Its value is the name shown in Label6.
    params.append({selectorCaption(m_book), Label6->text()});
    return params;
}

DimensionBookDialog* makeDimensionDialog(const QString& name, db::Connection* connection) {
    auto* dialog = new DimensionBookDialog(books::dimensionBook(name), connection);
    // The object name is the dialog name, which BitBtn1Click looks the dialog up by.
    dialog->setObjectName(dialog->book().dialogName());
    return dialog;
}

DimensionBookWindow* makeDimensionWindow(const QString& name, db::Connection* connection) {
    auto* window = new DimensionBookWindow(books::dimensionBook(name), connection);
    // The object name is the book's name, the same name the dialog passes to find_or_make_form.
    window->setObjectName(name);
    return window;
}

// The printed columns mirror the grid's, with the same two key columns chosen by byAccount and the
// same detail or summary amounts.
report::Template books::dimensionBookTemplate(const DimensionBook& book) {
    using report::HAlign;
    const QString money = QString::fromLatin1(kMoneyDisplayFormat);
    QList<ListColumn> columns;
    if (book.byAccount) {
        columns << ListColumn{department(book) ? QStringLiteral("部门编码") : QStringLiteral("项目编码"),
                              memberColumn(book),
                              260,
                              {},
                              HAlign::Left}
                << ListColumn{department(book) ? QStringLiteral("部门名称") : QStringLiteral("项目名称"),
                              nameColumn(book),
                              480,
                              {},
                              HAlign::Left};
    } else {
        columns << ListColumn{QStringLiteral("科目编码"), QStringLiteral("itembm"), 260, {}, HAlign::Left}
                << ListColumn{QStringLiteral("科目名称"), QStringLiteral("kmmc"), 480, {}, HAlign::Left};
    }
    if (book.detail) {
        columns << ListColumn{QStringLiteral("日期"), QStringLiteral("rq"), 240, QStringLiteral("yyyy-MM-dd"),
                              HAlign::Center}
                << ListColumn{QStringLiteral("编号"), QStringLiteral("pzbh"), 140, {}, HAlign::Center}
                << ListColumn{QStringLiteral("摘要"), QStringLiteral("pzzy"), 640, {}, HAlign::Left}
                << ListColumn{QStringLiteral("借方金额"), QStringLiteral("jfje"), 320, money, HAlign::Right}
                << ListColumn{QStringLiteral("贷方金额"), QStringLiteral("dfje"), 320, money, HAlign::Right}
                << ListColumn{QStringLiteral("方向"), QStringLiteral("jhdmc"), 120, {}, HAlign::Center}
                << ListColumn{QStringLiteral("余额"), QStringLiteral("ye"), 320, money, HAlign::Right};
    } else {
        columns << ListColumn{QStringLiteral("月份"), QStringLiteral("yf"), 160, {}, HAlign::Center}
                << ListColumn{QStringLiteral("期初余额"), QStringLiteral("qcye"), 340, money, HAlign::Right}
                << ListColumn{QStringLiteral("借方"), QStringLiteral("jfje"), 340, money, HAlign::Right}
                << ListColumn{QStringLiteral("贷方"), QStringLiteral("dfje"), 340, money, HAlign::Right}
                << ListColumn{QStringLiteral("方向"), QStringLiteral("jhdmc"), 120, {}, HAlign::Center}
                << ListColumn{QStringLiteral("期末余额"), QStringLiteral("ye"), 340, money, HAlign::Right};
    }
    // For example, the department summary book's header ends with "部门：[部门]", which is filled by
    // the parameter that printParameters adds.
    const QString selector = selectorCaption(book);
    return listWithHeader(book.caption, columns,
                          QStringLiteral("会计年度：[会计年度]    期间：[期间]    %1：[%1]").arg(selector));
}
