#pragma once
// The chart list "科目字典": the accounts down to a chosen level, read only,
// printed through the print service under the form key "kmzddy".

#include "ledger/base/modalwindow.h"

class QPushButton;
namespace controls {
class DBGrid;
class SpinEdit;
} // namespace controls
namespace db {
class Connection;
class DatasetModel;
class Query;
} // namespace db

class Tkmzddy : public ModalWindow {
    Q_OBJECT
public:
    explicit Tkmzddy(db::Connection& connection, QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose() override;

    void BitBtn1Click(); // "打印预览"
    void BitBtn2Click(); // "返回"

    // The print key and the built-in template registered for it.
    static constexpr char kFormKey[] = "kmzddy";
    static void registerTemplate();
    // "外币核算,部门核算,项目核算" as far as the flags are set.
    static QString auxiliaryText(int wbhs, int bmhs, int xmhs);

    db::Query* ADOQuery1 = nullptr;
    controls::DBGrid* dxDBGrid1 = nullptr;
    controls::SpinEdit* SpinEdit1 = nullptr; // 级次
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    void openLevel(int level);

    db::DatasetModel* m_model = nullptr;
};
