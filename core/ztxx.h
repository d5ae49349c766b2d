#pragma once
// "帐套基本信息": the settings of the open set; the administrator switches the
// set's two voucher options, which take effect when the dialog closes.

#include "platform/db/query.h"

#include <QDialog>

class QCheckBox;
class QLabel;

class Tztxx : public QDialog {
    Q_OBJECT
public:
    explicit Tztxx(QWidget* parent = nullptr);
    ~Tztxx() override;

    QLabel* valueLabel(int item) const { return m_values.at(item - 1); } // 1..4
    QCheckBox* sameReviewerBox() const { return m_bz1; }
    QCheckBox* editOthersBox() const { return m_bz2; }

    void done(int result) override;

private:
    db::Query m_row;
    QList<QLabel*> m_values;
    QCheckBox* m_bz1;
    QCheckBox* m_bz2;
    bool m_closed = false;
};
