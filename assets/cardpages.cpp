/*
 * Builds the two tab pages of an asset card and moves a card between their widgets and an
 * `AssetCard`. The constructor lays the fields out in a grid with two fields to a row. It wires
 * the valuation fields so that they refresh the shown net and residual values and emit
 * `valuationEdited`. `setLookups` fills the code combo boxes and must come before `showCard`,
 * whose `choose` calls can select only codes already listed. `showCard` keeps the card in `m_card`
 * and reopens the accessory query for the given number. `card()` reads the widgets back over
 * `m_card`, so columns the pages do not show survive the round trip.
 */
#include "assets/cardpages.h"

#include "assets/codetables.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/money/displayformat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace assets {

namespace {

// An amount the card computes: two decimals, thousands separated, zero shown.
constexpr QStringView kShownAmount = u"#,##0.00";

// Runs the query and takes the first two columns of each row as code and name. No rows give an
// empty list.
QList<ledger::CodeName> codeNames(db::Connection& connection, const QString& sql,
                                  const QVariantList& values = {}) {
    db::Reader r(connection, sql, values);
    QList<ledger::CodeName> out;
    while (r.next())
        out.append({r.text(0), r.text(1)});
    return out;
}

// Rows with an empty code are skipped. The box is left with no selection, so a card whose code is
// not chosen shows blank.
void fill(QComboBox* box, const QList<ledger::CodeName>& list) {
    box->clear();
    for (const ledger::CodeName& e : list)
        if (!e.code.isEmpty())
            box->addItem(e.name, e.code);
    box->setCurrentIndex(-1);
}

// No selection gives an empty code, which `card_refusal` reports as a missing field.
QString codeOf(const QComboBox* box) {
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

// A code that is not in the list makes `findData` return -1, which clears the selection instead of
// keeping the previous one.
void choose(QComboBox* box, const QString& code) {
    box->setCurrentIndex(box->findData(code));
}

// Shows up to four decimals and drops trailing zeros, so a rate of 5 shows as "5" and a rate of
// 3.125 as "3.125".
QString showRate(Rate r) {
    return formatRate(u"0.####", r);
}

} // namespace

// Departments come either from the voucher department list or from `department_list_sql`. Increase
// methods are limited to those whose `fs` equals `kind::increase`.
CardLookups read_card_lookups(db::Connection& connection, bool detailDepartments) {
    CardLookups l;
    l.classes = codeNames(connection, QStringLiteral("select lbbm, lbmc from gdzc_zclb order by lbbm"));
    l.departments = detailDepartments ? ledger::voucherDepartments(connection)
                                      : codeNames(connection, department_list_sql());
    l.increaseMethods =
        codeNames(connection, QStringLiteral("select zjbm, zjmc from gdzc_zjfs where fs = ? order by zjbm"),
                  {kind::increase});
    l.states = codeNames(connection, QStringLiteral("select zkbm, zkmc from gdzc_syzk order by zkbm"));
    return l;
}

CardPages::CardPages(db::Connection& connection, QWidget* parent) : QTabWidget(parent) {
    auto* page = new QWidget(this);
    auto* form = new QGridLayout(page);
    int at = 0;
    // Places the fields two to a row, each as a caption, a field and an optional unit in three
    // grid columns. The fifth call (`at` = 4) goes to row 2, column 0, and the sixth to row 2,
    // column 3. It returns the caption, so the two month labels can be retitled later.
    const auto place = [&](const QString& caption, QWidget* field, const QString& after = QString()) {
        auto* label = new QLabel(caption, page);
        // The field's name, also in the notes of its editor.
        label->setBuddy(field);
        const int row = at / 2, column = (at % 2) * 3;
        form->addWidget(label, row, column, Qt::AlignRight);
        form->addWidget(field, row, column + 1);
        if (!after.isEmpty())
            form->addWidget(new QLabel(after, page), row, column + 2);
        ++at;
        return label;
    };
    const auto line = [&](int width) {
        auto* e = new QLineEdit(page);
        e->setMaxLength(width);
        return e;
    };
    // Values the card computes: amounts stand right as the typed ones do.
    const auto shown = [&] {
        auto* e = new QLineEdit(page);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    // Non-negative counts up to the int maximum, with no spin buttons.
    const auto count = [&] {
        auto* s = new QSpinBox(page);
        s->setRange(0, std::numeric_limits<int>::max());
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return s;
    };

    numberEdit = line(10);
    nameEdit = line(30);
    classBox = new QComboBox(page);
    modelEdit = line(30);
    departmentBox = new QComboBox(page);
    locationEdit = line(30);
    increaseBox = new QComboBox(page);
    stateBox = new QComboBox(page);
    costEdit = new controls::CurrencyEdit(page);
    costEdit->setDisplayFormat(QString::fromLatin1(kMoneyDisplayFormat));
    accumulatedEdit = new controls::CurrencyEdit(page);
    accumulatedEdit->setDisplayFormat(QString::fromLatin1(kMoneyDisplayFormat));
    netEdit = shown();
    dateEdit = new controls::DateEdit(page);
    // The validator accepts up to three whole digits and up to four decimals, such as "5", "12.5"
    // or "100.1234". The percent sign is a separate label after the field.
    residualRateEdit = line(12);
    residualRateEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}(\\.\\d{0,4})?")), page));
    residualEdit = shown();
    methodBox = new QComboBox(page);
    methodBox->addItems(depreciation_methods());
    monthsEdit = count();
    monthsDoneEdit = count();
    rateEdit = shown();
    amountEdit = shown();
    accountEdit = new controls::ButtonEdit(page);
    accountEdit->setMaxLength(20);

    place(QStringLiteral("固资编号："), numberEdit);
    place(QStringLiteral("固资名称："), nameEdit);
    place(QStringLiteral("固资类别："), classBox);
    place(QStringLiteral("规格型号："), modelEdit);
    place(QStringLiteral("所属部门："), departmentBox);
    place(QStringLiteral("存放地点："), locationEdit);
    place(QStringLiteral("增加方式："), increaseBox);
    place(QStringLiteral("使用状况："), stateBox);
    place(QStringLiteral("原值："), costEdit);
    place(QStringLiteral("累计折旧："), accumulatedEdit);
    place(QStringLiteral("净值："), netEdit);
    place(QStringLiteral("入帐日期："), dateEdit);
    place(QStringLiteral("预计净残值率："), residualRateEdit, QStringLiteral("%"));
    place(QStringLiteral("预计净残值："), residualEdit);
    place(QStringLiteral("折旧方法："), methodBox);
    // The caption is left empty here; `setUnitsCaptions` fills both month captions at the end of
    // the constructor.
    monthsLabel = place(QString(), monthsEdit);
    monthsDoneLabel = place(QString(), monthsDoneEdit);
    place(QStringLiteral("月折旧率："), rateEdit, QStringLiteral("%"));
    place(QStringLiteral("月折旧额："), amountEdit);
    place(QStringLiteral("对应折旧科目："), accountEdit);
    // A stretching row after the last field keeps the grid packed at the top of the page.
    form->setRowStretch(form->rowCount(), 1);
    setUnitsCaptions(false);
    addTab(page, QStringLiteral("固资卡片"));

    auto* second = new QWidget(this);
    auto* layout = new QVBoxLayout(second);
    // The accessory query belongs to the pages but stays closed until `showCard` sets its `gzbh`
    // parameter. Grid edits stay in the query, and `accessories()` reads them back from it.
    accessoryRows = new db::Query(&connection, this);
    accessoryRows->setLockType(db::LockType::BatchOptimistic);
    accessoryRows->setSql(QStringLiteral("select * from gdzc_kpfj where gzbh = :gzbh order by id"));
    // A new row starts with an empty name and today's date. `writeAccessories` drops any line
    // whose trimmed name is empty.
    accessoryRows->afterInsert = [](db::Query& q) {
        q.setValue(QStringLiteral("sbmc"), QString());
        q.setValue(QStringLiteral("syrq"), QDate::currentDate());
    };
    m_accessoryModel = new db::DatasetModel(accessoryRows, this);
    accessoryGrid = new controls::DBGrid(second);
    accessoryGrid->setModel(m_accessoryModel);
    accessoryGrid->setDeleteConfirmation(true);
    using namespace controls;
    accessoryGrid->addColumn(textColumn(QStringLiteral("sbmc"), QStringLiteral("设备名称"), 140).editable());
    accessoryGrid->addColumn(
        textColumn(QStringLiteral("fjggxh"), QStringLiteral("规格型号"), 120).editable());
    accessoryGrid->addColumn(textColumn(QStringLiteral("jldw"), QStringLiteral("计量单位"), 70).editable());
    // The quantity shows up to six decimals, and `accessories()` reads it back as a `Rate`.
    Column quantity =
        numberColumn(QStringLiteral("sl"), QStringLiteral("数量"), 80, QStringLiteral("#.######"));
    quantity.kind = ColumnKind::Currency; // typed in the number editor
    accessoryGrid->addColumn(quantity.editable());
    accessoryGrid->addColumn(amountColumn(QStringLiteral("je"), QStringLiteral("金额"), 100).editable());
    accessoryGrid->addColumn(dateColumn(QStringLiteral("syrq"), QStringLiteral("使用日期"), 100).editable());
    accessoryGrid->addColumn(textColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160).editable());
    layout->addWidget(accessoryGrid);
    addTab(second, QStringLiteral("附属设备"));

