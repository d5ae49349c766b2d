/*
 * Builds the employee card: one editor per column of an employee row, laid out in two columns with
 * address and note spanning both. load fills the editors from a row, store writes them back with
 * empty values as null, and setReadOnly locks them. texts() pairs each plain text column with its
 * line edit, and the constructor, load, clear, store and setReadOnly all walk that list. A shared
 * change handler sets the modified flag and emits edited, except while load or clear is filling
 * the editors.
 */
#include "payroll/employeecard.h"

#include "platform/controls/editors.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// QLineEdit truncates both typed and set text to maxLength, so a longer stored value is shortened
// on load.
QLineEdit* textEdit(QWidget* parent, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    return e;
}

// An empty editor is stored as null rather than as an empty text.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant dateOrNull(const controls::DateEdit* edit) {
    // A date is stored as a date-time at midnight; a cleared editor gives null.
    return edit->isEmpty() ? QVariant() : QVariant(QDateTime(edit->date(), QTime(0, 0)));
}

} // namespace

const QStringList& EmployeeCard::sexes() {
    // Built once, on the first call.
    static const QStringList s{QStringLiteral("男"), QStringLiteral("女")};
    return s;
}

const QStringList& EmployeeCard::educations() {
    static const QStringList s{QStringLiteral("中学"), QStringLiteral("大专"), QStringLiteral("本科"),
                               QStringLiteral("硕士"), QStringLiteral("博士"), QStringLiteral("博士后")};
    return s;
}

