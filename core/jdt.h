#pragma once
// The wait window shown while a backup or restore runs: painted once before
// the blocking work starts, freed when it has ended.

#include <QWidget>

class Tjdt : public QWidget {
    Q_OBJECT
public:
    explicit Tjdt(QWidget* over = nullptr);
    // Shows the window centred over its owner and paints it at once.
    void showNow();
};
