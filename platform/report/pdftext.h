#pragma once
// The text layer of the PDF files the engine writes. Qt's PDF writer names
// each glyph in a font's ToUnicode map by the lowest code point the font
// draws with that glyph, so a character sharing its glyph with a CJK
// radical, stroke or compatibility ideograph (户 with the Kangxi radical ⼾,
// 方 with ⽅, 一 with ㇐), or the space with the tab, is extracted, searched
// and copied as that other code point. The map is mended afterwards, in
// place, from the fonts' own character maps.

#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>

namespace report {

// The characters the pages show, by the font each is drawn in.
class ShownText {
public:
    void add(const QFont& font, const QString& text);
    bool contains(char16_t c) const { return m_all.contains(c); }

    // Every code point of the basic plane that a font used draws with the
    // glyph of a shown character, though it is not shown itself, with that
    // character (in Noto Sans CJK SC ⼾ gives 户 where 户 is shown).
    QHash<char16_t, char16_t> twins() const;

private:
    QHash<QFont, QSet<char16_t>> m_byFont;
    QSet<char16_t> m_all;
};

// Replaces in the ToUnicode maps of the PDF file at `path` every code point
// that was not shown by the shown character that shares its glyph, or the
// tab by the space (a run of code points is written out one by one where
// one of them changes; the lengths and the cross-reference table follow);
// false (with the reason) when the file cannot be read or written.
bool mendPdfTextLayer(const QString& path, const ShownText& shown, QString* error);

} // namespace report
