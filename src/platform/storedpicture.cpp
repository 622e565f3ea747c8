/*
 * Decodes a stored picture in steps that each must pass before the next: the first bytes choose
 * the format, the header gives the size, and only then are pixels decoded. Both public functions
 * just open a device and hand it to the same internal read(), where a failed step gives a null
 * image.
 */
#include "platform/storedpicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

namespace storedpicture {
namespace {

// The format the first bytes announce, among those decoded; empty for any other.
QByteArray rasterFormat(const QByteArray &head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("BM"))
        return "bmp";
    return {};
}

QImage read(QIODevice &device, qint64 maxPixels)
{
    // Peeking leaves the eight bytes in the device, so the reader still starts at the signature.
    const QByteArray format = rasterFormat(device.peek(8));
    if (format.isEmpty())
        return {};
    // the format's own reader only, whatever the content would suggest to the others
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    // The product is taken in 64 bits, since two large sides would overflow an int.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    // Megabytes at four bytes a pixel: 4096 x 4096 gives 64 + 1 = 65. The added one keeps small
    // bounds from rounding down to 0, which Qt takes as no limit.
    reader.setAllocationLimit(int(maxPixels * 4 / (1024 * 1024)) + 1);
    return reader.read();
}

}  // namespace

QImage Read(const QByteArray &data, qint64 maxPixels)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return read(buffer, maxPixels);
}

QImage ReadFile(const QString &path, qint64 maxPixels)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return read(file, maxPixels);
}

}  // namespace storedpicture
