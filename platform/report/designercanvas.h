#pragma once
// The designer's page canvas: the bands one below the other at their
// printed width, on a millimetre grid; objects are picked, moved and
// resized with the mouse, bands made taller or shorter by their lower edge.

#include "platform/report/template.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace report {

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(Template* t, QWidget* parent = nullptr);

    static constexpr double kScale = 0.4; // screen pixels per tenth of a mm
    static constexpr int kSnap = 10;      // objects snap to whole millimetres
    static constexpr int kGrid = 50;      // grid every 5 mm
    static constexpr int kCaption = 18;   // band caption strip, pixels
    static constexpr int kLeft = 12;

    int selectedBand() const { return m_band; }
    int selectedItem() const { return m_item; }
    void select(int band, int item);
    // Band-local position in tenths of a mm to a point on the canvas.
    QPoint toCanvas(int band, QPoint units) const;
    QRect bandArea(int band) const;
    QRect itemArea(int band, int item) const;
    void relayout();
    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void changed();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    int bandTop(int band) const;
    static int snap(int v) { return (v >= 0 ? v + kSnap / 2 : v - kSnap / 2) / kSnap * kSnap; }

    Template* m_template;
    mutable QHash<QByteArray, QImage> m_pictures; // decoded once, not on every paint
    int m_band = -1;
    int m_item = -1;
    Drag m_drag = Drag::None;
    QPoint m_pressAt;
    QRect m_startRect;
    int m_startHeight = 0;
};

} // namespace report
