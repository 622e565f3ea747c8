// The price-formation calculator on its own: the pricing formulas, the outputs chosen by the
// mode and the output bits, and the calculations it refuses.
#include "pricing/ljucalculafpv.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Prepara = std::function<void(TCalculadorFPV &)>;

// Cost 100 and nothing else: the base of most cases.
void custo100(TCalculadorFPV &c)
{
    // The cases call this first and then override: called later, it would undo their own TIPLUC or
    // REGTRI. Fields not set here keep the calculator's initial values.
    c.CUSAQS = 100;
    c.TIPLUC = QStringLiteral("P");
    c.REGTRI = QStringLiteral("N");
}

// The expected outputs: lucro and markup are percentages of the price, not amounts. The profit as
// an amount is VLRLUC.
struct Resultado {
    double preco, lucro, markup;
};

} // namespace

// Modo says which value is calculated from which; Saidas says which results are written: 1 the
// price, 2 the profit, 4 the markup. An output whose bit is off shows the value read instead:
// EDPRECAL, EDPERLUC or MARKUPCAL. So 5 in the first case writes price and markup, and its profit
// 20 is the one entered.
TEST(CalculadorFPV, PricingFormulasOfThePart)
{
    struct Caso {
        const char *descricao;
        Prepara prepara;
        Resultado esperado;
        // Extra checks on the intermediate amounts. An empty function tests as false, and the loop
        // must ask before calling, since calling an empty std::function throws.
        std::function<void(const TCalculadorFPV &)> confere = {};
    };
    const Caso casos[] = {
        {"profit 20 over cost 100, regime not R: 100 / (1 - 0.20) = 125; markup over 100: 25/125 = 20 %",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.EDPERLUC = 20;
             // The markup is the margin over VLRMRK as a share of the price, not of the base: 25 /
             // 125 = 20 %, not 25 / 100. With the base equal to the cost and no taxes it has to
             // match the profit.
             c.VLRMRK = 100;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         {125, 20, 20},
         [](const TCalculadorFPV &c) {
             EXPECT_DOUBLE_EQ(c.CUSFIN, 100);
             EXPECT_DOUBLE_EQ(c.VLRLUC, 25);
         }},
        {"profit from the price 125: (125 - 100) / 125 = 20 % again",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.EDPRECAL = 125;
             c.VLRMRK = 100;
             c.Modo = TCalculadorFPV::kLucroPeloPreco;
             c.Saidas = 6;
         },
         {125, 20, 20}},
        {"price from the markup 20 over 100: 100 / (1 - 0.20) = 125, profit 20",
         [](TCalculadorFPV &c) {
             custo100(c);
             // In this mode the price is built on VLRMRK, not on the cost; both are 100 here, so
             // the profit also comes out at 20.
             c.MARKUPCAL = 20;
             c.VLRMRK = 100;
             c.Modo = TCalculadorFPV::kPrecoPeloMarkup;
             c.Saidas = 3;
         },
         {125, 20, 20}},
        {"regime R, CSLL 9, IRPJ 15: e = 1.24 x 0.20 = 0.248, price R4(100 / 0.752); CSLL and IRPJ on the profit "
         "(regime N): 132.9787 x R4(9 x 20 %) = 132.9787 x 1.8 % = 2.3936, 132.9787 x 3 % = 3.9894",
         [](TCalculadorFPV &c) {
             custo100(c);
             // Under R, CSLL and IRPJ are not added to the other rates in the denominator but
             // enlarge the profit share, leaving 1 - 0.248 = 0.752 of the price for the cost.
             c.TIPLUC = QStringLiteral("R");
             c.PERSOC = 9;
             c.PERIRE = 15;
             c.EDPERLUC = 20;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         {132.9787, 20, 0},
         [](const TCalculadorFPV &c) {
             EXPECT_DOUBLE_EQ(c.VLRSOC, 2.3936);
             EXPECT_DOUBLE_EQ(c.VLRIRE, 3.9894);
             EXPECT_DOUBLE_EQ(c.TOTVEN, 2.3936 + 3.9894);
             // What is left after the cost and the sale charges: 132.9787 - 106.383 = 26.5957,
             // which is again 20 % of the price.
             EXPECT_DOUBLE_EQ(c.VLRLUC, 132.9787 - (100 + 2.3936 + 3.9894));
         }},
        {"regime R outside regime N: the same price, CSLL and IRPJ at their whole rates: 132.9787 x 9 % = 11.9681, "
         "x 15 % = 19.9468",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.TIPLUC = QStringLiteral("R");
             c.REGTRI = QStringLiteral("S");
             c.PERSOC = 9;
             c.PERIRE = 15;
             c.EDPERLUC = 20;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         {132.9787, 20, 0},
         [](const TCalculadorFPV &c) {
             EXPECT_DOUBLE_EQ(c.VLRSOC, 11.9681);
             EXPECT_DOUBLE_EQ(c.VLRIRE, 19.9468);
         }},
        {"regime N without R: CSLL and IRPJ in the denominator, 100 / (1 - 0.24 - 0.20) = 178.5714; "
         "178.5714 x 9 % = 16.0714",
         [](TCalculadorFPV &c) {
             // Without R the two rates are plain shares of the price: 9 + 15 + 20 = 44 %, so the
             // cost is the remaining 56 %.
             custo100(c);
             c.PERSOC = 9;
             c.PERIRE = 15;
             c.EDPERLUC = 20;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         {178.5714, 20, 0},
         [](const TCalculadorFPV &c) { EXPECT_DOUBLE_EQ(c.VLRSOC, 16.0714); }},
        {"PIS and COFINS without ICMS, ICMS 18, PIS 1.65: PIS term 0.82 x 1.65 = 1.353, 100 / (1 - 0.19353 - 0.2) "
         "= 164.8886; ICMS 29.6799; PIS R4((164.8886 - 29.6799) x 1.65 %) = 2.2309",
         [](TCalculadorFPV &c) {
             custo100(c);
             // ICMS leaves the PIS base twice: as a rate in the denominator, 1 - 0.18 = 0.82, and
             // as an amount when PIS is worked out, so the ICMS amount must be known before the
             // PIS amount.
             c.PisCofinsSemICMS = true;
             c.PERIVE = 18;
             c.VENPIS = 1.65;
             c.EDPERLUC = 20;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         {164.8886, 20, 0},
         [](const TCalculadorFPV &c) {
             EXPECT_DOUBLE_EQ(c.VLRIVE, 29.6799);
             EXPECT_DOUBLE_EQ(c.VLR_VENPIS, 2.2309);
         }},
        {"the same with PIS on the whole price: 100 / (1 - 0.1965 - 0.2) = 165.7001, PIS 2.7341",
         [](TCalculadorFPV &c) {
             // PisCofinsSemICMS stays off and the other inputs equal the case above, so the price
             // difference, 165.7001 against 164.8886, comes from that flag alone.
             custo100(c);
             c.PERIVE = 18;
             c.VENPIS = 1.65;
             c.EDPERLUC = 20;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         {165.7001, 20, 0},
         [](const TCalculadorFPV &c) { EXPECT_DOUBLE_EQ(c.VLR_VENPIS, 2.7341); }},
        {"a profit that makes the price negative: 100 / (1 - 1.5) = -200 becomes 0, markup 0",
         [](TCalculadorFPV &c) {
             custo100(c);
             // Past 100 % the denominator is negative, not zero, so the calculation is not
             // refused: the price is brought to 0, and the markup must then be given without
             // dividing by it.
             c.EDPERLUC = 150;
             c.VLRMRK = 100;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         {0, 150, 0}},
        {"multiplier 1.1 with the price an output: R4(125 x 1.1) = 137.5, profit and markup 37.5 / 137.5 = 27.2727",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.EDPERLUC = 20;
             c.VLRMRK = 100;
             // The multiplier acts on the finished price, and profit and markup are worked out
             // again from 137.5. Bit 2 is on so that this new profit replaces the 20 read.
             c.MULTIP = 1.1;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 7;
         },
         {137.5, 27.2727, 27.2727}},
        {"multiplier 0 is no multiplier",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.EDPERLUC = 20;
             c.VLRMRK = 100;
             // Used as a factor, 0 would wipe out the price; it counts as 1.
             c.MULTIP = 0;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 7;
         },
         {125, 20, 20}},
        {"multiplier 1.1 without the price among the outputs: not applied",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.EDPRECAL = 125;
             c.VLRMRK = 100;
             c.MULTIP = 1.1;
             c.Modo = TCalculadorFPV::kLucroPeloPreco;
             // Bit 1 is off, so the price is given, not produced. Multiplying it anyway would show
             // as a profit of 27.2727.
             c.Saidas = 6;
         },
         {125, 20, 20}},
        {"outputs 6 with the price calculated from the profit: the price read stays",
         [](TCalculadorFPV &c) {
             custo100(c);
             // Differs from the calculated 125 to tell the two apart. The markup 20 follows the
             // calculated price: from 130 it would be 30 / 130 = 23.0769.
             c.EDPRECAL = 130;
             c.EDPERLUC = 20;
             c.VLRMRK = 100;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 6;
         },
         {130, 20, 20}},
        {"outputs 3 with the markup calculated from the price: the markup read stays",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.EDPRECAL = 125;
             // Differs from the 20 that the price 125 would give, so overwriting it would be
             // noticed.
             c.MARKUPCAL = 33;
             c.VLRMRK = 100;
             c.Modo = TCalculadorFPV::kLucroPeloPreco;
             c.Saidas = 3;
         },
         {125, 20, 33}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // A new calculator for each case, so no input or result carries over to the next.
        TCalculadorFPV c;
        caso.prepara(c);
        c.Calcula();
        // EXPECT_DOUBLE_EQ tolerates only a few units in the last binary place, so the
        // four-decimal figures match only rounded results: an unrounded 100 / 0.752 = 132.97872...
        // would fail against 132.9787.
        EXPECT_DOUBLE_EQ(c.OutputPrice, caso.esperado.preco);
        EXPECT_DOUBLE_EQ(c.OutputProfit, caso.esperado.lucro);
        EXPECT_DOUBLE_EQ(c.OutputMarkup, caso.esperado.markup);
        // Checked for the whole table: a new case that fills one of these must take the check out
        // of the loop.
        EXPECT_EQ(c.ACRFIN, 0);
        EXPECT_FALSE(c.ISEMPB);
        EXPECT_TRUE(c.TEXTO_MPDOBEM.isEmpty());
        if (caso.confere)
            caso.confere(c);
    }
}

// The refusals share one exception type, so the message is what tells whether the right rule
// stopped the calculation.
TEST(CalculadorFPV, CalculationsWithoutAPriceAreRefused)
{
    struct Caso {
        const char *descricao;
        Prepara prepara;
        QString mensagem;
    };
    const Caso casos[] = {
        {"markup 100: no share of the price is left for the base",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.VLRMRK = 100;
             c.MARKUPCAL = 100;
             c.Modo = TCalculadorFPV::kPrecoPeloMarkup;
             c.Saidas = 3;
         },
         kMsgMarkupInvalido},
        {"markup 150",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.VLRMRK = 100;
             // The formula would give 100 / (1 - 1.5) = -200. Unlike a profit of 150, which yields
             // the price 0, a markup of 100 or more is refused.
             c.MARKUPCAL = 150;
             c.Modo = TCalculadorFPV::kPrecoPeloMarkup;
             c.Saidas = 3;
         },
         kMsgMarkupInvalido},
        {"ICMS 18 + commission 2 + profit 80 = 100 %",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.PERIVE = 18;
             c.PERCOM = 2;
             c.EDPERLUC = 80;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         kMsgDenominadorNulo},
        {"33.93 % of taxes and expenses + profit 66.07: 100 % up to the doubles' rounding (1.1e-16 left)",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.VENPIS = 0.65;
             c.VENCOF = 3;
             c.PERSOC = 1.08;
             c.PERIRE = 1.2;
             c.PERCOM = 2;
             c.PEROPE = 3;
             c.PERIVE = 18;
             c.PEROPEFIX = 5;
             // Compared exactly with 0, the remainder would pass and give a price near 9e17, so
             // the check on the denominator needs a tolerance.
             c.EDPERLUC = 66.07;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         kMsgDenominadorNulo},
        {"regime R: ICMS 75.2 + 1.24 x profit 20 = 100 %",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.TIPLUC = QStringLiteral("R");
             c.PERSOC = 9;
             c.PERIRE = 15;
             // The check must use the denominator of R: 75.2 + 24.8 = 100. Adding only ICMS and
             // profit gives 95.2 and would miss it.
             c.PERIVE = 75.2;
             c.EDPERLUC = 20;
             c.Modo = TCalculadorFPV::kPrecoPeloLucro;
             c.Saidas = 5;
         },
         kMsgDenominadorNulo},
        {"markup over a base of 0 gives the price 0",
         [](TCalculadorFPV &c) {
             custo100(c);
             // VLRMRK is left unset and counts as a base of 0: 0 / (1 - 0.30) = 0. The cost of 100
             // does not stand in for it.
             c.MARKUPCAL = 30;
             c.Modo = TCalculadorFPV::kPrecoPeloMarkup;
             c.Saidas = 3;
         },
         kMsgMarkupPrecoZero},
        {"a negative markup over a base of 0",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.MARKUPCAL = -50;
             c.Modo = TCalculadorFPV::kPrecoPeloMarkup;
             c.Saidas = 3;
         },
         kMsgMarkupPrecoZero},
        {"a markup over a negative base gives a negative price",
         [](TCalculadorFPV &c) {
             custo100(c);
             c.VLRMRK = -10;
             // The markup itself is valid; the sign comes from the base: -10 / (1 - 0.50) = -20.
             c.MARKUPCAL = 50;
             c.Modo = TCalculadorFPV::kPrecoPeloMarkup;
             c.Saidas = 3;
         },
         kMsgMarkupPrecoZero},
        {"profit from the price 0",
         [](TCalculadorFPV &c) {
             custo100(c);
             // EDPRECAL is left at 0, and the profit is a share of the price, so it would be
             // divided by 0.
             c.Modo = TCalculadorFPV::kLucroPeloPreco;
             c.Saidas = 6;
         },
         kMsgPrecoZero},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        TCalculadorFPV c;
        caso.prepara(c);
        // A try block instead of EXPECT_THROW, because the message is compared too. Reaching the
        // line after Calcula is a failure, but not a fatal one, so the remaining cases still run.
        try {
            c.Calcula();
            ADD_FAILURE() << "calculated: price " << c.OutputPrice << ", profit " << c.OutputProfit;
        } catch (const ECalculoFPV &e) {
            EXPECT_EQ(e.Message(), caso.mensagem);
        }
    }
}

