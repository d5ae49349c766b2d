/*
 * Makes the splash window: a fixed 481 by 211 frameless window, centred on the primary screen,
 * that paints one picture. The picture is loaded from the resources or drawn in code when that
 * fails. The constructor also records the program folder in sys().exe_dir.
 */
#include "core/face.h"

#include "core/pictures.h"
#include "core/syspublic.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

QPixmap splashPicture() {
    QPixmap pm = jpegResource(QStringLiteral(":/pictures/splash.jpg"));
    if (!pm.isNull())
        return pm;
    // Drawn when the picture resource is missing, so start-up never fails on it.
    pm = QPixmap(481, 211);
    // The drawn picture matches the window's fixed size: a top-left to bottom-right gradient, the
    // product name in 28-point bold in the band from y 40 to 120, and the subtitle in 12 point
    // below it.
    QPainter p(&pm);
    QLinearGradient g(0, 0, 481, 211);
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x6f, 0xa8, 0xdc));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 40, 481, 80), Qt::AlignCenter, QString::fromLatin1(kProductName));
    f.setPointSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 120, 481, 40), Qt::AlignCenter, QStringLiteral("财务管理系统"));
    return pm;
}

} // namespace

Tface::Tface(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("face"));
    setFixedSize(481, 211);
    m_picture = splashPicture();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The program folder, without a trailing separator.
    sys().exe_dir = QDir::cleanPath(QCoreApplication::applicationDirPath());
}

void Tface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The pixmap is stretched to the window, so a resource picture of another size is scaled to
    // 481 by 211.
    p.drawPixmap(rect(), m_picture);
}
