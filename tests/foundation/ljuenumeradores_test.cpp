/*
 * Checks the conversions from stored codes and texts to enumerations, booleans and captions. They
 * treat unknown input in two ways: the Mensageria conversions throw, while the others fall back to
 * a fixed value. Text is compared exactly, so case and blanks matter.
 */
#include "foundation/ljuenumeradores.h"

#include <gtest/gtest.h>
#include <QString>

namespace {

TEST(TEnum, Mensageria)
{
    EXPECT_EQ(TEnum::MensageriaParaTexto(0), QStringLiteral("Lojara Middleware"));
    EXPECT_EQ(TEnum::MensageriaParaTexto(1), QStringLiteral("Emite NF-e"));
    EXPECT_FALSE(TEnum::MensageriaParaBoolean(0));
    EXPECT_TRUE(TEnum::MensageriaParaBoolean(1));
    // One value just above the valid pair 0 and 1, one below it and one far away.
    for (int bad : {2, -1, 255}) {
        // Each conversion gets its own try block, so an exception from the first cannot keep the
        // second from running.
        for (int conversion = 0; conversion < 2; ++conversion) {
            try {
                if (conversion == 0)
                    TEnum::MensageriaParaTexto(bad);
                else
                    TEnum::MensageriaParaBoolean(bad);
                ADD_FAILURE() << "no error for " << bad;
            } catch (const TLojaraException &e) {   // EEnumeradorInvalido is one
                // The handler catches the base class by reference, so the class name is what
                // proves the more specific type.
                EXPECT_EQ(e.ClassName(), QStringLiteral("EEnumeradorInvalido"));
                EXPECT_EQ(e.Message(), QStringLiteral("Mensageria para Documento Fiscal Eletrônico inválida."));
            }
        }
    }
}

TEST(TEnum, OrigemProduto)
{
    // Runs past both ends of the valid range: 1 to 8 map to themselves, while -1, 0, 9 and 10 give
    // 0.
    for (int code = -1; code <= 10; ++code) {
        const int expected = code >= 1 && code <= 8 ? code : 0;
        EXPECT_EQ(int(TEnum::OrigemProduto(code)), expected) << code;
    }
}

TEST(TEnum, TextTablesAreExact)
{
    // The numbers are the enumerators' positions, so reordering an enumeration breaks these rows.
    struct Case { QString text; int icms, modelo, retorno; };
    // One text goes through all three conversions. An unrecognised text gives 0 for icms and
    // retorno but 5 for modelo: "55" is 2, while "55 " with a trailing blank drops to 5.
    const Case cases[] = {
        {QStringLiteral("0"), 1, 6, 0},
        {QStringLiteral("1"), 2, 6, 3},
        {QStringLiteral("2"), 3, 5, 4},
        {QStringLiteral("3"), 4, 5, 5},
        {QStringLiteral("4"), 5, 5, 6},
        {QStringLiteral("5"), 0, 5, 7},
        {QStringLiteral("6"), 0, 5, 8},
        {QStringLiteral("7"), 0, 5, 9},
        {QStringLiteral("8"), 0, 5, 0},
        {QStringLiteral("-2"), 0, 5, 1},
        {QStringLiteral("-1"), 0, 5, 2},
        {QString(), 0, 6, 0},
        {QStringLiteral("2D"), 0, 0, 0},
        {QStringLiteral("65"), 0, 1, 0},
        {QStringLiteral("55"), 0, 2, 0},
        {QStringLiteral("59"), 0, 3, 0},
        {QStringLiteral("SE"), 0, 4, 0},
        {QStringLiteral("se"), 0, 5, 0},
        {QStringLiteral("55 "), 0, 5, 0},
        {QStringLiteral(" 1"), 0, 5, 0},
        {QStringLiteral("01"), 0, 5, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(int(TEnum::TipoICMS(c.text)), c.icms) << "'" << c.text.toStdString() << "'";
        EXPECT_EQ(int(TEnum::ModeloDocumento(c.text)), c.modelo) << "'" << c.text.toStdString() << "'";
        EXPECT_EQ(int(TEnum::CodigoRetorno(c.text)), c.retorno) << "'" << c.text.toStdString() << "'";
    }
    // Ties the position to its name, which the integer comparisons above cannot do.
    EXPECT_EQ(TEnum::ModeloDocumento(QStringLiteral("55")), TModeloDocumento::NFe);
}

TEST(TEnum, FlagSubstituicao)
{
    EXPECT_TRUE(TEnum::FlagSubstituicao(QStringLiteral("D")));
    // Only the exact upper-case letter counts; a trailing blank is not trimmed.
    for (const QString &text : {QStringLiteral("d"), QStringLiteral("D "), QString(), QStringLiteral("S")})
        EXPECT_FALSE(TEnum::FlagSubstituicao(text)) << text.toStdString();
}

} // namespace
