#include "cellref.h"

namespace workbook {

QString cellReference(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

bool parseCellReference(QStringView ref, int* row, int* column) {
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3)
        col = col * 26 + (ref[i++].unicode() - u'A' + 1);
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > kMaxRows || col > kMaxColumns || !ref[i].isDigit())
        return false;
    *row = r - 1;
    *column = col - 1;
    return true;
}

} // namespace workbook
