#include "pictures.h"

#include "jpeg.h"

#include <QFile>

QPixmap jpegResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    auto image = jpeg::decode(f.readAll());
    return image ? QPixmap::fromImage(*image) : QPixmap();
}
