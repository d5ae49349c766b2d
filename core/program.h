#pragma once
// The program body of kestrel, shared by the program and its start-up
// benchmark: the long-lived windows are made behind the splash picture, then
// the message loop shows the main window, whose first show starts the login.
// Needs a QApplication; returns when the main window has closed.
int run_kestrel();

class QWidget;
// What every window of the program keeps to, from now on: Tab goes through
// its fields in the order they stand on screen, Enter presses the button
// that has the keyboard, and it fits the screen, centred on `mainWindow`
// where nothing else places it.
void keep_windows_in_order(QWidget* mainWindow);
// Frees the windows that only the program owns (every top-level window but
// the main one: the single-instance and automatic windows, kept hidden
// between uses), before the data module and the connection they read from.
void delete_long_lived_windows(QWidget* mainWindow);
