/*
 * Derives the program's titles and version texts from a product name and a version number while
 * static objects are initialised, and opens the matching release document. The constants
 * initialise from top to bottom, so a value must stand above those built from it.
 */
#include "foundation/ljuversao.h"

#include "platform/sysutils.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace {

const QString kProductName = QStringLiteral("Lojara Delivery");
const QString kFamilyName = QStringLiteral("Lojara");
// Base address (scheme, host and port) of the internal wiki with the release documents.
const QString kWikiBase = QStringLiteral("http://wiki.lojara.local:8080");

QString moduleTitle()
{
    QString title = kProductName;
    if (title.startsWith(kFamilyName))
        title.remove(0, kFamilyName.size());
    // The blank after the removed family name goes too, leaving "Delivery".
    int blanks = 0;
    while (blanks < title.size() && title.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return title.mid(blanks);
}

QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

const QString TituloModulo = moduleTitle();
const QString TituloSistema = kProductName;
const QString NomeSistema = withoutBlanks(kProductName);
const QString LetraVersao;
const QString SiglaModulo = QStringLiteral("SD");
const QString VersaoSistema = VersionDigits(VersaoNumero, LetraVersao);
const QString VersaoBaseSistema = QStringLiteral("210");
const QString PrefixoVersao;
const QString SufixoVersao;
const QString TagVersao = QStringLiteral("5.6r03-4-g82c276f");

QString VersionDigits(double number, const QString &letter)
{
    // The decimal sign depends on the regional format, so both are removed: 5.6 and 5,6 each give
    // 56.
    QString digits = Format(QStringLiteral("%.1f"), {number}).trimmed();
    digits.remove(QLatin1Char('.'));
    digits.remove(QLatin1Char(','));
    return digits + letter;
}

QString VersionText(const QString &digits, int release)
{
    QString minor = digits.mid(1, 3);
    // A single digit has no minor part: "5" with release 3 gives "5.0-R3".
    if (minor.isEmpty())
        minor = QStringLiteral("0");
    return digits.left(1) + QLatin1Char('.') + minor + QStringLiteral("-R") + QString::number(release);
}

QString ObtemVersaoSistema() { return VersionText(VersaoSistema, ReleaseSistema); }

QString ReleaseDocumentUrl(const QString &digits)
{
    return kWikiBase
           + QStringLiteral("/wiki/index.php/Documento_de_Libera%C3%A7%C3%A3o_da_Vers%C3%A3o_")
           + digits.left(1) + QLatin1Char('.') + digits.mid(1, 3).toUpper();
}

void AbreDocumentoLiberacaoVersao()
{
    // The address is already percent-encoded, so it is parsed as such and not encoded a second
    // time.
    QDesktopServices::openUrl(QUrl::fromEncoded(ReleaseDocumentUrl(VersaoSistema).toLatin1()));
}
