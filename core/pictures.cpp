#include "core/pictures.h"

#include "platform/jpeg/jpeg.h"

#include <QFile>

QPixmap jpegResource(const QString& path) {
    // The pictures are a library of their own that nothing calls into; naming
    // its resources here is what makes a program load and register them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    Q_UNUSED(registered);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    auto image = jpeg::decode(f.readAll());
    return image ? QPixmap::fromImage(*image) : QPixmap();
}
