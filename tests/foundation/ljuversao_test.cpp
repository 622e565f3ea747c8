/*
 * Checks the identity constants of the build and the functions that turn version digits into text.
 * VersionDigits makes "56" out of 5.6, VersionText makes "5.6-R3" out of "56" and release 3, and
 * ReleaseDocumentUrl puts the version at the end of an address. The constants are compared
 * literally, so a new version or release has to be entered here too.
 */
#include "foundation/ljuversao.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>
#include <QString>

namespace {

TEST(Versao, IdentityConstantsOfThisBuild)
{
    EXPECT_EQ(TituloSistema, QStringLiteral("Lojara Delivery"));
    EXPECT_EQ(TituloModulo, QStringLiteral("Delivery"));
    EXPECT_EQ(NomeSistema, QStringLiteral("LojaraDelivery"));
    EXPECT_EQ(SiglaModulo, QStringLiteral("SD"));
    EXPECT_EQ(VersaoSistema, QStringLiteral("56"));
    EXPECT_EQ(VersaoBaseSistema, QStringLiteral("210"));
    EXPECT_EQ(ReleaseSistema, 3);
    EXPECT_EQ(TagVersao, QStringLiteral("5.6r03-4-g82c276f"));
    EXPECT_TRUE(LetraVersao.isEmpty());
    EXPECT_TRUE(PrefixoVersao.isEmpty());
    EXPECT_TRUE(SufixoVersao.isEmpty());
    EXPECT_EQ(ObtemVersaoSistema(), QStringLiteral("5.6-R3"));
}

TEST(Versao, DigitsDoNotDependOnTheDecimalSeparator)
{
    // A reference to settings shared by the program, so the separator is saved here and put back
    // at the end for the tests that follow.
    FormatSettingsData &fs = FormatSettings();
    const QChar saved = fs.DecimalSeparator;
    for (QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        fs.DecimalSeparator = separator;
        EXPECT_EQ(VersionDigits(5.6, QString()), QStringLiteral("56"));
        // 10.25 is rounded to 10.3, the separator is dropped and the suffix added, whichever
        // separator is set.
        EXPECT_EQ(VersionDigits(10.25, QStringLiteral("b")), QStringLiteral("103b"));   // one decimal
    }
    fs.DecimalSeparator = saved;
}

TEST(Versao, VersionTextTakesOneMajorAndUpToThreeMinorCharacters)
{
    struct Case { QString digits; int release; QString expected; };
    // A missing minor part becomes 0. "51234" gives major 5 and minor 123, and the last digit is
    // dropped. A letter counts as a minor character.
    const Case cases[] = {
        {QStringLiteral("56"), 3, QStringLiteral("5.6-R3")},
        {QStringLiteral("5"), 3, QStringLiteral("5.0-R3")},
        {QStringLiteral("51234"), 12, QStringLiteral("5.123-R12")},
        {QStringLiteral("56b"), 0, QStringLiteral("5.6b-R0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionText(c.digits, c.release), c.expected) << c.digits.toStdString();
}

TEST(Versao, ReleaseDocumentAddressEndsWithTheVersion)
{
    const QString url = ReleaseDocumentUrl(VersaoSistema);
    EXPECT_TRUE(url.startsWith(QStringLiteral("http")));
    EXPECT_TRUE(url.endsWith(QStringLiteral("/wiki/index.php/Documento_de_Libera%C3%A7%C3%A3o_da_Vers%C3%A3o_5.6")))
        << url.toStdString();
    // The address takes the letter in upper case, whereas VersionText leaves it as given.
    EXPECT_TRUE(ReleaseDocumentUrl(QStringLiteral("56b")).endsWith(QStringLiteral("_5.6B")));
}

} // namespace
