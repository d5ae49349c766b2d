#pragma once
// "过滤条件": operator and date range for filtering or deleting the usage log.

#include "core/usagelog.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;

// A date that may be left empty: a date editor behind a check box.
class OptionalDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);
    QDate date() const; // null when empty
    void setDate(const QDate& date);
    void clear();

private:
    QCheckBox* m_given;
    QDateEdit* m_edit;
};

class Tsjlog1 : public QDialog {
    Q_OBJECT
public:
    // What 确定 does with the condition: filter (mode 1) or delete (mode 2),
    // the mode of sys().open_mode when the dialog was made.
    using Apply = std::function<void(int mode, const UsageLogCondition& condition)>;
    // `operators`: the names offered besides every operator.
    Tsjlog1(const QStringList& operators, Apply apply, QWidget* parent = nullptr);

    QComboBox* operatorBox() const { return m_operator; }
    OptionalDateEdit* fromEdit() const { return m_from; }
    OptionalDateEdit* toEdit() const { return m_to; }
    UsageLogCondition condition() const;

    void okClick(); // 确定

private:
    Apply m_apply;
    int m_mode;
    QComboBox* m_operator;
    OptionalDateEdit* m_from;
    OptionalDateEdit* m_to;
};
