#pragma once
// The two pages of an asset card, shared by the card editor and the
// read-only card: "固资卡片" with the card's fields and "附属设备" with the
// accessory grid. The pages show a card and give back what is typed; the
// windows around them decide what is saved.

#include "assets/cards.h"
#include "ledger/voucher/sidelists.h"

#include <QTabWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace controls {
class ButtonEdit;
class CurrencyEdit;
class DateEdit;
class DBGrid;
} // namespace controls
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

namespace assets {

// The names the card's codes are shown by.
struct CardLookups {
    QList<ledger::CodeName> classes, departments, increaseMethods, states;
};
// The lists of the set: every class and state, the increase methods, and
// the departments (only the detail ones when `detailDepartments`).
CardLookups read_card_lookups(db::Connection& connection, bool detailDepartments);

class CardPages : public QTabWidget {
    Q_OBJECT
public:
    CardPages(db::Connection& connection, QWidget* parent = nullptr);

    void setLookups(const CardLookups& lookups);
    // Shows the card and opens the accessories of `accessoriesOf` (none for
    // an empty number).
    void showCard(const AssetCard& card, const QString& accessoriesOf);
    // The shown card as typed (what it does not show comes from the card
    // last shown).
    AssetCard card() const;
    // The accessory lines as typed.
    QList<Accessory> accessories() const;
    bool accessoriesChanged() const;

    // The monthly rate and amount of the card, shown.
    void setDepreciation(const Depreciation& d);
    // The captions of the expected and depreciated months, or of the
    // workload for the units-of-production method.
    void setUnitsCaptions(bool units);
    // Makes cost, accumulated depreciation, entry date, residual rate, the
    // months and the method read-only (true) or editable.
    void setValuationLocked(bool locked);
    // Nothing can be typed anywhere.
    void setAllReadOnly();
    void focusField(CardField field);

    QLineEdit* numberEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QComboBox* classBox = nullptr;
    QLineEdit* modelEdit = nullptr;
    QComboBox* departmentBox = nullptr;
    QLineEdit* locationEdit = nullptr;
    QComboBox* increaseBox = nullptr;
    QComboBox* stateBox = nullptr;
    controls::CurrencyEdit* costEdit = nullptr;
    controls::CurrencyEdit* accumulatedEdit = nullptr;
    QLineEdit* netEdit = nullptr;
    controls::DateEdit* dateEdit = nullptr;
    QLineEdit* residualRateEdit = nullptr;
    QLineEdit* residualEdit = nullptr;
    QComboBox* methodBox = nullptr;
    QSpinBox* monthsEdit = nullptr;
    QSpinBox* monthsDoneEdit = nullptr;
    QLabel* monthsLabel = nullptr;
    QLabel* monthsDoneLabel = nullptr;
    QLineEdit* rateEdit = nullptr;
    QLineEdit* amountEdit = nullptr;
    controls::ButtonEdit* accountEdit = nullptr;
    controls::DBGrid* accessoryGrid = nullptr;
    db::Query* accessoryRows = nullptr;

signals:
    // The method changed, or a valuation field was left.
    void valuationEdited();
    void accountButtonClicked();

private:
    void showComputed();
    void showDepreciation(const Depreciation& d);

    AssetCard m_card;
    db::DatasetModel* m_accessoryModel = nullptr;
};

} // namespace assets
