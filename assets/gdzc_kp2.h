#pragma once
// The read-only card "固定资产查询": the card whose number the caller put in
// return_text, with its accessories, nothing editable; an unknown number
// shows empty fields. The disposal list, the workload entry and the queries
// open it on a double-click.

#include "assets/cardpages.h"
#include "ledger/base/modalwindow.h"

class Tgdzc_kp2 : public ModalWindow {
    Q_OBJECT
public:
    explicit Tgdzc_kp2(db::Connection* connection = nullptr, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    assets::CardPages* pages = nullptr;

private:
    db::Connection& m_connection;
};

// Shows the read-only card of `number` modally.
void show_asset_card(const QString& number, db::Connection* connection = nullptr, QWidget* parent = nullptr);
