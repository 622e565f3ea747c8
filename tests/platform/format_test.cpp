#include "platform/exception.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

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