    // A change of method only emits the signal. Leaving cost, accumulated depreciation or residual
    // rate first refreshes the shown net and residual values, so listeners see current values.
    connect(methodBox, &QComboBox::currentIndexChanged, this, [this] { emit valuationEdited(); });
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(costEdit), static_cast<QLineEdit*>(accumulatedEdit), residualRateEdit})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            showComputed();
            emit valuationEdited();
        });
    // Leaving either count emits the signal but does not refresh the shown values.
    for (QSpinBox* s : {monthsEdit, monthsDoneEdit})
        connect(s, &QSpinBox::editingFinished, this, [this] { emit valuationEdited(); });
    connect(accountEdit, &controls::ButtonEdit::buttonClicked, this, [this] { emit accountButtonClicked(); });
}

void CardPages::setLookups(const CardLookups& l) {
    fill(classBox, l.classes);
    fill(departmentBox, l.departments);
    fill(increaseBox, l.increaseMethods);
    fill(stateBox, l.states);
}

void CardPages::showCard(const AssetCard& c, const QString& accessoriesOf) {
    // `m_card` keeps the columns the pages do not show, such as `rzyf` and `zxyf`, so that
    // `card()` can carry them back.
    m_card = c;
    // Blocking `methodBox` stops its index change from emitting `valuationEdited` while a card
    // loads. The line edits signal only on `editingFinished`, so `setText` does not set them off.
    const QSignalBlocker block(methodBox);
    numberEdit->setText(c.gzbh);
    nameEdit->setText(c.gzmc);
    choose(classBox, c.lbbm);
    modelEdit->setText(c.ggxh);
    choose(departmentBox, c.bmbm);
    locationEdit->setText(c.cfwz);
    choose(increaseBox, c.zjbm);
    choose(stateBox, c.zkbm);
    costEdit->setValue(c.gzyz);
    accumulatedEdit->setValue(c.ljzj);
    dateEdit->setDate(c.rq);
    residualRateEdit->setText(showRate(c.yjczl));
    // A method that is not in the list selects nothing, and `card()` then gives an empty method.
    methodBox->setCurrentIndex(methodBox->findText(c.zjff));
    monthsEdit->setValue(c.yjyf);
    monthsDoneEdit->setValue(c.ytyf);
    accountEdit->setText(c.dykm);
    // Shows the stored rate and amount without touching `m_card`; only `setDepreciation` changes
    // them.
    showDepreciation({c.yzjl, c.yzje});
    setUnitsCaptions(c.zjff == method::unitsOfProduction);
    showComputed();
    // The query is closed before its parameter changes and reopened to load the lines of the new
    // card.
    accessoryRows->close();
    // An empty number matches no line.
    accessoryRows->setParam(QStringLiteral("gzbh"),
                            accessoriesOf.isEmpty() ? QStringLiteral("########") : accessoriesOf);
    accessoryRows->open();
}

