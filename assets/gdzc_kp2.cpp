/*
 * Shows one card read-only on CardPages. The number comes in through sys().return_text, which
 * show_asset_card sets before opening the window. FormShow reads the lookups and the card; when no
 * card is found, it clears the date and number fields instead of showing an empty card's defaults.
 * FormClose closes the accessory rows.
 */
#include "assets/gdzc_kp2.h"

#include "core/dm1pas.h"
#include "core/syspublic.h"
#include "platform/controls/editors.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace assets;

Tgdzc_kp2::Tgdzc_kp2(db::Connection* connection, QWidget* parent)
    : ModalWindow(parent), m_connection(connection ? *connection : dm1->ADOConnection1) {
    setObjectName(QStringLiteral("gdzc_kp2"));
    setWindowTitle(QStringLiteral("固定资产查询"));
    auto* layout = new QVBoxLayout(this);
    pages = new CardPages(m_connection, this);
    pages->setAllReadOnly();
    layout->addWidget(pages);
    resize(760, 420);
}

void Tgdzc_kp2::FormShow() {
    pages->setLookups(read_card_lookups(m_connection, false));
    // return_text has to be set before the window is shown, as show_asset_card does.
    const QString number = sys().return_text;
    const std::optional<AssetCard> card = read_card(m_connection, number);
    AssetCard shown;
    if (card)
        shown = *card;
    // A card that is not found is shown with an empty number.
    pages->showCard(shown, card ? number : QString());
    if (!card) {
        // Nothing to show: no date of today, no zeros.
        pages->dateEdit->clear();
        // The two cost fields are cast so they can share one loop with the plain line edits.
        for (QLineEdit* e : {static_cast<QLineEdit*>(pages->costEdit),
                             static_cast<QLineEdit*>(pages->accumulatedEdit), pages->residualRateEdit,
                             pages->rateEdit, pages->amountEdit, pages->netEdit, pages->residualEdit})
            e->clear();
        // The month fields are cleared separately, outside the loop of line edits.
        pages->monthsEdit->clear();
        pages->monthsDoneEdit->clear();
    }
}

void Tgdzc_kp2::FormClose() {
    pages->accessoryRows->close();
}

void show_asset_card(const QString& number, db::Connection* connection, QWidget* parent) {
    sys().return_text = number;
    // A null connection falls back to the shared one, through the constructor.
    Tgdzc_kp2 card(connection, parent);
    card.showModal();
}
