/*
 * Shows the template's bands stacked top to bottom, each under a caption strip, at kScale pixels
 * per template unit, and edits that template in place through a pointer it does not own. The
 * selection is a band index plus an item index, -1 meaning none. A press picks the target and
 * records its starting geometry, each move applies the offset from the press point, and release
 * ends the drag. Edits emit changed() and selection edits emit selectionChanged(); Delete only
 * emits deleteRequested() for the owner to act on. Any change to band heights needs relayout(),
 * because the widget's size follows from them.
 */
#include "platform/report/designercanvas.h"

#include "platform/report/layout.h"
#include "platform/report/render.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace report {

// Strong focus lets the canvas receive arrow keys and Delete once clicked.
DesignerCanvas::DesignerCanvas(Template* t, QWidget* parent) : QWidget(parent), m_template(t) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe8, 0xe8, 0xe8));
    setPalette(pal);
    relayout();
}

// Sets the minimum as well as the size, so an enclosing layout cannot squeeze the canvas below the
// full stack of bands.
void DesignerCanvas::relayout() {
    resize(sizeHint());
    setMinimumSize(sizeHint());
    update();
}

// 190 mm of content is 1900 units, or 760 px, plus 12 px on each side, giving 784 px. The height
// is where a band after the last would start, plus 40 px.
QSize DesignerCanvas::sizeHint() const {
    const int n = int(m_template->bands.size());
    return QSize(int(m_template->page.contentWidth() * kScale) + 2 * kLeft, bandTop(n) + 40);
}

// Gives the top of the band's white area, below its caption: 8 px, then for each earlier band 18
// px of caption, its scaled height and a 6 px gap. Band 0 starts at 26; after a 200-unit band (80
// px), band 1 starts at 8 + 18 + 80 + 6 + 18 = 130.
int DesignerCanvas::bandTop(int band) const {
    int y = 8;
    for (int b = 0; b < band && b < m_template->bands.size(); ++b)
        y += kCaption + int(m_template->bands[b].height * kScale) + 6;
    return y + kCaption;
}

// A zero-height band still gets one pixel, so it is drawn and its lower edge can be grabbed.
QRect DesignerCanvas::bandArea(int band) const {
    if (band < 0 || band >= m_template->bands.size())
        return QRect();
    return QRect(kLeft, bandTop(band), int(m_template->page.contentWidth() * kScale),
                 qMax(1, int(m_template->bands[band].height * kScale)));
}

QPoint DesignerCanvas::toCanvas(int band, QPoint units) const {
    const QRect area = bandArea(band);
    return area.topLeft() + QPoint(qRound(units.x() * kScale), qRound(units.y() * kScale));
}

// At least 3 px each way, so a very small object stays visible and clickable.
QRect DesignerCanvas::itemArea(int band, int item) const {
    if (band < 0 || band >= m_template->bands.size() || item < 0 ||
        item >= m_template->bands[band].items.size())
        return QRect();
    const QRect r = m_template->bands[band].items[item].rect;
    return QRect(toCanvas(band, r.topLeft()),
                 QSize(qMax(3, qRound(r.width() * kScale)), qMax(3, qRound(r.height() * kScale))));
}

// A bad band clears the whole selection; an item past the end of a valid band leaves only the band
// selected.
void DesignerCanvas::select(int band, int item) {
    if (band < 0 || band >= m_template->bands.size())
        band = item = -1;
    else if (item >= m_template->bands[band].items.size())
        item = -1;
    // An unchanged selection neither repaints nor signals.
    if (band == m_band && item == m_item)
        return;
    m_band = band;
    m_item = item;
    update();
    emit selectionChanged();
}

void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int b = 0; b < m_template->bands.size(); ++b) {
        const Band& band = m_template->bands[b];
        const QRect area = bandArea(b);
        QRect caption(area.left(), area.top() - kCaption, area.width(), kCaption);
        p.fillRect(caption, b == m_band && m_item < 0 ? QColor(0x99, 0xbb, 0xee) : QColor(0xcc, 0xcc, 0xcc));
        p.setPen(Qt::black);
        QString title = bandTypeCaption(band.type);
        if (!band.group.isEmpty())
            title += QStringLiteral(": ") + band.group;
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
        p.fillRect(area, Qt::white);
        p.setPen(QColor(0xc0, 0xc0, 0xd0));
        for (int x = 0; x <= m_template->page.contentWidth(); x += kGrid)
            for (int y = 0; y <= band.height; y += kGrid)
                p.drawPoint(toCanvas(b, QPoint(x, y)));
        // Inside save/restore the painter works in band-local template units, so objects are drawn
        // at their stored rects; the clip is one pixel wider so right and bottom frame lines
        // survive.
        p.save();
        p.setClipRect(area.adjusted(0, 0, 1, 1));
        p.translate(area.topLeft());
        p.scale(kScale, kScale);
        for (const Item& item : band.items) {
            PreparedItem pi;
            pi.item = item;
            if (item.type == ItemType::Picture && !item.picture.isEmpty()) {
                if (!m_pictures.contains(item.picture)) {
                    // The cache grows to 33 decoded pictures; the next new one empties it first.
                    if (m_pictures.size() > 32)
                        m_pictures.clear();
                    m_pictures.insert(item.picture, decodePicture(item.picture));
                }
                pi.image = m_pictures.value(item.picture);
            }
            const PreparedReport one{
                m_template->page.pageWidth(), m_template->page.pageHeight(), false, {PreparedPage{{pi}}}};
            paintPage(p, one, 0);
            // A text object without a frame gets a dotted outline so its bounds show; pen width 0
            // stays one pixel at any scale.
            if (item.type == ItemType::Text && item.frame == 0) {
                QPen dotted(QColor(0x90, 0x90, 0x90), 0, Qt::DotLine);
                p.setPen(dotted);
                p.drawRect(item.rect);
            }
        }
        p.restore();
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.drawRect(area.adjusted(0, 0, -1, -1));
        if (b == m_band && m_item >= 0) {
            const QRect sel = itemArea(b, m_item);
            p.setPen(QPen(QColor(0x20, 0x60, 0xe0), 1, Qt::DashLine));
            p.drawRect(sel.adjusted(-1, -1, 0, 0));
            p.fillRect(QRect(sel.bottomRight() - QPoint(3, 3), QSize(7, 7)), QColor(0x20, 0x60, 0xe0));
        }
    }
}

