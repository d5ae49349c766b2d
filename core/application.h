#pragma once
// The program's application object. Its one addition is the last safeguard
// of the event loop: an error that a window's handler lets through (a
// database error, an amount past what can be computed) is shown in the
// program's error box and the event is dropped, so the window stays usable
// and nothing the handler left unwritten was written; without it the
// exception would end the program.

#include <QApplication>

class KestrelApplication : public QApplication {
public:
    KestrelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
