/*
 * Edits a template's page set-up in a dialog: a paper list ending in a custom entry, width,
 * height, orientation and four margins. Values arrive and leave in tenths of a millimetre but are
 * shown in millimetres with one decimal. Choosing a listed paper fills width and height from it
 * and locks them; only the custom entry leaves them editable. The constructor builds the widgets
 * and then loads the given set-up through setPageSetup; pageSetup reads them back.
 */
#include "platform/report/pagesetupdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace report {

// The range starts at 0, so callers raise the minimum where zero makes no sense, as width and
// height do.
QDoubleSpinBox* millimetreBox(QWidget* parent, double max) {
    auto* s = new QDoubleSpinBox(parent);
    s->setDecimals(1);
    s->setRange(0, max);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

PageSetupDialog::PageSetupDialog(const PageSetup& page, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(this);
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const Paper& p : papers())
        m_paper->addItem(p.name);
    m_paper->addItem(QStringLiteral("自定义"));
    m_width = millimetreBox(this);
    m_height = millimetreBox(this);
    m_width->setMinimum(10);
    m_height->setMinimum(10);
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    form->addRow(QStringLiteral("纸张"), m_paper);
    form->addRow(QStringLiteral("宽度"), m_width);
    form->addRow(QStringLiteral("高度"), m_height);
    form->addRow(QStringLiteral("方向"), m_orientation);
    const QString names[4] = {QStringLiteral("左边距"), QStringLiteral("上边距"), QStringLiteral("右边距"),
                              QStringLiteral("下边距")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetreBox(this, 100);
        form->addRow(names[i], m_margins[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An index of papers().size() is the custom entry, which keeps the typed sizes and only
    // unlocks them; a listed paper 2100 wide shows 210.0 mm.
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < papers().size()) {
            m_width->setValue(papers()[i].width / 10.0);
            m_height->setValue(papers()[i].height / 10.0);
        }
        m_width->setEnabled(i >= papers().size());
        m_height->setEnabled(i >= papers().size());
    });
    setPageSetup(page);
}

void PageSetupDialog::setPageSetup(const PageSetup& page) {
    // Starts at the custom entry, so a paper name not in the list, empty included, falls back to
    // custom.
    int index = int(papers().size());
    for (int i = 0; i < papers().size(); ++i)
        if (papers()[i].name == page.paper)
            index = i;
    m_paper->setCurrentIndex(index);
    // Set after the index, because changing the index runs the handler that overwrites width and
    // height with the listed paper's size.
    m_width->setValue(page.width / 10.0);
    m_height->setValue(page.height / 10.0);
    m_width->setEnabled(index >= papers().size());
    m_height->setEnabled(index >= papers().size());
    m_orientation->setCurrentIndex(page.landscape ? 1 : 0);
    const int margins[4] = {page.marginLeft, page.marginTop, page.marginRight, page.marginBottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i] / 10.0);
}

PageSetup PageSetupDialog::pageSetup() const {
    PageSetup p;
    const int index = m_paper->currentIndex();
    // The custom entry gives an empty paper name; millimetres round back to tenths, so 210.04 mm
    // gives 2100.
    p.paper = index < papers().size() ? papers()[index].name : QString();
    p.width = qRound(m_width->value() * 10);
    p.height = qRound(m_height->value() * 10);
    p.landscape = m_orientation->currentIndex() == 1;
    int* margins[4] = {&p.marginLeft, &p.marginTop, &p.marginRight, &p.marginBottom};
    for (int i = 0; i < 4; ++i)
        *margins[i] = qRound(m_margins[i]->value() * 10);
    return p;
}

} // namespace report
