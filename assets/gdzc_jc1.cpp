/*
 * Edits one disposal. FormShow fills the card and decrease-method lists from the database, then
 * shows either the stored disposal or a new one dated today; m_shown keeps what was shown.
 * disposal() builds the record back from the fields on top of m_shown. BitBtn1Click accepts an
 * unchanged stored disposal without saving; otherwise savedata runs disposal_refusal, focusing the
 * field it names, and then save_disposal. The stored copy goes to both only in mode 2, which lets
 * them tell a change from an addition.
 */
#include "assets/gdzc_jc1.h"

#include "assets/codetables.h"
#include "core/syspublic.h"
#include "platform/controls/editors.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace assets;

Tgdzc_jc1::Tgdzc_jc1(db::Connection& connection, const std::optional<Disposal>& stored, QWidget* parent)
    : ModalWindow(parent), m_connection(connection), m_stored(stored) {
    setObjectName(QStringLiteral("gdzc_jc1"));
    setWindowTitle(QStringLiteral("固定资产减少编辑"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    numberEdit = new QLineEdit(this);
    // The number is never typed: it follows the asset chosen in assetBox.
    numberEdit->setReadOnly(true);
    assetBox = new QComboBox(this);
    methodBox = new QComboBox(this);
    incomeEdit = new controls::CurrencyEdit(this);
    incomeEdit->setDisplayFormat(QStringLiteral("#.##"));
    costEdit = new controls::CurrencyEdit(this);
    costEdit->setDisplayFormat(QStringLiteral("#.##"));
    dateEdit = new controls::DateEdit(this);
    remarkEdit = new QLineEdit(this);
    remarkEdit->setMaxLength(60);
    form->addRow(QStringLiteral("固资编号："), numberEdit);
    form->addRow(QStringLiteral("固资名称："), assetBox);
    form->addRow(QStringLiteral("减少方式："), methodBox);
    form->addRow(QStringLiteral("清理收入："), incomeEdit);
    form->addRow(QStringLiteral("清理费用："), costEdit);
    form->addRow(QStringLiteral("减少日期："), dateEdit);
    form->addRow(QStringLiteral("备注："), remarkEdit);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    const QList<QPushButton*> b = addButtons(this, buttons, {QStringLiteral("确定"), QStringLiteral("取消")});
    BitBtn1 = b[0];
    BitBtn2 = b[1];
    // The stretch at index 0 pushes both buttons to the right.
    buttons->insertStretch(0);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgdzc_jc1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tgdzc_jc1::BitBtn2Click);
    // Choosing an asset shows its number.
    connect(assetBox, &QComboBox::currentIndexChanged, this,
            [this] { numberEdit->setText(assetBox->currentData().toString()); });
    resize(380, 300);
}

void Tgdzc_jc1::FormShow() {
    // Mode 2 needs both open_mode 2 and a stored disposal; without one, a new disposal is edited
    // even when open_mode is 2.
    m_mode = sys().open_mode == 2 && m_stored ? 2 : 1;
    {
        // Signals are blocked while the list is refilled, so clearing and adding items does not
        // rewrite numberEdit; showDisposal sets it afterwards. Each item reads as number, two
        // spaces, name, and carries the number as its data.
        const QSignalBlocker block(assetBox);
        assetBox->clear();
        db::Reader cards(m_connection, QStringLiteral("select gzbh, gzmc from gdzc_kp order by gzbh"));
        while (cards.next())
            assetBox->addItem(cards.text(0) + QStringLiteral("  ") + cards.text(1), cards.text(0));
    }
    methodBox->clear();
    // The blank first entry, with empty data, stands for no method.
    methodBox->addItem(QString(), QString());
    db::Reader methods(m_connection,
                       QStringLiteral("select zjbm, zjmc from gdzc_zjfs where fs = ? order by zjbm"),
                       {kind::decrease});
    while (methods.next())
        methodBox->addItem(methods.text(1), methods.text(0));
    // m_shown is the base for disposal(), so fields the form does not show keep their values.
    m_shown = m_mode == 2 ? *m_stored : new_disposal(QDate::currentDate());
    showDisposal(m_shown);
    assetBox->setFocus();
}

void Tgdzc_jc1::showDisposal(const Disposal& d) {
    // For a number that is not among the cards, findData gives -1 and the box has no selection;
    // numberEdit is then set directly, so the number still shows.
    assetBox->setCurrentIndex(assetBox->findData(d.gzbh));
    numberEdit->setText(d.gzbh);
    // A method code that is not listed (-1) falls back to the blank entry at index 0.
    methodBox->setCurrentIndex(std::max(0, methodBox->findData(d.zjbm)));
    incomeEdit->setValue(d.qlsr);
    costEdit->setValue(d.qlfy);
    dateEdit->setDate(d.rq.date());
    remarkEdit->setText(d.bz);
}

Disposal Tgdzc_jc1::disposal() const {
    Disposal d = m_shown;
    d.gzbh = numberEdit->text();
    d.zjbm = methodBox->currentData().toString();
    d.qlsr = incomeEdit->value();
    d.qlfy = costEdit->value();
    // The time of a stored date stays when only the day is shown.
    const QDate day = dateEdit->date();
    // For example, a stored disposal at 14:30 whose day is left alone keeps 14:30, so it can still
    // compare equal to *m_stored. Picking another day gives 00:00 on that day, and a cleared date
    // gives a null QDateTime.
    d.rq = !day.isValid() ? QDateTime() : day == m_shown.rq.date() ? m_shown.rq : QDateTime(day, QTime(0, 0));
    d.bz = remarkEdit->text();
    return d;
}

void Tgdzc_jc1::BitBtn1Click() {
    // Equality covers every field, because disposal() starts from m_shown, which in mode 2 is
    // *m_stored.
    if (m_mode == 2 && disposal() == *m_stored) {
        accept();
        return;
    }
    if (savedata())
        accept();
}

bool Tgdzc_jc1::savedata() {
    const Disposal d = disposal();
    try {
        const DisposalRefusal refusal =
            disposal_refusal(m_connection, d, m_mode == 2 ? m_stored : std::nullopt);
        if (!refusal.isEmpty()) {
            show_info(refusal.text);
            // Focus goes to the field the refusal names, so it can be corrected at once.
            switch (refusal.focus) {
            case DisposalField::Date:
                dateEdit->setFocus();
                break;
            case DisposalField::Income:
                incomeEdit->setFocus();
                break;
            case DisposalField::Cost:
                costEdit->setFocus();
                break;
            case DisposalField::Asset:
                assetBox->setFocus();
                break;
            }
            return false;
        }
        // Saving runs only once the check has passed, and can still refuse with its own text.
        const QString refused = save_disposal(m_connection, d, m_mode == 2 ? m_stored : std::nullopt);
        if (!refused.isEmpty()) {
            show_info(refused);
            return false;
        }
    } catch (const db::Error&) {
        // Undone whole; the disposal stays on screen to be saved again.
        return false;
    }
    return true;
}

void Tgdzc_jc1::BitBtn2Click() {
    reject();
}
