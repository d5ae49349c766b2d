/*
 * Edits one card on CardPages. FormShow reads the lookups, then append_init proposes a number for
 * a new card, or modify_init reads the card of m_number and locks its valuation when it has
 * records. Valuation edits call recalculate. BitBtn1Click accepts an unchanged card as it is;
 * otherwise savedata runs card_refusal and save_card, then keeps the trimmed number in m_saved for
 * the list to reload on. m_loaded holds the card as read and tells a change from an addition.
 */
#include "assets/gdzc_kp1.h"

#include "assets/assettemplates.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "platform/controls/editors.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace assets;

Tgdzc_kp1::Tgdzc_kp1(db::Connection& connection, const QString& number, QWidget* parent)
    : ModalWindow(parent), m_connection(connection), m_number(number) {
    setObjectName(QStringLiteral("gdzc_kp1"));
    setWindowTitle(QStringLiteral("固定资产编辑"));
    auto* layout = new QVBoxLayout(this);
    pages = new CardPages(connection, this);
    layout->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    const QList<QPushButton*> b = addButtons(
        this, buttons, {QStringLiteral("打印卡片"), QStringLiteral("确定"), QStringLiteral("取消")});
    Button1 = b[0];
    BitBtn1 = b[1];
    BitBtn2 = b[2];
    buttons->insertStretch(0);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tgdzc_kp1::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgdzc_kp1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tgdzc_kp1::BitBtn2Click);
    connect(pages, &CardPages::valuationEdited, this, &Tgdzc_kp1::recalculate);
    connect(pages, &CardPages::accountButtonClicked, this, &Tgdzc_kp1::dxDBButtonEdit1ButtonClick);
    resize(760, 460);
}

void Tgdzc_kp1::FormShow() {
    m_mode = sys().open_mode == 2 ? 2 : 1;
    // Cleared on every show, so a save from an earlier showing is never reported.
    m_saved.clear();
    // The lookups are kept, because printing the card needs them too.
    m_lookups = read_card_lookups(m_connection, true);
    pages->setLookups(m_lookups);
    pages->setCurrentIndex(0);
    if (m_mode == 2)
        modify_init();
    else
        append_init();
    pages->numberEdit->setFocus();
}

void Tgdzc_kp1::append_init() {
    m_loaded.reset();
    m_locked = false;
    AssetCard c = new_card(QDate::currentDate());
    c.gzbh = propose_card_number(m_connection);
    pages->showCard(c, QString());
    pages->setValuationLocked(false);
    pages->setUnitsCaptions(false);
}

void Tgdzc_kp1::modify_init() {
    m_loaded = read_card(m_connection, m_number);
    // A number that is not found shows an empty card and leaves m_loaded empty, so savedata then
    // checks and saves it as a new card.
    const AssetCard c = m_loaded.value_or(AssetCard());
    pages->showCard(c, c.gzbh);
    // Locked only for a loaded card that card_has_records reports.
    m_locked = m_loaded && card_has_records(m_connection, m_loaded->gzbh);
    if (m_locked)
        show_info(card_text::depreciated);
    pages->setValuationLocked(m_locked);
    pages->setUnitsCaptions(c.zjff == method::unitsOfProduction);
}

void Tgdzc_kp1::FormClose() {
    // What was not saved is dropped.
    pages->accessoryRows->close();
}

void Tgdzc_kp1::recalculate() {
    // A depreciated card keeps the rate and amount of its last run.
    if (m_locked)
        return;
    const AssetCard c = pages->card();
    const bool units = c.zjff == method::unitsOfProduction;
    pages->setUnitsCaptions(units);
    // For example, a units-of-production card gets an empty Depreciation and the units captions;
    // any other method gets calc_monthly_depreciation of the card's basis.
    pages->setDepreciation(units ? Depreciation{} : calc_monthly_depreciation(c.basis(), c.zjff));
}

void Tgdzc_kp1::dxDBButtonEdit1ButtonClick() {
    auto* chart = qobject_cast<QDialog*>(formfactory::autoWindow(QStringLiteral("Tzw_kmzd")));
    if (!chart)
        return;
    SysPublic& s = sys();
    // return_text is cleared first, so closing the chart without a choice leaves the account
    // unchanged.
    s.return_text.clear();
    // open_mode is set before the chart is shown.
    s.open_mode = 3; // a detail account
    if (auto* modal = qobject_cast<ModalWindow*>(chart))
        modal->showModal();
    else
        dialogs::exec(chart);
    if (!s.return_text.isEmpty())
        pages->accountEdit->setText(s.return_text);
}

void Tgdzc_kp1::Button1Click() {
    try {
        print_card(m_connection, pages->card(), m_lookups);
    } catch (const db::Error& e) {
        show_db_error(e);
    }
}

void Tgdzc_kp1::BitBtn1Click() {
    // Changed accessories also count as a change, even when the card's own fields are equal.
    if (m_mode == 2 && m_loaded && pages->card() == *m_loaded && !pages->accessoriesChanged()) {
        accept();
        return;
    }
    if (savedata())
        accept();
}

bool Tgdzc_kp1::savedata() {
    // The check starts from the first page.
    pages->setCurrentIndex(0);
    // As leaving the last field typed would.
    recalculate();
    AssetCard c = pages->card();
    try {
        const CardRefusal refusal = card_refusal(m_connection, c, m_loaded ? m_loaded->gzbh : QString());
        if (!refusal.isEmpty()) {
            show_info(refusal.text);
            pages->focusField(refusal.focus);
            return false;
        }
        const QString refused = save_card(m_connection, c, m_loaded, pages->accessories(),
                                          pages->accessoriesChanged() || !m_loaded);
        if (!refused.isEmpty()) {
            show_info(refused);
            return false;
        }
    } catch (const db::Error&) {
        // Undone whole; the card stays on screen to be saved again.
        return false;
    }
    // Stored trimmed, so the list locates the card even if the number was typed with spaces.
    m_saved = c.gzbh.trimmed();
    return true;
}

void Tgdzc_kp1::BitBtn2Click() {
    reject();
}
