#pragma once
// The account-set chooser: lists the register, creates it with the sample set
// on the first run, renames sets in place, makes and deletes sets, and opens
// the chosen set with an operator login.

#include <QDialog>

class QPushButton;
class QTableView;

namespace db {
class DatasetModel;
class Query;
}

class Tlogin1 : public QDialog {
    Q_OBJECT
public:
    explicit Tlogin1(QWidget* parent = nullptr);
    ~Tlogin1() override;

    QTableView* cxGrid1 = nullptr;  // the register
    QPushButton* BitBtn1 = nullptr; // 下一步
    QPushButton* BitBtn2 = nullptr; // 取消
    QPushButton* BitBtn3 = nullptr; // 新建
    QPushButton* BitBtn4 = nullptr; // 删除

    db::Query* register_() const { return m_register; }
    db::DatasetModel* model() const { return m_model; }
    // Makes list row `row` current.
    void setCurrentRow(int row);

    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();

    void done(int result) override;

private:
    void FormShow();
    void openList();

    db::Query* m_register = nullptr;
    db::DatasetModel* m_model = nullptr;
};
