#pragma once
// The push buttons of the windows: made with their caption, named like the
// component they stand for, added to a row or column in order.

#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace controls {

// One button with `caption` added to `into`; `name` becomes its object name.
QPushButton* addButton(QWidget* owner, QBoxLayout* into, const QString& caption, const QString& name = {});
// Buttons with these captions, in order; `names`, when given, name them.
QList<QPushButton*> addButtons(QWidget* owner, QBoxLayout* into, const QStringList& captions,
                               const QStringList& names = {});
// A row of such buttons aligned to the right, the buttons into `made`.
QHBoxLayout* buttonRow(QWidget* owner, const QStringList& captions, QList<QPushButton*>* made,
                       const QStringList& names = {});

} // namespace controls
