// The edit-mask adapter: the masks of the lookups' document fields, typed into as a user
// does, and text put in and read back with literals shown but never in the text.
#include "platform/widgets/maskedit.h"

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MaskEdit, ConvertsThreePartMasks)
{
    struct Caso {
        const char *mascara;
        const char *qt;
    };
    const Caso casos[] = {
        {"999;1; ", "000; "},
        {"999999999;1; ", "000000000; "},
        {">aa;1; ", ">nn; "},
        {"ccc;0;_", "xxx;_"},
        {"00/00;1; ", "99/99; "},          // '/' literal; '0' required digit
        {"\\A99;1; ", "\\A00; "},          // an escaped mask character is a literal
        {"LL-099;0; ", "AA-900; "},        // literal '-'; '0' a required digit, '9' optional
        {"<>cc", "!xx; "},
        {"!Pccc c/99999999;0;_", "Pxxx x/00000000;_"},   // '!' is never shown; 'P' a literal
        {"!Nccc cc/999-999999;0;_", "\\Nxxx xx/000-000000;_"},   // 'N' means something to Qt
        {"", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(MaskEdit::QtInputMask(QString::fromLatin1(c.mascara)), QString::fromLatin1(c.qt)) << c.mascara;
}

TEST(MaskEdit, TypingKeepsOnlyWhatThePositionsAccept)
{
    struct Caso {
        const char *mascara;
        const char *digitado;
        const char *texto;     // Texto()
        const char *mostrado;  // displayText()
    };
    const Caso casos[] = {
        {"999;1; ", "12a", "12 ", "12 "},          // '9' takes digits only
        {"999;1; ", "1234", "123", "123"},         // no more than the positions
        {">aa;1; ", "x1", "X1", "X1"},             // upper case
        {">aa;1; ", "-b", "B ", "B "},             // 'a' refuses a sign
        {"ccc;1; ", "a-%", "a-%", "a-%"},          // 'c' any character
        {"99/99;0; ", "1234", "1234", "12/34"},    // the literal shown, not in the text
        // the document keys of the picking entry: literals and the '!' flag never in the text
        {"!Rccc 99999999;0;_", "001123", "001123     ", "R001 123_____"},
        {"!Pccc c/99999999;0;_", "001O12", "001O12      ", "P001 O/12______"},
        {"!Nccc cc/999-999999;0;_", "0011 0021001", "0011 0021001  ", "N001 1 /002-1001__"},
    };
    for (const Caso &c : casos) {
        MaskEdit e(QString::fromLatin1(c.mascara));
        e.show();
        e.setFocus();
        e.setCursorPosition(0);
        QTest::keyClicks(&e, QString::fromLatin1(c.digitado));
        EXPECT_EQ(e.Texto(), QString::fromLatin1(c.texto)) << c.mascara << " " << c.digitado;
        EXPECT_EQ(e.displayText(), QString::fromLatin1(c.mostrado)) << c.mascara << " " << c.digitado;
    }
}

TEST(MaskEdit, TextPutInComesBackAsPut)
{
    MaskEdit ecf(u"999;1; "_s);
    ecf.DefineTexto(u"  1"_s);                 // right-aligned with blanks
    EXPECT_EQ(ecf.Texto(), u"  1"_s);
    EXPECT_EQ(ecf.Texto().trimmed(), u"1"_s);
    ecf.DefineTexto(QString());
    EXPECT_EQ(ecf.Texto(), u"   "_s);
    EXPECT_TRUE(ecf.Texto().trimmed().isEmpty());

    MaskEdit data(u"99/99;0; "_s);
    data.DefineTexto(u"0312"_s);
    EXPECT_EQ(data.displayText(), u"03/12"_s);
    EXPECT_EQ(data.Texto(), u"0312"_s);
    data.DefineTexto(u"1"_s);
    EXPECT_EQ(data.displayText(), u"1 /  "_s);
    EXPECT_EQ(data.Texto(), u"1   "_s);

    MaskEdit nota(u"999999;1; "_s);
    nota.DefineTexto(u"  1001"_s);
    EXPECT_EQ(nota.Texto(), u"  1001"_s);
}

TEST(MaskEdit, AKeyThatTypesACarriageReturnOrALineFeedIsReturn)
{
    // a scanner's end of code as the X server delivers it: no key of Qt's own, its text "\n"
    struct Caso {
        int tecla;
        const char *texto;
        bool enter;
    };
    const Caso casos[] = {
        {0x0a, "\n", true}, {0x0d, "\r", true}, {Qt::Key_Return, "\r", true}, {Qt::Key_Enter, "\r", true},
        {Qt::Key_A, "a", false},
    };
    for (const Caso &c : casos) {
        MaskEdit e(u"!Pccc c/99999999;0;_"_s);
        e.show();
        e.setFocus();
        int confirmado = 0;
        QObject::connect(&e, &QLineEdit::returnPressed, [&] { ++confirmado; });
        QTest::keyClicks(&e, u"001O12345678"_s);
        QTest::sendKeyEvent(QTest::Click, &e, Qt::Key(c.tecla), QString::fromLatin1(c.texto), Qt::NoModifier);
        EXPECT_EQ(confirmado, c.enter ? 1 : 0) << c.tecla;
        EXPECT_EQ(e.Texto(), u"001O12345678"_s) << c.tecla;   // nothing typed into the code
    }
}
