/*
 * Creates push buttons owned by a widget and appends them to a box layout in caption order;
 * buttonRow first puts a stretch into a new horizontal layout, so the buttons sit at its right
 * end.
 */
#include "platform/controls/pushbuttons.h"

#include <QBoxLayout>
#include <QPushButton>

namespace controls {

QPushButton* addButton(QWidget* owner, QBoxLayout* into, const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, owner);
    if (!name.isEmpty())
        b->setObjectName(name);
    into->addWidget(b);
    return b;
}

QList<QPushButton*> addButtons(QWidget* owner, QBoxLayout* into, const QStringList& captions,
                               const QStringList& names) {
    QList<QPushButton*> made;
    for (qsizetype i = 0; i < captions.size(); ++i)
        made << addButton(owner, into, captions[i], names.value(i));
    return made;
}

QHBoxLayout* buttonRow(QWidget* owner, const QStringList& captions, QList<QPushButton*>* made,
                       const QStringList& names) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const QList<QPushButton*> buttons = addButtons(owner, row, captions, names);
    if (made)
        *made = buttons;
    return row;
}

} // namespace controls