EmployeeCard::EmployeeCard(QAbstractItemModel* departments, QWidget* parent) : QWidget(parent) {
    ygbh = textEdit(this, 10);
    name = textEdit(this, 10);
    sex = new QComboBox(this);
    sex->addItems(sexes());
    bmbm = new controls::LookupEdit(this);
    bmbm->setLookup(departments, QStringLiteral("bmbm"), QStringLiteral("bmmc"));
    zw = textEdit(this, 16);
    ph2 = textEdit(this, 20);
    sl = new QComboBox(this);
    sl->setEditable(true);
    sl->addItems(educations());
    // The length cap applies to typed text in the editable combo.
    sl->lineEdit()->setMaxLength(8);
    zz = new controls::CheckEdit(this);
    rzdate = new controls::DateEdit(this);
    email = textEdit(this, 40);
    sfzh = textEdit(this, 20);
    csdate = new controls::DateEdit(this);
    jg = textEdit(this, 20);
    zip = textEdit(this, 8);
    ph1 = textEdit(this, 20);
    addr = textEdit(this, 60);
    bz = textEdit(this, 60);

    // Each editor's object name is its column name.
    for (const Text& t : texts())
        t.edit->setObjectName(QString::fromLatin1(t.field));
    sex->setObjectName(QStringLiteral("sex"));
    bmbm->setObjectName(QStringLiteral("bmbm"));
    sl->setObjectName(QStringLiteral("sl"));
    zz->setObjectName(QStringLiteral("zz"));
    rzdate->setObjectName(QStringLiteral("rzdate"));
    csdate->setObjectName(QStringLiteral("csdate"));

    auto* page = new QGroupBox(QStringLiteral("员工信息"), this);
    auto* grid = new QGridLayout(page);
    const struct {
        const char* label;
        QWidget* editor;
    } left[] = {{"编号：", ygbh},    {"姓名：", name}, {"性别：", sex}, {"部门：", bmbm},      {"职务：", zw},
                {"联系电话：", ph2}, {"学历：", sl},   {"在职：", zz},  {"到岗日期：", rzdate}},
      right[] = {{"邮箱：", email}, {"身份证：", sfzh}, {"出生日期：", csdate},
                 {"籍贯：", jg},    {"邮编：", zip},    {"家庭电话：", ph1}};
    auto* l = new QFormLayout;
    for (const auto& e : left)
        l->addRow(QString::fromUtf8(e.label), e.editor);
    auto* r = new QFormLayout;
    for (const auto& e : right)
        r->addRow(QString::fromUtf8(e.label), e.editor);
    grid->addLayout(l, 0, 0);
    grid->addLayout(r, 0, 1);
    auto* wide = new QFormLayout;
    wide->addRow(QStringLiteral("家庭住址："), addr);
    wide->addRow(QStringLiteral("备注："), bz);
    grid->addLayout(wide, 1, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // Programmatic changes during load or clear are ignored through m_loading, since the combo,
    // check and date signals fire for them too.
    const auto changed = [this] {
        if (m_loading)
            return;
        m_modified = true;
        emit edited();
    };
    for (const Text& t : texts())
        connect(t.edit, &QLineEdit::textEdited, this, changed);
    connect(sex, &QComboBox::activated, this, changed);
    connect(sl, &QComboBox::currentTextChanged, this, changed);
    connect(bmbm, &QComboBox::activated, this, changed);
    connect(zz, &QCheckBox::toggled, this, changed);
    connect(rzdate, &controls::DateEdit::dateChanged, this, changed);
    connect(csdate, &controls::DateEdit::dateChanged, this, changed);
}

QList<EmployeeCard::Text> EmployeeCard::texts() const {
    return {{"ygbh", ygbh}, {"name", name}, {"zw", zw},   {"ph2", ph2},   {"email", email}, {"sfzh", sfzh},
            {"jg", jg},     {"zip", zip},   {"ph1", ph1}, {"addr", addr}, {"bz", bz}};
}

void EmployeeCard::load(const db::Query& row) {
    m_loading = true;
    for (const Text& t : texts())
        t.edit->setText(row.asString(QString::fromLatin1(t.field)));
    // indexOf gives -1 for a stored value not in the list (or empty), leaving no sex selected.
    sex->setCurrentIndex(int(sexes().indexOf(row.asString(QStringLiteral("sex")))));
    bmbm->setValue(row.value(QStringLiteral("bmbm")));
    sl->setCurrentText(row.asString(QStringLiteral("sl")));
    zz->setValue(row.value(QStringLiteral("zz")));
    rzdate->setDate(row.asDate(QStringLiteral("rzdate")));
    csdate->setDate(row.asDate(QStringLiteral("csdate")));
    m_loading = false;
    // Only load resets the modified flag; clear leaves it as it was.
    m_modified = false;
}

void EmployeeCard::clear() {
    m_loading = true;
    for (const Text& t : texts())
        t.edit->clear();
    sex->setCurrentIndex(-1);
    bmbm->setValue(QVariant());
    sl->setCurrentText(QString());
    // A cleared card starts with the 在职 box set to 1.
    zz->setValue(1);
    rzdate->clear();
    csdate->clear();
    m_loading = false;
}

void EmployeeCard::store(db::Query& row) const {
    for (const Text& t : texts())
        row.setValue(QString::fromLatin1(t.field), textOrNull(t.edit->text()));
    // No selection is stored as null.
    row.setValue(QStringLiteral("sex"), sex->currentIndex() < 0 ? QVariant() : QVariant(sex->currentText()));
    // A lookup without a valid value is stored as null.
    row.setValue(QStringLiteral("bmbm"), bmbm->value().isValid() ? bmbm->value() : QVariant());
    row.setValue(QStringLiteral("sl"), textOrNull(sl->currentText()));
    row.setValue(QStringLiteral("zz"), zz->value());
    row.setValue(QStringLiteral("rzdate"), dateOrNull(rzdate));
    row.setValue(QStringLiteral("csdate"), dateOrNull(csdate));
}

void EmployeeCard::setReadOnly(bool readOnly) {
    for (const Text& t : texts())
        t.edit->setReadOnly(readOnly);
    // Combos, the check and the dates are disabled rather than made read-only.
    for (QWidget* w : std::initializer_list<QWidget*>{sex, bmbm, sl, zz, rzdate, csdate})
        w->setEnabled(!readOnly);
}

QString EmployeeCard::departmentName() const {
    // Returns the department name the lookup shows, not its code.
    return bmbm->currentText();
}
