// Draws the program's pictures and writes them as JPEG files: the splash
// picture, the about-box picture and one picture per function of the
// navigation page. Run by hand when the artwork changes:
//   make_pictures <resources/pictures>
// The JPEGs it writes are committed; the program decodes them with libjpeg.
#include "core/functions.h"
#include "platform/jpeg/jpeg.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

bool save(const QImage& img, const QString& path) {
    QString error;
    auto bytes = jpeg::encode(img, 92, &error);
    QFile f(path);
    if (!bytes || !f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    f.write(*bytes);
    return true;
}

QImage tile(QChar glyph, const QColor& base, int index) {
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(QColor(240, 251, 255)); // the page's background
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base);
    QPainterPath r;
    r.addRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
    p.fillPath(r, g);
    p.setPen(QPen(base.darker(140), 1.5));
    p.drawPath(r);
    // A sheet of paper with ruled lines behind the glyph.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRectF(14 + (index % 3) * 2, 12, 30, 38));
    p.setPen(QPen(base.darker(120), 1));
    for (int y = 20; y < 48; y += 6)
        p.drawLine(QPointF(18 + (index % 3) * 2, y), QPointF(40 + (index % 3) * 2, y));
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(base.darker(200));
    p.drawText(QRectF(4, 12, 56, 44), Qt::AlignCenter, QString(glyph));
    return img;
}

QImage banner(int w, int h, const QString& title, const QString& subtitle) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x6f, 0xa8, 0xdc));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPointF(w - 60, h / 2.0), 20.0 + i * 18, 20.0 + i * 18);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(h / 5);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 0, w - 48, h * 3 / 5), Qt::AlignLeft | Qt::AlignBottom, title);
    f.setPixelSize(h / 10);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(26, h * 3 / 5 + 4, w - 48, h / 4), Qt::AlignLeft | Qt::AlignTop, subtitle);
    return img;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures <pictures folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.filePath(QStringLiteral("nav")));
    bool ok = save(banner(481, 211, QStringLiteral("Quorvane"), QStringLiteral("财务管理系统")),
                   out.filePath(QStringLiteral("splash.jpg")));
    ok &= save(banner(400, 110, QStringLiteral("Quorvane"), QStringLiteral("财务管理系统")),
               out.filePath(QStringLiteral("about.jpg")));
    const QColor colours[] = {QColor(0x3a, 0x7b, 0xd5), QColor(0x2e, 0x9e, 0x6b), QColor(0xc7, 0x7b, 0x1e),
                              QColor(0x8e, 0x4d, 0xb8), QColor(0xb8, 0x45, 0x45), QColor(0x3f, 0x8f, 0x9e),
                              QColor(0x6b, 0x7a, 0x2e)};
    int s = 0;
    for (const auto& section : functions::navigation()) {
        int i = 0;
        QString used;
        for (const auto& link : section.links) {
            // The first character of the label that no earlier picture of the
            // section shows, so that the pictures tell apart at a glance.
            QChar glyph = link.label.trimmed().front();
            for (QChar c : link.label)
                if (!c.isSpace() && !used.contains(c)) {
                    glyph = c;
                    break;
                }
            used += glyph;
            ok &= save(tile(glyph, colours[s % 7], i++),
                       out.filePath(QStringLiteral("nav/%1.jpg").arg(link.component)));
        }
        ++s;
    }
    return ok ? 0 : 1;
}
