/*
 * Pins the MD5 digest of texts and raw buffers, its hexadecimal form, and the single-byte
 * conversion of accented text. Digests are compared as 32 upper-case hex characters, so one wrong
 * bit or a lower-case letter fails. The text cases also fix the encoding, because the same
 * characters in another encoding give another digest.
 */
#include "foundation/ljucrmd5.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

TEST(MD5Texto, MatchesTheReferenceDigestsInUpperCaseHex)
{
    // A null hex means that no reference digest is given; the case then only has to differ from
    // the digest of its trimmed text.
    struct Case { QString text; const char *hex; };
    // MD5 appends one marker byte and an eight-byte length to fill blocks of 64. With 55 bytes
    // this fits exactly (55 + 1 + 8 = 64), while 56 already needs a second block, hence the
    // lengths around 55 and 64.
    const Case cases[] = {
        // The test suite of RFC 1321.
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("a"), "0CC175B9C0F1B6A831C399E269772661"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("message digest"), "F96B697D7CB7938D525A2F31AAF161D0"},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "C3FCD3D76192E4007DFB496CCA67E13B"},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {QStringLiteral("1234567890").repeated(8), "57EDF4A22BE3C955AC49DA2E2107B67A"},
        // The padding boundaries.
        {QStringLiteral("a").repeated(55), "EF1772B6DFF9A122358552954AD0DF65"},
        {QStringLiteral("a").repeated(56), "3B0C8AC703F828B04C6C197006D17218"},
        {QStringLiteral("a").repeated(63), "B06521F39153D618550606BE297466D5"},
        {QStringLiteral("a").repeated(64), "014842D480B571495A4A0363793F7367"},
        {QStringLiteral("a").repeated(65), "C743A45E0D2E6A95CB859ADAE0248435"},
        // Accented characters are digested as their single byte, not as UTF-8
        // (the UTF-8 "ç" would give A151296C076E83387520DDAB205D9FA1).
        {QStringLiteral("ç"), "9D5A273E0FB6AEBCA825009EE2363E2C"},
        {QStringLiteral("Separação"), "47527A3AB3114B84B9E252E07A13F7E8"},
        {QStringLiteral("€"), "8D39DD7EEF115EA6975446EF4082951F"},
        // No trimming.
        {QStringLiteral(" abc"), nullptr},
    };
    for (const Case &c : cases) {
        const QString hex = DigestParaHex(MD5Texto(c.text));
        // Sixteen digest bytes at two characters each.
        EXPECT_EQ(hex.size(), 32) << c.text.toStdString();
        EXPECT_EQ(hex, hex.toUpper()) << c.text.toStdString();
        if (c.hex)
            EXPECT_EQ(hex, QLatin1String(c.hex)) << c.text.toStdString();
        else
            EXPECT_NE(hex, DigestParaHex(MD5Texto(c.text.trimmed())));
    }
    // An accent must not be dropped before digesting.
    EXPECT_NE(DigestParaHex(MD5Texto(QStringLiteral("ç"))), DigestParaHex(MD5Texto(QStringLiteral("c"))));
}

TEST(MD5Texto, BufferDigestAndHexForm)
{
    // The explicit length of 7 keeps the zero and what follows; a plain C string would end after
    // "abc".
    const QByteArray bytes("abc\0def", 7);   // a zero byte inside the buffer is digested
    EXPECT_NE(DigestParaHex(MD5Buffer(bytes.constData(), 7)), DigestParaHex(MD5Buffer("abc", 3)));
    EXPECT_EQ(DigestParaHex(MD5Buffer("abc", 3)), QLatin1String("900150983CD24FB0D6963F7D28E17F72"));
    // A null pointer is accepted with length 0 and gives the digest of empty input.
    EXPECT_EQ(DigestParaHex(MD5Buffer(nullptr, 0)), QLatin1String("D41D8CD98F00B204E9800998ECF8427E"));

    TMD5Digest digest{};
    // 17 is 0x11, so byte i shows the same hex digit twice: i = 10 gives 170, which is AA. Byte 0
    // also checks that a leading zero is kept.
    for (int i = 0; i < 16; ++i)
        digest[std::size_t(i)] = static_cast<unsigned char>(i * 17);   // 00 11 22 ... FF
    EXPECT_EQ(DigestParaHex(digest), QLatin1String("00112233445566778899AABBCCDDEEFF"));
}

TEST(SingleByteText, UsesTheWindowsCodePage)
{
    // The euro sign and Ÿ take bytes 0x80 and 0x9F, which tells Windows-1252 apart from Latin-1,
    // where neither character exists.
    EXPECT_EQ(SingleByteText(QStringLiteral("aç€Ÿ")), QByteArray("a\xE7\x80\x9F"));
    // A character the code page lacks becomes '?'.
    EXPECT_EQ(SingleByteText(QStringLiteral("a\u4E2D")), QByteArray("a?"));
}
