#pragma once
// The account dialog "科目修改": adds a sibling or a child account of the
// chart window's current one, or changes it, on the chart window's cached
// sets, and writes the account with its balance rows in one transaction.
// Made once at start; the chart window hands itself over before each show.

#include "modalwindow.h"

#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Tzw_kmzd;

class Tzw_kmzd1 : public ModalWindow {
    Q_OBJECT
public:
    explicit Tzw_kmzd1(QWidget* parent = nullptr);

    void setChart(Tzw_kmzd* chart) { m_chart = chart; }

    void FormShow() override;
    void FormClose() override;

    void ini_edit_km();
    void split_kmbm(const QString& code);
    void insert_km();
    // true when saved or nothing to save, false when refused or failed.
    bool save_km();

    void BitBtn1Click();    // "确认"
    void BitBtn2Click();    // "取消"
    void PriorClick();      // previous account
    void NextClick();       // next account
    void SaveAndAddClick(); // save and add another sibling

    // The dialog's state while it is open.
    int km_mode = 1;
    int km_class = 1;
    QVariant km_parent_id;
    QString km_head;
    QString km_tail;
    int km_tail_len = 0;
    int km_level = 1;

    QLineEdit* Edit1 = nullptr;  // the parent's code, read-only
    QLabel* Label_sep = nullptr; // "---"
    QLineEdit* Edit2 = nullptr;  // the own segment
    QLineEdit* Edit3 = nullptr;  // 科目名称
    QRadioButton* RadioDebit = nullptr;
    QRadioButton* RadioCredit = nullptr;
    QCheckBox* CheckXjyh = nullptr;
    QCheckBox* CheckXjll = nullptr;
    QCheckBox* CheckWbhs = nullptr;
    QComboBox* ComboWbmc = nullptr;
    QCheckBox* CheckBmhs = nullptr;
    QCheckBox* CheckXmhs = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtnPrior = nullptr;
    QPushButton* BitBtnNext = nullptr;
    QPushButton* BitBtnSaveAdd = nullptr;

private:
    void loadFields();
    bool fieldsChanged() const;
    bool rowIsNew() const;
    void storeFields(const QString& code);
    void focusAsAtShow();
    void move(bool forward);
    void discard();

    Tzw_kmzd* m_chart = nullptr;
};
