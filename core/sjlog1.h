#pragma once
// "过滤条件": operator and date range for filtering or deleting the usage log.

#include "usagelog.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class Tsjlog;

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
    explicit Tsjlog1(Tsjlog* viewer, QWidget* parent = nullptr);

    QComboBox* operatorBox() const { return m_operator; }
    OptionalDateEdit* fromEdit() const { return m_from; }
    OptionalDateEdit* toEdit() const { return m_to; }
    UsageLogCondition condition() const;

    void okClick(); // 确定

private:
    Tsjlog* m_viewer;
    int m_mode;
    QComboBox* m_operator;
    OptionalDateEdit* m_from;
    OptionalDateEdit* m_to;
};
