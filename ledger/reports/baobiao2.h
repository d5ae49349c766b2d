#pragma once
// "报表名称": the code and the name of one report of the list. The code is
// a plain file name in the report folder that no other report and no
// other workbook there has; a changed code carries its workbook along,
// and a workbook that cannot be renamed leaves the row as it was.

#include "ledger/base/keyedlist.h"

class Tbaobiao2 : public KeyedEditDialog {
    Q_OBJECT
public:
    Tbaobiao2(db::Connection& connection, db::Query& list, const QString& folder, QWidget* parent = nullptr);

    QLineEdit* nameEdit = nullptr; // 报表名称

protected:
    void loadFields() override;
    bool storeFields() override;
    QString write(const QString& oldKey, const QString& newKey) override;

private:
    QString m_folder;
};
