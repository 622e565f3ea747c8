// The program's shared pictures, taken by index from two lists (16 and 24 pixels). Each
// index maps to an icon of the desktop's icon theme; an index without a mapping, or an icon
// the theme lacks, gives a plain generated picture, so a picture is never empty.
#pragma once
#include <QPixmap>
#include <QString>

namespace SharedImages {

// Picture N of the 16-pixel list (size 16) or of the 24-pixel list (any other size).
QPixmap Picture(int index, int size);

// The icon-theme name behind an index (empty when the index has no mapping).
QString IconName(int index);

// Well-known indexes.
constexpr int Ok = 50;
constexpr int Exit = 71;
constexpr int GridEditor = 98;
constexpr int Active = 1;      // a row in use
constexpr int Inactive = 2;    // a deactivated row

} // namespace SharedImages
