/*
 * Decodes and encodes JPEG data held in memory through libjpeg, turning its fatal errors into
 * error texts. decodeRaw and encodeRaw work on plain malloc'd buffers inside a setjmp guard.
 * decode and encode wrap them: they check the signature and the pixel limit first, then copy
 * between those buffers and QImage. Decoded pixels are packed as 0xffRRGGBB words, and a picture
 * to encode is first flattened to packed 8-bit RGB.
 */
#include "platform/jpeg/jpeg.h"

#include <QPainter>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace jpeg {

namespace {

// libjpeg's standard error manager calls exit() on a fatal error; ours jumps
// back to the guarded call instead and keeps the message. The guarded parts
// below hold only plain C data, so the jump skips no destructor.
struct ErrorManager {
    // pub must stay the first member: libjpeg keeps only its address, and errorExit casts that
    // address back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg calls this on a fatal error and it must not return, so it formats the message and jumps
// to the setjmp in decodeRaw or encodeRaw.
void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Swallows libjpeg's warning and trace messages, which the standard manager would print to stderr.
void silentOutput(j_common_ptr) {}

struct RawImage {
    unsigned char* pixels = nullptr; // malloc'd, width*height*4 bytes, 0xffRRGGBB words
    int width = 0;
    int height = 0;
};

// Returns 0 on success, 1 on a libjpeg error (message filled), 2 when too large.
int decodeRaw(const unsigned char* data, unsigned long size, RawImage* out, char* message) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = silentOutput;
    err.message[0] = 0;
    // Set after setjmp and read again after the longjmp of a damaged file:
    // only a volatile local keeps its value there (in a register it would
    // come back as null and the row buffer would be lost).
    unsigned char* volatile row = nullptr;
    // Cleared before setjmp so the error path frees either nothing or the pixel buffer. It lives
    // behind a pointer, not in a local register, so the jump does not lose it.
    out->pixels = nullptr;
    // setjmp returns nonzero here when errorExit jumps back from any later libjpeg call; the error
    // path copies the text out and releases every buffer.
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        std::free(row);
        std::free(out->pixels);
        out->pixels = nullptr;
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Adobe CMYK and YCCK files are decoded as four CMYK components; every other file is asked for
    // as RGB.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        cinfo.out_color_space = JCS_CMYK;
    else
        cinfo.out_color_space = JCS_RGB;
    // Checked after the header but before jpeg_start_decompress, so an oversized or empty picture
    // takes no pixel memory. The product is formed in 64 bits so large dimensions cannot wrap.
    if (qint64(cinfo.image_width) * qint64(cinfo.image_height) > kMaxPixels || cinfo.image_width == 0 ||
        cinfo.image_height == 0) {
        jpeg_destroy_decompress(&cinfo);
        return 2;
    }
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width);
    const int h = int(cinfo.output_height);
    const int comps = cinfo.output_components;
    out->pixels = static_cast<unsigned char*>(std::malloc(size_t(w) * size_t(h) * 4));
    row = static_cast<unsigned char*>(std::malloc(size_t(w) * size_t(comps)));
    if (!out->pixels || !row) {
        std::strncpy(message, "out of memory", JMSG_LENGTH_MAX);
        std::free(row);
        std::free(out->pixels);
        out->pixels = nullptr;
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    // The loop reads through this non-volatile copy of the row pointer.
    unsigned char* const line = row;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Reads the row index before jpeg_read_scanlines advances output_scanline.
        const int y = int(cinfo.output_scanline);
        JSAMPROW rows[1] = {line};
        jpeg_read_scanlines(&cinfo, rows, 1);
        auto* dst = reinterpret_cast<quint32*>(out->pixels + size_t(y) * size_t(w) * 4);
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = line + size_t(x) * size_t(comps);
            unsigned r, g, b;
            if (comps == 4) { // Adobe CMYK is stored inverted
                // Inverted components are scaled by the inverted black. Example: a cyan byte of
                // 200 with a black byte of 128 gives red 200*128/255 = 100.
                const unsigned k = p[3];
                r = p[0] * k / 255;
                g = p[1] * k / 255;
                b = p[2] * k / 255;
            } else if (comps == 3) {
                r = p[0];
                g = p[1];
                b = p[2];
            } else {
                r = g = b = p[0];
            }
            // Alpha is forced to 0xff. QImage::Format_RGB32 uses this same word layout, so decode
            // can copy rows unchanged.
            dst[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    out->width = w;
    out->height = h;
    return 0;
}

// rgb: width*height*3 bytes. Returns 0 on success, output malloc'd by libjpeg.
int encodeRaw(const unsigned char* rgb, int width, int height, int quality, unsigned char** outBuf,
              unsigned long* outSize, char* message) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = silentOutput;
    err.message[0] = 0;
    *outBuf = nullptr;
    *outSize = 0;
    // *outBuf was nulled first, so the error path frees only a buffer that jpeg_mem_dest actually
    // set up, after destroying the compressor.
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&cinfo);
        std::free(*outBuf);
        *outBuf = nullptr;
        return 1;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, outBuf, outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour fields above must be set before this
    // call.
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const, so the const input is cast; jpeg_write_scanlines only
        // reads the row.
        JSAMPROW rows[1] = {
            const_cast<unsigned char*>(rgb + size_t(cinfo.next_scanline) * size_t(width) * 3)};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

// Checks for FF D8, the start-of-image marker, followed by FF, the first byte of the next marker.
bool looksLikeJpeg(const QByteArray& data) {
    return data.size() >= 3 && uchar(data[0]) == 0xff && uchar(data[1]) == 0xd8 && uchar(data[2]) == 0xff;
}

std::optional<QImage> decode(const QByteArray& data, QString* error) {
    if (!looksLikeJpeg(data)) {
        setError(error, QStringLiteral("not a JPEG file"));
        return std::nullopt;
    }
    RawImage raw;
    char message[JMSG_LENGTH_MAX] = {0};
    const int rc = decodeRaw(reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long>(data.size()), &raw, message);
    // Code 2 is the size refusal; any other nonzero code carries libjpeg's text or the
    // out-of-memory text.
    if (rc == 2) {
        setError(error, QStringLiteral("JPEG picture too large"));
        return std::nullopt;
    }
    if (rc != 0) {
        setError(error, QStringLiteral("corrupt JPEG: ") + QString::fromLocal8Bit(message));
        return std::nullopt;
    }
    QImage image(raw.width, raw.height, QImage::Format_RGB32);
    // Copies row by row through scanLine so the QImage's own row stride is respected.
    for (int y = 0; y < raw.height; ++y)
        std::memcpy(image.scanLine(y), raw.pixels + size_t(y) * size_t(raw.width) * 4, size_t(raw.width) * 4);
    std::free(raw.pixels);
    return image;
}

std::optional<QByteArray> encode(const QImage& image, int quality, QString* error) {
    if (image.isNull()) {
        setError(error, QStringLiteral("empty picture"));
        return std::nullopt;
    }
    // Checked before the flattened copy and the RGB buffer are allocated.
    if (qint64(image.width()) * image.height() > kMaxPixels) {
        setError(error, QStringLiteral("JPEG picture too large"));
        return std::nullopt;
    }
    // Painting onto a white RGB888 canvas composites any transparency over white and turns every
    // input format into three bytes per pixel.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray rgb;
    rgb.resize(qsizetype(flat.width()) * flat.height() * 3);
    // QImage rows may be padded, so each row is copied into a tightly packed buffer of width*3
    // bytes per row, the layout encodeRaw steps through.
    for (int y = 0; y < flat.height(); ++y)
        std::memcpy(rgb.data() + qsizetype(y) * flat.width() * 3, flat.constScanLine(y),
                    size_t(flat.width()) * 3);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {0};
    if (encodeRaw(reinterpret_cast<const unsigned char*>(rgb.constData()), flat.width(), flat.height(),
                  qBound(1, quality, 100), &out, &outSize, message) != 0) {
        setError(error, QStringLiteral("JPEG encoding failed: ") + QString::fromLocal8Bit(message));
        return std::nullopt;
    }
    // Copies into a QByteArray so the libjpeg buffer can be freed at once.
    QByteArray result(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return result;
}

} // namespace jpeg
