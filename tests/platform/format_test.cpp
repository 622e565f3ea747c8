#include "platform/exception.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>
#include <QList>
#include <QString>
#include <QVariant>

TEST(Format, DirectivesAndRegionalSeparators)
{
    struct Case { const char *format; QVariantList args; const char *expected; };
    const Case cases[] = {
        {"WHERE FILCLI = '%s' AND CODCLI = '%s' ", {QStringLiteral("001"), QStringLiteral("  1234")}, "WHERE FILCLI = '001' AND CODCLI = '  1234' "},
        {"%d itens", {42}, "42 itens"},
        {"%5d|%-5d|%.3d", {7, 7, 7}, "    7|7    |007"},
        {"%f", {2.5}, "2,50"},
        {"%.3f", {-1234.5}, "-1234,500"},
        {"%n", {1234567.891}, "1.234.567,89"},
        {"%1:s %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b a"},
        {"100%%", {}, "100%"},
        {"%x", {255}, "FF"},
        {"%.2s", {QStringLiteral("abc")}, "ab"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

TEST(Format, MismatchedArgumentsRaise)
{
    EXPECT_THROW(Format(QStringLiteral("%d"), {QStringLiteral("x")}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s"), {1}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s %s"), {QStringLiteral("x")}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%q"), {1}), EConvertError);
}

TEST(FormatFloat, DisplayMasksOfNumericFields)
{
    struct Case { const char *format; QVariant value; const char *expected; };
    const Case cases[] = {
        // optional decimals: the last "0" sets how many are always shown
        {"#0.#0##", 12.5, "12,50"},
        {"#0.#0##", QStringLiteral("12.50"), "12,50"},        // NUMERIC as read
        {"#0.#0##", 12.3456, "12,3456"},
        {"#0.#0##", 12.34567, "12,3457"},                    // rounded at the last placeholder
        {"#0.#0##", 0.5, "0,50"},
        {"#,##0.00##", 1234567.5, "1.234.567,50"},
        {"##,###,###,#0.###0", 7, "7,0000"},
        // the masks built for columns (thousands, a negative section)
        {"#,###,###,###,#0.#0##;-#,###,###,###,#0.#0##", -1234.5, "-1.234,50"},
        {"#,###,###,###,#0.#0##;-#,###,###,###,#0.#0##", QStringLiteral("9999999999.99"), "9.999.999.999,99"},
        {"###,#0", 99999, "99.999"},
        {"###,#0", -42, "-42"},                                // one section: a minus in front
        {"#,##0;(#,##0);zero", -5, "(5)"},
        {"#,##0;(#,##0);zero", 0, "zero"},
        {"#0.00", -0.001, "0,00"},                             // rounds to zero: no sign
        // halves away from zero, on the decimal digits the value holds
        {"#,##0.00", QStringLiteral("2.345"), "2,35"},
        {"#,##0.00", 2.675, "2,68"},
        {"#,##0.00", -2.675, "-2,68"},
        {"#0.00", 9.999, "10,00"},
        {"#,##0.00", QStringLiteral("12345678901234567890.123456"), "12.345.678.901.234.567.890,12"},
        // integer digits: the leftmost "0" sets the least, more are always shown
        {"0000", 42, "0042"},
        {"#0", 123456, "123456"},
        {"#.##", 0.5, ",5"},
        {"#.##", 0, ""},
        // literal text around the digits
        {"R$ #,##0.00", 5, "R$ 5,00"},
        {"0.0 \"kg\"", 1.25, "1,3 kg"},
        {"#0.00", QStringLiteral("abc"), "abc"},               // not a number: as it is
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value.toString().toStdString();
    EXPECT_EQ(FormatFloat(QStringLiteral("#0.00"), QVariant()), QString());
}

TEST(FormatMaskText, TextFieldsShownThroughTheirEditMask)
{
    struct Case { const char *mask; const char *value; const char *expected; };
    const Case cases[] = {
        {"!L-99-99;0;_", "A0102", "A-01-02"},     // the literals between the stored characters
        {"!L-99-99;0;_", "A01", "A-01-"},         // positions left over are blank, cut at the end
        {">L-99;0; ", "b12", "B-12"},             // case from the mask
        {"\\A-999;0; ", "123", "A-123"},          // an escaped mask character is a literal
        {"L-99-99;1;_", "A-01-02", "A-01-02"},    // literals kept in the value: shown as stored
        {"L-99-99", "A-01-02", "A-01-02"},
        {"", "A0102", "A0102"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatMaskText(QString::fromLatin1(c.mask), QString::fromLatin1(c.value)), QString::fromLatin1(c.expected))
            << c.mask << " " << c.value;
}

TEST(RtfEscaped, ControlCharactersAndTextBeyondAsciiAreEscaped)
{
    struct Case { const char *text; const char *lineBreak; const char *expected; };
    const Case cases[] = {
        {"a\\b{c}", "\\par ", "a\\\\b\\{c\\}"},
        {"um\ndois", "\\par ", "um\\par dois"},
        {"um\ndois", "\\line ", "um\\line dois"},
        {"Ação", "\\par ", "A\\u231?\\u227?o"},
        {"€", "\\par ", "\\u8364?"},
        {"가", "\\par ", "\\u-21504?"},          // codes past 32767 are written signed
        {"", "\\par ", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RtfEscaped(QString::fromUtf8(c.text), QString::fromLatin1(c.lineBreak)), QString::fromLatin1(c.expected))
            << c.text;
}

TEST(ReadEditMask, PartsOfTheThreePartNotation)
{
    struct Case { const char *mask; int items; bool literalsStored; char blank; };
    const Case cases[] = {
        {"!L-99-99;0;_", 7, false, '_'},   // "!" is no position
        {"999;1; ", 3, true, ' '},
        {"999", 3, true, ' '},              // no second part: literals kept
        {"99\\;9;0;*", 4, false, '*'},      // an escaped ";" is a literal of the mask
        {"<>aa;0", 3, false, ' '},
    };
    for (const Case &c : cases) {
        const EditMaskParts m = ReadEditMask(QString::fromLatin1(c.mask));
        EXPECT_EQ(m.items.size(), c.items) << c.mask;
        EXPECT_EQ(m.literalsStored, c.literalsStored) << c.mask;
        EXPECT_EQ(m.blank, QLatin1Char(c.blank)) << c.mask;
    }
    const EditMaskParts m = ReadEditMask(QStringLiteral(">L\\9-0"));
    const QList<EditMaskItem::Kind> kinds{EditMaskItem::Upper, EditMaskItem::Input, EditMaskItem::Literal,
                                          EditMaskItem::Literal, EditMaskItem::Input};
    ASSERT_EQ(m.items.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(m.items.at(i).kind, kinds.at(i)) << i;
    EXPECT_EQ(m.items.at(2).ch, QLatin1Char('9'));   // escaped: shown, not typed into
}
