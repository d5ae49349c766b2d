#pragma once
// Page set-up of a template: paper, orientation and margins.

#include "platform/report/template.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace report {

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSetup& page, QWidget* parent = nullptr);
    PageSetup pageSetup() const;
    void setPageSetup(const PageSetup& page);

private:
    QComboBox* m_paper;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QComboBox* m_orientation;
    QDoubleSpinBox* m_margins[4];
};

// A spin box for lengths in millimetres with one decimal.
QDoubleSpinBox* millimetreBox(QWidget* parent, double max = 10000);

} // namespace report