AssetCard CardPages::card() const {
    // Every call reads all the widgets, which is how `showComputed` gets the current cost,
    // accumulated depreciation and residual rate.
    AssetCard c = m_card;
    c.gzbh = numberEdit->text();
    c.gzmc = nameEdit->text();
    c.lbbm = codeOf(classBox);
    c.ggxh = modelEdit->text();
    c.bmbm = codeOf(departmentBox);
    c.cfwz = locationEdit->text();
    c.zjbm = codeOf(increaseBox);
    c.zkbm = codeOf(stateBox);
    c.gzyz = costEdit->value();
    c.ljzj = accumulatedEdit->value();
    c.rq = dateEdit->date();
    // Text that `Rate::parse` cannot read becomes a default `Rate` instead of failing.
    c.yjczl = Rate::parse(residualRateEdit->text()).value_or(Rate());
    c.zjff = methodBox->currentIndex() < 0 ? QString() : methodBox->currentText();
    c.yjyf = monthsEdit->value();
    c.ytyf = monthsDoneEdit->value();
    // Only the account is trimmed here. `card_refusal` and `save_card` trim the number, and the
    // other texts are kept as typed.
    c.dykm = accountEdit->text().trimmed();
    return c;
}

QList<Accessory> CardPages::accessories() const {
    db::Query& q = *accessoryRows;
    // A row still being edited or inserted is posted first, so its typed values are included. This
    // changes the query's state even though the method is const.
    if (q.state() == db::EditState::Edit || q.state() == db::EditState::Insert)
        q.post();
    QList<Accessory> out;
    const auto at = [&](int row, const char* field) {
        return q.valueAt(row, q.fieldIndex(QLatin1String(field)));
    };
    // Rows are read in query order, which is by id. A null quantity or amount stays unset rather
    // than becoming zero, and `writeAccessories` stores it back as null.
    for (int row = 0; row < q.recordCount(); ++row) {
        Accessory a;
        a.sbmc = at(row, "sbmc").toString();
        a.fjggxh = at(row, "fjggxh").toString();
        a.jldw = at(row, "jldw").toString();
        if (const QVariant v = at(row, "sl"); !v.isNull())
            a.sl = v.value<Rate>();
        if (const QVariant v = at(row, "je"); !v.isNull())
            a.je = v.value<Money>();
        a.syrq = at(row, "syrq").toDate();
        a.bz = at(row, "bz").toString();
        out.append(a);
    }
    return out;
}

