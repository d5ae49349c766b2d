#pragma once
// Tab goes through a window's fields in the order they stand on screen, as
// its layouts lay them out: a row from left to right, then the next row; a
// column of fields (or of buttons) beside another is gone through whole
// before the next one. Qt's own chain follows the order the widgets were
// made in, which a window that adds its fields after its buttons breaks.

#include <QWidgetList>

namespace controls {

// The widgets of `window` that take the focus by Tab, in the order its
// layouts stand them; widgets outside any layout follow in their own order.
QWidgetList laidOutOrder(QWidget* window);
// Makes Tab follow laidOutOrder(window).
void orderTabsAsLaidOut(QWidget* window);
// From now on every window of the program gets that order whenever it is
// shown (Qt's own dialogs keep theirs).
void keepTabsAsLaidOut();
// From now on Enter on a push button that has the keyboard presses it, as
// Space does, also where another button takes Enter in the fields or where
// the window is no dialog.
void pressButtonsWithEnter();

} // namespace controls