void DesignerCanvas::mousePressEvent(QMouseEvent* e) {
    // Focus follows the click so later keys reach this canvas. Objects are tried last to first, so
    // the one drawn on top wins.
    setFocus();
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    m_pressAt = pos;
    m_drag = Drag::None;
    auto grab = [this](int b, int i, Drag drag) {
        select(b, i);
        m_drag = drag;
        if (i >= 0)
            m_startRect = m_template->bands[b].items[i].rect;
        m_startHeight = m_template->bands[b].height;
    };
    // Most specific first: an object's resize handle, a band's lower edge,
    // an object, a band.
    for (int b = 0; b < m_template->bands.size(); ++b)
        for (int i = int(m_template->bands[b].items.size()) - 1; i >= 0; --i) {
            const QRect r = itemArea(b, i);
            // The handle box reaches 4 px either side of the bottom-right corner. Handles in every
            // band are tested before any band edge.
            if (QRect(r.bottomRight() - QPoint(4, 4), QSize(9, 9)).contains(pos))
                return grab(b, i, Drag::Resize);
        }
    for (int b = 0; b < m_template->bands.size(); ++b) {
        const QRect area = bandArea(b);
        if (qAbs(pos.y() - area.bottom()) <= 2 && pos.x() >= area.left() && pos.x() <= area.right())
            return grab(b, -1, Drag::BandHeight);
    }
    for (int b = 0; b < m_template->bands.size(); ++b) {
        for (int i = int(m_template->bands[b].items.size()) - 1; i >= 0; --i)
            if (itemArea(b, i).adjusted(-2, -2, 2, 2).contains(pos))
                return grab(b, i, Drag::Move);
        const QRect area = bandArea(b);
        if (area.contains(pos) ||
            QRect(area.left(), area.top() - kCaption, area.width(), kCaption).contains(pos))
            return grab(b, -1, Drag::None);
    }
    select(-1, -1);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (m_drag == Drag::None || !(e->buttons() & Qt::LeftButton) || m_band < 0)
        return;
    const QPoint d = e->position().toPoint() - m_pressAt;
    // Offsets are measured from the press point, so rounding never accumulates. Snapping rounds
    // half away from zero to whole millimetres: dragging a 200-unit edge down 10 px gives dy = 25
    // and snap(225) = 230.
    const int dx = qRound(d.x() / kScale), dy = qRound(d.y() / kScale);
    Band& band = m_template->bands[m_band];
    if (m_drag == Drag::BandHeight) {
        band.height = qMax(0, snap(m_startHeight + dy));
        relayout();
    } else if (m_item >= 0) {
        QRect& r = band.items[m_item].rect;
        if (m_drag == Drag::Move)
            r.moveTopLeft(QPoint(snap(m_startRect.x() + dx), snap(m_startRect.y() + dy)));
        else
            r.setSize(QSize(qMax(kSnap, snap(m_startRect.width() + dx)),
                            qMax(kSnap, snap(m_startRect.height() + dy))));
        update();
    }
    emit changed();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent*) {
    m_drag = Drag::None;
}

void DesignerCanvas::keyPressEvent(QKeyEvent* e) {
    // Delete is emitted whether or not anything is selected.
    if (e->key() == Qt::Key_Delete) {
        emit deleteRequested();
        return;
    }
    if (m_band >= 0 && m_item >= 0) {
        QRect& r = m_template->bands[m_band].items[m_item].rect;
        // Arrows shift the object by 1 mm, or 5 mm with Shift. The shift is not snapped, so an
        // object that is off the grid stays off it.
        const int step = e->modifiers() & Qt::ShiftModifier ? kGrid : kSnap;
        switch (e->key()) {
        case Qt::Key_Left:
            r.translate(-step, 0);
            break;
        case Qt::Key_Right:
            r.translate(step, 0);
            break;
        case Qt::Key_Up:
            r.translate(0, -step);
            break;
        case Qt::Key_Down:
            r.translate(0, step);
            break;
        default:
            QWidget::keyPressEvent(e);
            return;
        }
        update();
        emit changed();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace report