TEST(CalculadorFPV, PriceAsTextIgnoresTheMachineLanguage)
{
    // A default-constructed QLocale copies the current default, kept here to be put back at the
    // end.
    const QLocale antes;
    // The price is first cut to ten significant digits, then shown with four decimals:
    // 1234567.89016 becomes 1234567.890 and then 1234567.8900, not 1234567.8902. With eleven
    // digits before the point, ten are not enough and the text turns to exponent form.
    const std::pair<double, const char *> casos[] = {
        {1234.5678, "1234.5678"},
        {0.5, "0.5000"},
        {99.9, "99.9000"},
        {1234567.89016, "1234567.8900"},   // ten significant digits first
        {12345678901.5, "1.234567890E+10"},
    };
    // Brazilian Portuguese writes a decimal comma and English a point; the same text is expected
    // under both.
    for (const QLocale &idioma : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::English)}) {
        QLocale::setDefault(idioma);
        for (const auto &[preco, texto] : casos) {
            TCalculadorFPV c;
            // Set directly, without Calcula, as only the formatting is under test.
            c.OutputPrice = preco;
            EXPECT_EQ(c.PrecoComoTexto(), QString::fromLatin1(texto)) << idioma.name().toStdString();
        }
    }
    // The default locale belongs to the whole process, so leaving it changed would affect the
    // tests that run afterwards.
    QLocale::setDefault(antes);
}
