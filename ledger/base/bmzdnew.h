#pragma once
// The department window "部门编码": the departments as a tree of codes of
// two characters a level, at most three levels; added, changed and deleted
// through the dialog Tbmzdnew1. Made for each use and shown modally.

#include "ledger/base/codedictionarywindow.h"

class Tbmzdnew : public CodeDictionaryWindow {
    Q_OBJECT
public:
    explicit Tbmzdnew(db::Connection& connection, QWidget* parent = nullptr);
    // On the open set of the data module.
    explicit Tbmzdnew(QWidget* parent = nullptr);

protected:
    CodeDictionaryEditor* makeEditor() override;
};
