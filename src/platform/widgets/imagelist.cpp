#include "platform/widgets/imagelist.h"

#include <QHash>
#include <QIcon>
#include <QPainter>

namespace SharedImages {

namespace {
const QHash<int, QString> &iconNames()
{
    static const QHash<int, QString> names{
        {Active, QStringLiteral("emblem-checked")},
        {Inactive, QStringLiteral("emblem-error")},
        {3, QStringLiteral("document-new")},
        {4, QStringLiteral("document-edit")},
        {5, QStringLiteral("edit-delete")},
        {6, QStringLiteral("document-save")},
        {7, QStringLiteral("edit-find")},
        {8, QStringLiteral("document-print")},
        {9, QStringLiteral("view-refresh")},
        {10, QStringLiteral("edit-undo")},
        {Ok, QStringLiteral("dialog-ok")},
        {51, QStringLiteral("dialog-cancel")},
        {Exit, QStringLiteral("application-exit")},
        {GridEditor, QStringLiteral("document-properties")},
    };
    return names;
}

QPixmap generated(int index, int size)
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
} // namespace

QString IconName(int index) { return iconNames().value(index); }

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
    return generated(index, pixels);
}

} // namespace SharedImages
