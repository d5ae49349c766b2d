#pragma once
// The splash window shown while the long-lived windows are made.

#include <QWidget>

class Tface : public QWidget {
    Q_OBJECT
public:
    explicit Tface(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
