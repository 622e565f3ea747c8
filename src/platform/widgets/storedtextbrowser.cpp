#include "platform/widgets/storedtextbrowser.h"

#include "platform/storedhtml.h"

#include <QByteArray>
#include <QPixmap>
#include <QTextDocument>
#include <QTextOption>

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

}  // namespace

StoredTextBrowser::StoredTextBrowser(QWidget *parent) : QTextBrowser(parent) {}

void StoredTextBrowser::ShowStoredHtml(const QString &text)
{
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHtml(storedhtml::Rewrite(text).html);
}

QVariant StoredTextBrowser::loadResource(int type, const QUrl &name)
{
    // Never empty-handed: the document reads the file itself when the browser gives nothing,
    // and the picture handler does when the picture it is given is null.
    if (type == QTextDocument::ImageResource)
        return pictureNotShown();
    return QByteArray("");
}
