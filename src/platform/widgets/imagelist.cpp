/*
 * Turns a picture index into a pixmap: the installed table gives a theme icon name, and an empty
 * name, an unknown icon or an empty pixmap each fall through to a drawn disc. Nothing is cached,
 * so a newly set table counts from the next call.
 */
#include "platform/widgets/imagelist.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>

namespace SharedImages {

namespace {
IconTable &table()
{
    static IconTable installed;
    return installed;
}
} // namespace

void SetIconTable(IconTable newTable) { table() = std::move(newTable); }

// An empty std::function throws when called, so the table is tested first.
QString IconName(int index) { return table() ? table()(index) : QString(); }

QPixmap GeneratedPicture(int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A colour per index, so different pictures stay apart.
    const QColor colour = QColor::fromHsv((index * 47) % 360, 160, 200);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return pixmap;
}

// Size 32, like any size but 16, gives 24 pixels.
QPixmap Picture(int index, int size)
{
    const int pixels = size == 16 ? 16 : 24;
    const QString name = IconName(index);
    if (!name.isEmpty()) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            QPixmap pixmap = icon.pixmap(pixels, pixels);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    return GeneratedPicture(index, pixels);
}

} // namespace SharedImages
