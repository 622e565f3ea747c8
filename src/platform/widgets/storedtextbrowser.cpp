#include "platform/widgets/storedtextbrowser.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSize>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// What the text engine shows for a picture it cannot open.
QPixmap pictureNotShown()
{
    static const QPixmap sign(u":/qt-project.org/styles/commonstyle/images/file-16.png"_s);
    if (!sign.isNull())
        return sign;
    QPixmap empty(16, 16);
    empty.fill(Qt::transparent);
    return empty;
}

// The picture of a data: address ("data:[type][;base64],payload"), read only when its size,
// taken from its header, is within the bound; a null picture otherwise.
QPixmap dataPicture(const QUrl &address)
{
    const QByteArray encoded = address.toEncoded();
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return {};
    const QByteArray header = encoded.mid(5, comma - 5).toLower();
    QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (header.endsWith(";base64"))
        payload = QByteArray::fromBase64(payload);
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > StoredTextBrowser::kMaximumPictureSide
        || size.height() > StoredTextBrowser::kMaximumPictureSide)
        return {};
    return QPixmap::fromImage(reader.read());
}

}  // namespace

StoredTextBrowser::StoredTextBrowser(QWidget *parent) : QTextBrowser(parent) {}

QVariant StoredTextBrowser::loadResource(int type, const QUrl &name)
{
    // Never empty-handed: the document reads the file itself when the browser gives nothing,
    // and the picture handler does when the picture it is given is null.
    if (type != QTextDocument::ImageResource)
        return QByteArray("");
    if (name.scheme().compare("data"_L1, Qt::CaseInsensitive) == 0) {
        const QPixmap picture = dataPicture(name);
        if (!picture.isNull())
            return picture;
    }
    return pictureNotShown();
}
