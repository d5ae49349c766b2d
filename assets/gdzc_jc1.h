#pragma once
// The disposal editor "固定资产减少编辑": a new disposal (open_mode 1) or a
// stored one (open_mode 2): the asset chosen from the cards, the decrease
// method, the cleanup income and cost, the date and a remark.

#include "assets/disposals.h"
#include "ledger/base/modalwindow.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace controls {
class CurrencyEdit;
class DateEdit;
} // namespace controls

class Tgdzc_jc1 : public ModalWindow {
    Q_OBJECT
public:
    // `stored`: the disposal to change (mode 2).
    Tgdzc_jc1(db::Connection& connection, const std::optional<assets::Disposal>& stored,
              QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"
    bool savedata();

    int mode() const { return m_mode; }
    // What the fields hold.
    assets::Disposal disposal() const;

    QLineEdit* numberEdit = nullptr; // 固资编号, read-only
    QComboBox* assetBox = nullptr;   // 固资名称
    QComboBox* methodBox = nullptr;  // 减少方式
    controls::CurrencyEdit* incomeEdit = nullptr;
    controls::CurrencyEdit* costEdit = nullptr;
    controls::DateEdit* dateEdit = nullptr;
    QLineEdit* remarkEdit = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    void showDisposal(const assets::Disposal& d);

    db::Connection& m_connection;
    std::optional<assets::Disposal> m_stored;
    assets::Disposal m_shown;
    int m_mode = 1;
};
