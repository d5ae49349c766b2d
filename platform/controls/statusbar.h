#pragma once
// A status bar of text panels addressed by index.

#include <QStatusBar>

class QLabel;

namespace controls {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // A panel of that width in pixels; 0 takes the rest of the bar.
    int addPanel(int width, Qt::Alignment alignment = Qt::AlignCenter);
    int panelCount() const { return int(m_panels.size()); }
    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    QLabel* panel(int index) const;

private:
    QList<QLabel*> m_panels;
};

} // namespace controls
