/*
 * A status bar whose panels are sunken QLabels, kept in m_panels in the order they were added;
 * addPanel returns the index that setPanelText, panelText and panel take.
 */
#include "platform/controls/statusbar.h"

#include <QLabel>

namespace controls {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
}

int StatusBar::addPanel(int width, Qt::Alignment alignment) {
    auto* label = new QLabel(this);
    label->setAlignment(alignment);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (width > 0)
        label->setFixedWidth(width);
    // A fixed-width panel gets stretch 0; a width of 0 or less gets stretch 1 and so shares the
    // space left over.
    addWidget(label, width > 0 ? 0 : 1);
    m_panels << label;
    return int(m_panels.size()) - 1;
}

void StatusBar::setPanelText(int index, const QString& text) {
    // Panels the window did not make are ignored rather than crashing it.
    if (QLabel* p = panel(index))
        p->setText(text);
}

QString StatusBar::panelText(int index) const {
    const QLabel* p = panel(index);
    return p ? p->text() : QString();
}

QLabel* StatusBar::panel(int index) const {
    // An index outside the list gives nullptr, which setPanelText and panelText treat as doing
    // nothing and an empty text.
    return index >= 0 && index < m_panels.size() ? m_panels[index] : nullptr;
}

} // namespace controls
