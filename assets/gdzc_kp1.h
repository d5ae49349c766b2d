#pragma once
// The card editor "固定资产编辑": a new card (open_mode 1) or the card of a
// given number (open_mode 2), its fields and accessories on two pages, the
// monthly rate and amount recalculated while it is typed, its valuation
// locked once the card has been depreciated, the expense account picked
// from the chart of accounts, and the card printed as shown.

#include "assets/cardpages.h"
#include "ledger/base/modalwindow.h"

#include <optional>

class QPushButton;

class Tgdzc_kp1 : public ModalWindow {
    Q_OBJECT
public:
    // `number`: the card to change (mode 2); ignored for a new card.
    Tgdzc_kp1(db::Connection& connection, const QString& number, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    void Button1Click(); // "打印卡片"
    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"
    bool savedata();
    // Rate and amount by the method chosen, and the captions that go with it.
    void recalculate();
    void dxDBButtonEdit1ButtonClick(); // the expense account's button

    int mode() const { return m_mode; }
    bool isLocked() const { return m_locked; }
    // The number the card was saved under; empty while not saved.
    QString savedNumber() const { return m_saved; }

    assets::CardPages* pages = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    void append_init();
    void modify_init();

    db::Connection& m_connection;
    QString m_number;
    int m_mode = 1;
    bool m_locked = false;
    std::optional<assets::AssetCard> m_loaded;
    QString m_saved;
    assets::CardLookups m_lookups;
};