bool CardPages::accessoriesChanged() const {
    // A closed query, as before any `showCard`, counts as unchanged.
    return accessoryRows->isOpen() && accessoryRows->isModified();
}

// Unlike `showDepreciation`, this also updates `m_card`, so the next `card()` returns the new rate
// and amount.
void CardPages::setDepreciation(const Depreciation& d) {
    m_card.yzjl = d.rate;
    m_card.yzje = d.amount;
    showDepreciation(d);
}

void CardPages::showDepreciation(const Depreciation& d) {
    rateEdit->setText(showRate(d.rate));
    amountEdit->setText(formatMoney(kShownAmount, d.amount));
}

void CardPages::setUnitsCaptions(bool units) {
    monthsLabel->setText(units ? QStringLiteral("预计工作总量：") : QStringLiteral("预计使用月份："));
    monthsDoneLabel->setText(units ? QStringLiteral("已计提工作量：") : QStringLiteral("已计提月份："));
}

// Locks only the valuation widgets; the name, codes, location and account stay editable. These
// match the columns that `save_card` refuses to change once a card has depreciation records.
void CardPages::setValuationLocked(bool locked) {
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(costEdit), static_cast<QLineEdit*>(accumulatedEdit), residualRateEdit})
        e->setReadOnly(locked);
    dateEdit->setEnabled(!locked);
    monthsEdit->setReadOnly(locked);
    monthsDoneEdit->setReadOnly(locked);
    methodBox->setEnabled(!locked);
}

void CardPages::setAllReadOnly() {
    // `findChildren` reaches the widgets on both pages, the computed ones included. The date edit,
    // the account button and the grid need their own calls.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setReadOnly(true);
    for (QComboBox* b : findChildren<QComboBox*>())
        b->setEnabled(false);
    for (QSpinBox* s : findChildren<QSpinBox*>())
        s->setReadOnly(true);
    dateEdit->setEnabled(false);
    accountEdit->buttonAction()->setEnabled(false);
    accessoryGrid->setReadOnly(true);
}

void CardPages::focusField(CardField field) {
    // Switches to the first tab, where every field of the card lies, before giving focus.
    setCurrentIndex(0);
    QWidget* w = nullptr;
    switch (field) {
    case CardField::Number:
        w = numberEdit;
        break;
    case CardField::Name:
        w = nameEdit;
        break;
    case CardField::Class:
        w = classBox;
        break;
    case CardField::Department:
        w = departmentBox;
        break;
    case CardField::IncreaseMethod:
        w = increaseBox;
        break;
    case CardField::State:
        w = stateBox;
        break;
    case CardField::Cost:
        w = costEdit;
        break;
    case CardField::EntryDate:
        w = dateEdit;
        break;
    case CardField::Method:
        w = methodBox;
        break;
    case CardField::ExpectedMonths:
        w = monthsEdit;
        break;
    case CardField::MonthsDone:
        w = monthsDoneEdit;
        break;
    case CardField::ExpenseAccount:
        w = accountEdit;
        break;
    }
    w->setFocus();
}

void CardPages::showComputed() {
    // Recomputes net value and residual from what is typed now, through `card()`, and shows them
    // with two decimals and thousands separators.
    const AssetCard c = card();
    netEdit->setText(formatMoney(kShownAmount, c.netValue()));
    residualEdit->setText(formatMoney(kShownAmount, c.residual()));
}

} // namespace assets
