#pragma once
// The operator login: one of the open set's operators enters with a password,
// and the operator's seventeen right flags decide which main-menu items are
// enabled. In confirmation mode (before a set is deleted) only the
// administrator is listed and a success changes nothing but `dialog_result`.

#include <QDialog>

#include <functional>

class QLineEdit;
class QListView;
class QPushButton;

namespace db {
class Query;
class DatasetModel;
} // namespace db

class Tlogin2 : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Normal, Confirm };
    explicit Tlogin2(QWidget* parent = nullptr, Mode mode = Mode::Normal);
    ~Tlogin2() override;

    QListView* ListBox1 = nullptr;  // the operators
    QLineEdit* Edit1 = nullptr;     // password
    QPushButton* BitBtn1 = nullptr; // 进入系统
    QPushButton* BitBtn2 = nullptr; // 取消

    // Makes the operator in list row `row` current.
    void setCurrentOperator(int row);
    void BitBtn1Click();

private:
    void FormShow();

    Mode m_mode;
    db::Query* m_operators = nullptr;
    db::DatasetModel* m_model = nullptr;
};

// The right flags in the order the login applies them, and whether a stored
// flag value grants its right (exactly 1; empty or anything else does not).
const QStringList& operator_rights();
bool right_granted(const QVariant& flag);

// Sets `right_entry` from `bz1` and the rights of the login state from the
// flags above, and enables each right's main-menu items by the operator's
// flags, one right after the other in the order above.
void apply_operator_rights(const std::function<QVariant(const QString& flag)>& flagOf);
