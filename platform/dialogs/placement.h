#pragma once
// Where a window stands and how big it is. Every window of the program fits
// the screen it stands on, its frame included; a window that nothing else
// places stands centred on the program's main window. A window is placed
// before it is first shown, so that the window manager keeps it there.

#include <QMargins>
#include <QPoint>

class QWidget;

namespace dialogs {

// What the window manager's frame adds around `window`: its own once it is
// framed, else that of a framed window of the program, else nothing.
QMargins frameMargins(const QWidget* window);
// Puts the corner of the frame of `window` at `corner`, whether the window
// is shown, hidden or not yet made. Qt moves a window by its frame only once
// that window has been framed, and one made but not yet mapped stands where
// its inner part was last put: the window is placed by its inner part, the
// frame's breadth taken from frameMargins.
void moveFrameTo(QWidget* window, const QPoint& corner);
// Shrinks `window` until its frame fits the available part of its screen
// and moves it inside that part.
void fitOnScreen(QWidget* window);
// Centres the frame of `window` on the frame of `over` (the available part
// of the screen when null), inside the available part. A window not yet
// shown is given its size first.
void centreOn(QWidget* window, const QWidget* over);
// From now on every window of the program fits its screen whenever it is
// shown, and one that has no place of its own by then (never moved, and no
// dialog, which Qt stands over its parent) is centred on `mainWindow` the
// first time. Dialogs shrunk to fit stand centred again.
void keepWindowsOnScreen(QWidget* mainWindow);

} // namespace dialogs
