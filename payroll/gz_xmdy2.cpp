/*
 * Edits a formula as text in a memo, loaded from and returned through sys().return_text. FormShow
 * lists the names of the items in use and loads the text. A double-click on a name or a press on
 * an operator button inserts that text at the caret. The check passes the memo text, the listed
 * names and the own item to check_formula. 确定 runs the check unless the formula is blank and then
 * returns the trimmed text with return_number 1; 取消 sets return_number to 0.
 */
#include "payroll/gz_xmdy2.h"

#include "core/syspublic.h"
#include "payroll/salaryitems.h"
#include "platform/controls/editors.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace payroll;

Tgz_xmdy2::Tgz_xmdy2(db::Connection& connection, QWidget* parent)
    : ModalWindow(parent), m_connection(connection) {
    setWindowTitle(QStringLiteral("公式编辑"));
    Memo1 = new controls::MemoEdit(this);
    ListBox1 = new QListWidget(this);
    Button1 = new QPushButton(QStringLiteral("公式检查"), this);
    Button2 = new QPushButton(QStringLiteral("清空公式"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton* b : {Button1, Button2, BitBtn2})
        b->setAutoDefault(false);

    auto* memoBox = new QGroupBox(QStringLiteral("公式编辑框"), this);
    (new QVBoxLayout(memoBox))->addWidget(Memo1);
    auto* itemBox = new QGroupBox(QStringLiteral("可用项目"), this);
    (new QVBoxLayout(itemBox))->addWidget(ListBox1);
    auto* operatorBox = new QGroupBox(QStringLiteral("运算符"), this);
    auto* operatorRow = new QHBoxLayout(operatorBox);
    const struct {
        const char* caption;
        const char* inserted;
    } ops[] = {{"+", "+"}, {"-", "-"}, {"*", "*"}, {"/", "/"}, {"（", "("}, {"）", ")"}};
    for (const auto& op : ops) {
        auto* b = new QToolButton(operatorBox);
        b->setText(QString::fromUtf8(op.caption));
        const QString inserted = QString::fromUtf8(op.inserted);
        connect(b, &QToolButton::clicked, this, [this, inserted] { insert_at_caret(Memo1, inserted); });
        operatorRow->addWidget(b);
        operators << b;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memoBox, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(itemBox, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(operatorBox);
    side->addWidget(Button1);
    side->addWidget(Button2);
    side->addStretch();
    middle->addLayout(side);
    layout->addLayout(middle, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &Tgz_xmdy2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgz_xmdy2::Button2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgz_xmdy2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tgz_xmdy2::BitBtn2Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &Tgz_xmdy2::ListBox1DblClick);
    resize(520, 420);
}

void Tgz_xmdy2::FormShow() {
    ListBox1->clear();
    // The list is rebuilt on each show, and it is also the set of names that checked() allows.
    ListBox1->addItems(item_names(items_in_use(m_connection)));
    Memo1->setText(sys().return_text);
    Memo1->setFocus();
}

// The memo's caret counts characters, while QString indexes UTF-16 units. The caret is converted
// for the insert and then advanced by the character count of the text. For example, inserting a
// four-character name at caret 2 leaves the caret at 6.
void Tgz_xmdy2::insert_at_caret(controls::MemoEdit* memo, const QString& text) {
    const int caret = memo->caretPosition();
    QString now = memo->text();
    now.insert(controls::utf16Index(now, caret), text);
    memo->setText(now);
    memo->setCaretPosition(caret + controls::characterIndex(text, int(text.size())));
}

void Tgz_xmdy2::ListBox1DblClick() {
    if (QListWidgetItem* item = ListBox1->currentItem())
        insert_at_caret(Memo1, item->text());
}

// Only the names shown in the list are allowed, so the check follows the items in use as of
// FormShow. The message is shown whether or not the check passes.
bool Tgz_xmdy2::checked() {
    QStringList names;
    for (int i = 0; i < ListBox1->count(); ++i)
        names << ListBox1->item(i)->text();
    const FormulaCheck c = check_formula(Memo1->text(), names, m_ownItem);
    if (!c.message.isEmpty())
        show_info(c.message);
    return c.ok;
}

void Tgz_xmdy2::Button1Click() {
    if (checked())
        show_info(item_text::formulaOk);
}

void Tgz_xmdy2::Button2Click() {
    Memo1->setText(QString());
}

void Tgz_xmdy2::BitBtn1Click() {
    // A blank formula is accepted without a check and comes back as an empty return_text.
    if (!Memo1->text().trimmed().isEmpty() && !checked())
        return;
    sys().return_text = Memo1->text().trimmed();
    sys().return_number = 1;
    accept();
}

void Tgz_xmdy2::BitBtn2Click() {
    sys().return_number = 0;
    reject();
}
