// Pictures read from stored data or from a file a stored value names (a product's photo): only the
// raster formats of a short list are decoded (PNG, JPEG, GIF, BMP; never a vector picture, whose
// reader would open the files and addresses it names), and only within a bound on their area, the
// bound checked on the picture's header before anything is decoded.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace storedpicture {

// The most pixels one picture may have: 16.7 million (64 MB decoded).
constexpr qint64 kMaxPixels = 4096LL * 4096;

// The picture the bytes hold; a null picture for any other format, a broken picture or one
// larger than maxPixels.
QImage Read(const QByteArray &data, qint64 maxPixels = kMaxPixels);
// The same from a regular file (a device, a pipe or a folder gives a null picture, unopened).
QImage ReadFile(const QString &path, qint64 maxPixels = kMaxPixels);

}  // namespace storedpicture
