// The program's shared pictures, taken by index from two lists (16 and 24 pixels). The program
// installs one table that maps each index to an icon of the desktop's icon theme; an index
// without a mapping, or an icon the theme lacks, gives a plain generated picture, so a picture
// is never empty.
#pragma once
#include <QPixmap>
#include <QString>
#include <functional>

namespace SharedImages {

// Picture N of the 16-pixel list (size 16) or of the 24-pixel list (any other size).
QPixmap Picture(int index, int size);

// The icon-theme name behind an index (empty when the index has no mapping).
QString IconName(int index);

// The picture table: index -> icon-theme name. An empty function leaves every index unmapped.
using IconTable = std::function<QString(int index)>;
void SetIconTable(IconTable table);

// A picture drawn for an index when the theme has none: a disc in a colour of its own.
QPixmap GeneratedPicture(int index, int size);

// Well-known indexes.
constexpr int Ok = 50;
constexpr int Exit = 71;
constexpr int GridEditor = 98;
constexpr int Active = 50;     // a row in use
constexpr int Inactive = 9;    // a deactivated row

} // namespace SharedImages
