#pragma once
// The text layer of the PDF files the engine writes. Qt's PDF writer names
// each glyph in a font's ToUnicode map by the lowest code point the font
// draws with that glyph, so a character sharing its glyph with a CJK
// radical or stroke (方 with the Kangxi radical ⽅, 页 with ⻚, 一 with ㇐),
// or the space with the tab, is extracted, searched and copied as that
// other code point. The map is mended afterwards, in place.

#include <QSet>
#include <QString>

namespace report {

// Replaces in the ToUnicode maps of the PDF file at `path` every code point
// that was not drawn (`drawn` holds every character the pages show) by its
// equivalent unified ideograph, or the tab by the space; false (with the
// reason) when the file cannot be read or written. Each code point keeps
// its length, so the file's offsets stay right.
bool mendPdfTextLayer(const QString& path, const QSet<char16_t>& drawn, QString* error);

// The unified ideograph a CJK radical or stroke stands for (U+2F45 gives
// U+65B9), or 0.
char16_t unifiedIdeographOf(char16_t radical);

} // namespace report
