#pragma once
// The navigation page docked into the main window: seven sections of pictures
// and labels, each running a main-menu item when the operator may use it.

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

class Tdaohang : public QWidget {
    Q_OBJECT
public:
    explicit Tdaohang(QWidget* parent = nullptr);

    int sectionCount() const { return int(m_buttons.size()); }
    QToolButton* sectionButton(int index) const { return m_buttons.value(index); }
    QWidget* sectionPanel(int index) const { return m_panels.value(index); }
    int currentSection() const { return m_current; }
    void selectSection(int index);

    // The clickable label and picture of a menu item in a section.
    QLabel* label(int section, const QString& component) const;
    QLabel* picture(int section, const QString& component) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPanel(int section);

    QList<QToolButton*> m_buttons;
    QList<QWidget*> m_panels;
    int m_current = -1;
};
