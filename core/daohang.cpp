/*
 * Builds the navigation page: a row of section buttons over one panel per section, each panel a
 * grid of pictures and captions taken from functions::navigation(). Clicking a picture or caption
 * asks the main form to run that link's component. Clicking a section button shows its panel and
 * hides the others. All panels are created up front, and only their visibility changes.
 */
#include "core/daohang.h"

#include "core/functions.h"
#include "core/main.h"
#include "core/pictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The page's background, a light cyan.
const QColor kBackground(240, 251, 255);

// A label or picture that runs its menu item when clicked.
class LinkLabel : public QLabel {
public:
    // The component name is passed to runFunction unchanged.
    LinkLabel(const QString& component, QWidget* parent) : QLabel(parent), m_component(component) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        // Acts only on a left-button release inside the label, so pressing and dragging off
        // cancels; nothing happens while mainform is unset.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && mainform)
            mainform->runFunction(m_component, true);
    }

private:
    QString m_component;
};

// The decorative arrow between two pictures of a row.
class Arrow : public QWidget {
public:
    explicit Arrow(QWidget* parent) : QWidget(parent) { setFixedSize(40, 64); }

protected:
    // A horizontal line with a two-stroke head, drawn at the vertical middle of the fixed 40 by 64
    // area.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x4a, 0x7d, 0xb5), 2));
        const int y = 32;
        p.drawLine(4, y, 34, y);
        p.drawLine(34, y, 28, y - 5);
        p.drawLine(34, y, 28, y + 5);
    }
};

// Links per row. Each row uses twice as many grid columns: pictures in even columns, arrows in odd
// ones.
constexpr int kColumns = 4;

} // namespace

Tdaohang::Tdaohang(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("daohang"));
    setWindowTitle(QStringLiteral("操作导航"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // Buttons and panels come from the same list, so button i and panel i share an index.
    const auto& sections = functions::navigation();
    for (int i = 0; i < sections.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("RzToolButton%1").arg(i + 1));
        b->setText(sections[i].button);
        b->setAutoRaise(true);
        b->setMinimumSize(96, 32);
        QFont f = b->font();
        f.setPointSize(f.pointSize() + 2);
        f.setBold(true);
        b->setFont(f);
        connect(b, &QToolButton::clicked, this, [this, i] { selectSection(i); });
        buttons->addWidget(b);
        m_buttons << b;
    }
    buttons->addStretch(1);
    // Every panel goes into the same layout; selectSection keeps just one visible.
    for (int i = 0; i < sections.size(); ++i) {
        QWidget* panel = buildPanel(i);
        layout->addWidget(panel, 1);
        m_panels << panel;
    }
    selectSection(0);
}

QWidget* Tdaohang::buildPanel(int section) {
    const functions::NavSection& s = functions::navigation().at(section);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel%1").arg(section + 1));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(40, 30, 40, 30);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(24);
    for (int i = 0; i < s.links.size(); ++i) {
        const functions::NavLink& link = s.links[i];
        const int row = i / kColumns;
        // Link i sits in row i / 4, column (i % 4) * 2, so the sixth link (i = 5) lands in row 1,
        // column 2.
        const int col = (i % kColumns) * 2;
        auto* cell = new QWidget(panel);
        auto* v = new QVBoxLayout(cell);
        v->setSpacing(4);
        auto* pic = new LinkLabel(link.component, cell);
        pic->setObjectName(QStringLiteral("Image_%1").arg(link.component));
        // Picture and caption share the component name, so either runs the same function; their
        // object names let picture() and label() find them.
        pic->setPixmap(jpegResource(QStringLiteral(":/pictures/nav/%1.jpg").arg(link.component)));
        pic->setAlignment(Qt::AlignCenter);
        auto* text = new LinkLabel(link.component, cell);
        text->setObjectName(QStringLiteral("Label_%1").arg(link.component));
        text->setText(link.label);
        text->setAlignment(Qt::AlignCenter);
        QFont f = text->font();
        f.setPointSize(f.pointSize() + 1);
        text->setFont(f);
        text->setStyleSheet(QStringLiteral("color: #1c3f73;"));
        v->addWidget(pic);
        v->addWidget(text);
        grid->addWidget(cell, row, col, Qt::AlignCenter);
        // An arrow follows every link except the last of a row and the last overall: with 6 links,
        // arrows follow links 0, 1, 2 and 4.
        if (i % kColumns != kColumns - 1 && i + 1 < s.links.size())
            grid->addWidget(new Arrow(panel), row, col + 1, Qt::AlignCenter);
    }
    // A stretch row and column after the content keep the links packed toward the top left.
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(kColumns * 2, 1);
    return panel;
}

void Tdaohang::selectSection(int index) {
    m_current = index;
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPalette pal = m_buttons[i]->palette();
        // The selected section's button gets a different text colour from the others.
        pal.setColor(QPalette::ButtonText, i == index ? QColor(0, 0, 128) : QColor(0, 128, 128));
        m_buttons[i]->setPalette(pal);
        // value() yields nullptr for an index with no panel, so the loop over buttons never reads
        // past the panels.
        if (QWidget* panel = m_panels.value(i))
            panel->setVisible(i == index);
    }
}

void Tdaohang::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the page is shown, it returns to the first section.
    selectSection(0);
}

QLabel* Tdaohang::label(int section, const QString& component) const {
    // Finds the caption by object name inside one section's panel; nullptr when there is no such
    // panel or component.
    QWidget* p = sectionPanel(section);
    return p ? p->findChild<QLabel*>(QStringLiteral("Label_") + component) : nullptr;
}

QLabel* Tdaohang::picture(int section, const QString& component) const {
    QWidget* p = sectionPanel(section);
    return p ? p->findChild<QLabel*>(QStringLiteral("Image_") + component) : nullptr;
}
