#pragma once
// The account dialog "科目修改": adds a sibling or a child account of the
// chart window's current one, or changes it, on the chart window's cached
// sets, and writes the account with its balance rows in one transaction.
// Made once at start; the chart window hands its sets and tree over before
// each show, and without them the dialog stays idle.

#include "ledger/base/codetreeeditor.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
namespace db {
class Connection;
class Query;
} // namespace db

// What the account dialog edits: the chart window's cached sets, the tree
// over its accounts, and the class it shows.
struct ChartSets {
    db::Connection* connection = nullptr;
    db::Query* accounts = nullptr;   // the accounts of the class shown
    db::Query* balances = nullptr;   // the balance rows of the current year
    db::Query* currencies = nullptr; // the currency box's entries
    CodeTree* tree = nullptr;        // over `accounts`
    int accountClass = 1;            // `zl` of the class shown
};

class Tzw_kmzd1 : public CodeTreeEditor {
    Q_OBJECT
public:
    explicit Tzw_kmzd1(QWidget* parent = nullptr);

    void setChart(const ChartSets& sets) { m_sets = sets; }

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
    bool handedOver() const { return m_sets.connection && m_sets.accounts && m_sets.balances && m_sets.tree; }

    ChartSets m_sets;
};
