#pragma once
// The template's own text format, readable and versioned:
//
//   kestrel-report 1
//   page paper="A4" width=2100 height=2970 orientation=portrait margins=100,100,100,100
//   band type=page-header height=150 stretch=0 current-row=0 new-page=0 group=""
//   item kind=text x=0 y=0 w=600 h=50 text="[帐套名称]" ... picture=""
//   end
//
// One line per page set-up, band and object; an object belongs to the band
// above it. Every key is written, always in the same order, so saving a
// loaded template gives back the same bytes. The reader is strict: an
// unknown or missing key, a value out of range, an expression that does not
// parse, a picture that does not decode or a file over the size limits is
// refused whole with a message, never loaded in part.

#include "platform/report/layout.h"
#include "platform/report/template.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace report {

inline constexpr int kFormatVersion = 1;
inline constexpr qsizetype kMaxTemplateBytes = 32 * 1024 * 1024;
inline constexpr int kMaxBands = 500;
inline constexpr int kMaxItems = 20000;
inline constexpr int kMaxTextLength = 65536;
inline constexpr qsizetype kMaxPictureBytes = 16 * 1024 * 1024;
inline constexpr int kMaxLength = 100000; // 10 m, in tenths of a mm

QByteArray saveTemplate(const Template& t);
std::optional<Template> loadTemplate(const QByteArray& data, QString* error);
// The checks the reader makes on values it does not parse itself: group
// pairing and expressions. Also used before the designer hands a template back.
bool validateTemplate(const Template& t, QString* error);

// A prepared report as the preview saves and loads it, in the same manner:
//
//   kestrel-prepared-report 1
//   sheet width=2100 height=2970 orientation=portrait
//   page
//   item kind=text x=100 y=100 ... picture="" numeric=1 scaled=250 places=2
//   end
//
// Objects carry the keys of a template's objects (their texts as printed,
// their pictures as PNG) and the exact number a numeric text stands for.
// A damaged file is refused whole with a message.
inline constexpr qsizetype kMaxPreparedBytes = 512 * 1024 * 1024;
inline constexpr int kMaxPreparedPages = 100000;
inline constexpr qsizetype kMaxPreparedItems = 10000000;
inline constexpr char kPreparedSuffix[] = "krp";
QByteArray savePrepared(const PreparedReport& report);
std::optional<PreparedReport> loadPrepared(const QByteArray& data, QString* error);

} // namespace report
