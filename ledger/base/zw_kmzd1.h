#pragma once
// The account dialog "科目修改": adds a sibling or a child account of the
// chart window's current one, or changes it, on the chart window's cached
// sets, and writes the account with its balance rows in one transaction.
// Made once at start; the chart window hands itself over before each show.

#include "codetreeeditor.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class Tzw_kmzd;

class Tzw_kmzd1 : public CodeTreeEditor {
    Q_OBJECT
public:
    explicit Tzw_kmzd1(QWidget* parent = nullptr);

    void setChart(Tzw_kmzd* chart) { m_chart = chart; }

    // The class `zl` of an added account: the chart window's tab at show.
    int km_class = 1;

    QRadioButton* RadioDebit = nullptr;
    QRadioButton* RadioCredit = nullptr;
    QCheckBox* CheckXjyh = nullptr;
    QCheckBox* CheckXjll = nullptr;
    QCheckBox* CheckWbhs = nullptr;
    QComboBox* ComboWbmc = nullptr;
    QCheckBox* CheckBmhs = nullptr;
    QCheckBox* CheckXmhs = nullptr;

protected:
    CodeTree* codeTree() const override;
    bool prepare() override;
    ledger::CodeSplit split(int mode, const QString& code) override;
    void insertRow() override;
    bool codeChangeable(const QString& code) override;
    bool codeTaken(const QString& code, const QString& oldCode) override;
    QString write(const QString& oldCode, const QString& code) override;
    void discard() override;
    void loadFields() override;
    bool fieldsChanged() const override;
    void storeFields() override;

private:
    Tzw_kmzd* m_chart = nullptr;
};
