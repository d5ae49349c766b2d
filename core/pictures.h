#pragma once
// The program's pictures are JPEG resources, decoded through libjpeg.

#include <QPixmap>
#include <QString>

// ":/pictures/splash.jpg" and the like; a null pixmap when the resource is
// missing or not a readable JPEG.
QPixmap jpegResource(const QString& path);
