#pragma once
// JPEG pictures through libjpeg, over in-memory buffers. A corrupt or
// truncated file gives an error text, never an exit of the program, and
// pictures beyond the size limit are refused before any pixel memory is
// taken.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace jpeg {

// Largest picture accepted, in pixels (width x height).
inline constexpr qint64 kMaxPixels = 40'000'000;

// True when the bytes start with a JPEG start-of-image marker.
bool looksLikeJpeg(const QByteArray& data);

// Decodes to an RGB32 image (greyscale and CMYK files are converted).
std::optional<QImage> decode(const QByteArray& data, QString* error = nullptr);

// Encodes as baseline JPEG; quality 1..100. Alpha is flattened onto white.
std::optional<QByteArray> encode(const QImage& image, int quality = 90, QString* error = nullptr);

} // namespace jpeg
