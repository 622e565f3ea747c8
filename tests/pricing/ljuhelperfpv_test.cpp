// The recalculation of a price-formation work row held in memory: every output column of
// hand-worked rows, the multiplied and suggested price, the IT-goods zero rate by sale date,
// and the refused calculations that leave the row as it was.
#include "pricing/ljuhelperfpv.h"
#include "pricing/ljumpbem.h"
#include "pricing/linhafpv.h"
#include "support/answerer_script.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>
#include <memory>
#include <vector>


namespace {

// Takes day, month, year, the order in which the case names write dates, while QDate wants year,
// month, day. The hour defaults to 10, so a case that needs the exact midnight of a change of rule
// builds its QDateTime directly.
QDateTime em(int dia, int mes, int ano, int hora = 10) { return QDateTime(QDate(ano, mes, dia), QTime(hora, 0)); }

// TT_CFG as the screen's qr_cfg holds it.
std::unique_ptr<Query> configuracao(const char *prePsiUtiliza)
{
    // The field has to be defined before CreateDataSet builds the data set, and Post stores the
    // single row. The caller owns the result, while FpvContext is given a bare pointer to it, so
    // the caller must keep it alive for as long as the context is used.
    auto cfg = std::make_unique<Query>();
    cfg->AddFieldDef(QStringLiteral("PRE_PSI_UTILIZA"), FieldType::String, 1);
    cfg->CreateDataSet();
    cfg->Append();
    cfg->FieldByName(QStringLiteral("PRE_PSI_UTILIZA")).SetAsString(QString::fromLatin1(prePsiUtiliza));
    cfg->Post();
    return cfg;
}

// Compares the current row with the expected columns. A null column ends this helper through
// ASSERT_FALSE, skipping the rest of the list, but the calling test goes on. The tolerance of 1e-9
// is far below the fourth decimal, so a column must hold the value already rounded, not the raw
// quotient.
void confere(const Query &q, const std::vector<std::pair<const char *, double>> &esperados)
{
    for (const auto &[coluna, valor] : esperados) {
        ASSERT_FALSE(q.FieldByName(QString::fromLatin1(coluna)).IsNull()) << coluna;
        EXPECT_NEAR(linhafpv::Num(q, coluna), valor, 1e-9) << coluna;
    }
}

} // namespace

// Works two rows in the same data set with the same context: one from the profit to the price, one
// from the price to the profit. Between them they cover both ways CSLL and IRPJ are charged: on
// the price in row 1, on the profit in row 2.
TEST(HelperFPV, EveryOutputOfHandWorkedRows)
{
    auto q = linhafpv::CriaLinhas();
    auto cfg = configuracao("T");
    // MPBem and UsaMPBem stay at their defaults here, so no IT-goods evaluator takes part and the
    // row's own PIS and COFINS rates count.
    FpvContext ctx;
    ctx.Itens = q.get();
    ctx.Cfg = cfg.get();

    // Row 1, regime "P", profit 10 typed (mode 1, outputs 5), markup base 120.
    //   denominator: 1 - (PIS 0.65 + COFINS 3 + CSLL 1.08 + IRPJ 1.2 + commission 2 + expenses 3 + ICMS 18
    //                     + fixed expenses 5) / 100 - 10 / 100 = 1 - 0.3393 - 0.1 = 0.5607
    //   price     R4(100 / 0.5607)            = 178.3485
    //   ICMS      R4(178.3485 x 18 %)         = 32.1027
    //   PIS       R4(178.3485 x 0.65 %)       = 1.1593
    //   COFINS    R4(178.3485 x 3 %)          = 5.3505
    //   commission R4(178.3485 x 2 %)         = 3.5670
    //   expenses  R4(178.3485 x 3 %)          = 5.3505
    //   CSLL      R4(178.3485 x 1.08 %)       = 1.9262
    //   IRPJ      R4(178.3485 x 1.2 %)        = 2.1402
    //   TOTVEN    sum of the seven            = 51.5964
    //   fixed     R4(178.3485 x 5 %)          = 8.9174
    //   CUSFIN    100 + 8.9174 + 51.5964      = 160.5138
    //   VLRLUC    178.3485 - 160.5138         = 17.8347
    //   markup    R4((178.3485 - 120) / 178.3485 x 100) = 32.7160
    //   shares    R4(value / 160.5138 x 100): PIS 0.7222, COFINS 3.3334, CSLL 1.2, IRPJ 1.3333,
    //             commission 2.2222, expenses 3.3334, ICMS 20; unit value 80: 49.84, cost 100: 62.2999 ...
    linhafpv::Adiciona(*q, {{"CUSAQS", 100}, {"VENPIS", 0.65}, {"VENCOF", 3}, {"PERSOC", 1.08}, {"PERIRE", 1.2},
                  {"PERCOM", 2}, {"PEROPE", 3}, {"PERIVE", 18}, {"PEROPEFIX", 5}, {"EDPERLUC", 10},
                  {"VLRMRK", 120}, {"EDPRECAL", 150}, {"MARKUPCAL", 5},
                  {"VLRUNI", 80}, {"DESITE", 4}, {"VLRDESESP", 1.5}, {"FREITE", 6}, {"VLRIPI", 8},
                  {"VLRICM", 9.6}, {"SUBITE", 3.2}, {"VLRRET_UNI", 0.7}, {"ICMFRE", 0.72}, {"ST_FRE", 0.3},
                  {"MARGEM", 35}, {"ALIINT", 12}, {"SEGITE", 0.9}, {"OUTRAS", 1.1}, {"TAXITE", 0.4},
                  {"VLR_PISCOF", 9.25}, {"PISFRE", 0.55}, {"VLRICMAGR", 0.6}, {"APRBON", 2.5},
                  {"ACRFIN", 3}, {"TEXTO_MPDOBEM", QStringLiteral("antigo")}});
    // The price 150, markup 5, ACRFIN 3 and the text "antigo" in the row are leftovers with values
    // the calculation cannot arrive at. The checks that follow therefore also show that each of
    // them was replaced.
    ASSERT_TRUE(THelperFPV::Recalcula(ctx, TCalculadorFPV::kPrecoPeloLucro, 5));
    q->Post();
    // VLRLUC is the difference of two rounded amounts, 178.3485 - 160.5138 = 17.8347, whereas 10 %
    // of the price would be 17.83485. Changing the order of rounding shows up here first. The
    // purchase shares divide by the same final cost, for example PARDES = 4 / 160.5138 x 100 =
    // 2.492.
    confere(*q, {{"EDPRECAL", 178.3485}, {"EDPERLUC", 10}, {"MARKUPCAL", 32.716},
                 {"VLRIVE", 32.1027}, {"VLR_VENPIS", 1.1593}, {"VLR_VENCOF", 5.3505}, {"VLRCOM", 3.567},
                 {"VLROPE", 5.3505}, {"VLRSOC", 1.9262}, {"VLRIRE", 2.1402}, {"TOTVEN", 51.5964},
                 {"VLROPEFIX", 8.9174}, {"CUSFIN", 160.5138}, {"VLRLUC", 17.8347}, {"ACRFIN", 0},
                 {"PAR_VENPIS", 0.7222}, {"PAR_VENCOF", 3.3334}, {"PARCTS", 1.2}, {"PARIRE", 1.3333},
                 {"PARCOM", 2.2222}, {"PAROPE", 3.3334}, {"PARIVE", 20},
                 {"PARVLR", 49.84}, {"PARDES", 2.492}, {"PARDESESP", 0.9345}, {"PARFRE", 3.738},
                 {"PARIPI", 4.984}, {"PARICM", 5.9808}, {"PARSUB", 1.9936}, {"VLRRET_PAR", 0.4361},
                 {"PICFRE", 0.4486}, {"PSTFRE", 0.1869}, {"PARMAR", 21.805}, {"PARALI", 7.476},
                 {"PARSEG", 0.5607}, {"PAROUT", 0.6853}, {"PARTAX", 0.2492}, {"PAR_PISCOF", 5.7627},
                 {"PFRPIS", 0.3426}, {"PARICMAGR", 0.3738}, {"PARAQS", 62.2999}, {"PARAPRBON", 1.5575},
                 {"EDPREMUL", 178.3485}});
    EXPECT_EQ(linhafpv::Txt(*q, "ISEMPB"), QStringLiteral("F"));
    // The old text has to become null, in step with ISEMPB being "F"; a text left behind would
    // claim a zero rate the row does not have.
    EXPECT_TRUE(q->FieldByName(QStringLiteral("TEXTO_MPDOBEM")).IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("PRESUG")).IsNull());   // the item takes no psychological price

    // Row 2, regime "R" and "N", CSLL 9, IRPJ 15, the price 132.9787 typed (mode 0, outputs 6).
    //   VLRLUC   (132.9787 - 100) / (1 + 0.09 + 0.15) = 26.59572..., profit R4(26.59572 / 132.9787 x 100) = 20
    //   CSLL     R4(132.9787 x R4(9 x 20 %) %)  = R4(132.9787 x 1.8 %) = 2.3936
    //   IRPJ     R4(132.9787 x 3 %)             = 3.9894
    //   CUSFIN   100 + 0 + 6.383 = 106.383; shares CSLL 2.25, IRPJ 3.75, cost 94.0000
    //   no markup base: markup 0
    linhafpv::Adiciona(*q, {{"TIPLUC", QStringLiteral("R")}, {"CUSAQS", 100}, {"PERSOC", 9}, {"PERIRE", 15},
                  {"EDPRECAL", 132.9787}, {"MARKUPCAL", 7}});
    // The typed price must survive unchanged while the profit is derived from it. The leftover
    // markup 7 has to give way to 0, because without VLRMRK there is no base to measure a markup
    // from.
    ASSERT_TRUE(THelperFPV::Recalcula(ctx, TCalculadorFPV::kLucroPeloPreco, 6));
    q->Post();
    // The row closes like row 1: 132.9787 - 106.383 = 26.5957, the same profit the division by
    // 1.24 gives. PARVLR has no purchase value behind it, yet must be 0 and not null, because the
    // final cost is not 0 and the shares are therefore written.
    confere(*q, {{"EDPRECAL", 132.9787}, {"EDPERLUC", 20}, {"MARKUPCAL", 0}, {"VLRLUC", 26.5957},
                 {"VLRSOC", 2.3936}, {"VLRIRE", 3.9894}, {"TOTVEN", 6.383}, {"CUSFIN", 106.383},
                 {"PARCTS", 2.25}, {"PARIRE", 3.75}, {"PAR_VENPIS", 0}, {"PARIVE", 0}, {"PARAQS", 94.0000},
                 {"PARVLR", 0}, {"EDPREMUL", 132.9787}});
}

// A share is a value divided by the final cost, so a final cost of 0 leaves nothing to divide by.
// This test fixes what each group of share columns does then.
TEST(HelperFPV, PurchaseSharesOnlyWithAFinalCost)
{
    auto q = linhafpv::CriaLinhas();
    // Neither Cfg nor MPBem is set: Recalcula has to work with the rows alone.
    FpvContext ctx;
    ctx.Itens = q.get();
    // No cost and no percentages: the final cost is 0; the shares of the purchase values keep
    // what they held and the sale shares are 0.
    linhafpv::Adiciona(*q, {{"EDPRECAL", 10}, {"VLRUNI", 5}, {"PARVLR", 7}, {"PARAQS", 3}, {"PAR_VENPIS", 9}});
    ASSERT_TRUE(THelperFPV::Recalcula(ctx, TCalculadorFPV::kLucroPeloPreco, 6));
    // PARVLR stays 7 although VLRUNI is 5, and PARAQS stays 3, while PAR_VENPIS falls from 9 to 0.
    // With no cost the whole price is profit: (10 - 0) / 10 x 100 = 100.
    confere(*q, {{"CUSFIN", 0}, {"PARVLR", 7}, {"PARAQS", 3}, {"PAR_VENPIS", 0}, {"EDPERLUC", 100}, {"VLRLUC", 10}});
}

// EDPRECAL holds the price before the multiplier and EDPREMUL the price after it. Each case also
// checks that an earlier suggested price is cleared, since none of these rows ends with a
// suggestion.
TEST(HelperFPV, MultipliedAndSuggestedPrice)
{
    // A case gives the row, the mode and outputs passed to Recalcula, the installation's
    // PRE_PSI_UTILIZA, and the prices expected before and after the multiplier.
    struct Caso {
        const char *descricao;
        linhafpv::Valores linha;
        quint8 modo, saidas;
        const char *prePsiUtiliza;
        double preco, multiplicado;
    };
    // A profit of 20 on a cost of 100 gives 100 / (1 - 0.20) = 125, and a multiplier of 0 acts
    // like 1 and does not wipe out the price. The markup case works the same way on its base: 100
    // / 0.8 = 125, then x 1.1 = 137.5. A profit of 150 makes the denominator -0.5; the calculation
    // is still accepted, but with the price 0 instead of -200.
    const Caso casos[] = {
        {"multiplier 1", {{"CUSAQS", 100}, {"EDPERLUC", 20}, {"MULTIP", 1}}, 1, 5, "T", 125, 125},
        {"multiplier 0", {{"CUSAQS", 100}, {"EDPERLUC", 20}, {"MULTIP", 0}}, 1, 5, "T", 125, 125},
        {"multiplier 1.1 on the price 100", {{"CUSAQS", 80}, {"EDPERLUC", 20}, {"MULTIP", 1.1}}, 1, 5, "T", 100, 110},
        {"multiplier 1.1 on a typed price", {{"CUSAQS", 80}, {"EDPRECAL", 100}, {"MULTIP", 1.1}}, 0, 6, "T", 100,
         110},
        {"multiplier 1.1 on the price of a markup", {{"VLRMRK", 100}, {"MARKUPCAL", 20}, {"MULTIP", 1.1}}, 2, 3, "T",
         125, 137.5},
        {"psychological price wanted, not used by the installation",
         {{"CUSAQS", 100}, {"EDPERLUC", 20}, {"PREPSI", QStringLiteral("T")}}, 1, 5, "F", 125, 125},
        {"psychological price wanted, no price to round",
         {{"CUSAQS", 100}, {"EDPERLUC", 150}, {"PREPSI", QStringLiteral("T")}}, 1, 5, "T", 0, 0},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        auto q = linhafpv::CriaLinhas();
        auto cfg = configuracao(caso.prePsiUtiliza);
        FpvContext ctx;
        ctx.Itens = q.get();
        ctx.Cfg = cfg.get();
        linhafpv::Adiciona(*q, caso.linha);
        // The column is made read-only so that the test shows Recalcula can clear it all the same
        // and leaves the flag set, which is checked at the end of the case.
        q->FieldByName(QStringLiteral("PRESUG")).SetReadOnly(true);
        q->Edit();
        // The plain setter is not enough on a read-only field, hence the overriding one, and the
        // row has to be in edit state first. Without this 99 the null check below would pass even
        // if nothing cleared the column.
        q->FieldByName(QStringLiteral("PRESUG")).SetValueOverReadOnly(99.0);   // an earlier suggestion
        ASSERT_TRUE(THelperFPV::Recalcula(ctx, caso.modo, caso.saidas));
        EXPECT_DOUBLE_EQ(linhafpv::Num(*q, "EDPRECAL"), caso.preco);
        EXPECT_DOUBLE_EQ(linhafpv::Num(*q, "EDPREMUL"), caso.multiplicado);
        EXPECT_TRUE(q->FieldByName(QStringLiteral("PRESUG")).IsNull());
        EXPECT_TRUE(q->FieldByName(QStringLiteral("PRESUG")).ReadOnly());
    }
}

// Runs the same kind of row under different clocks, prices and types. A zero-rated row loses PIS
// and COFINS from the denominator, so the price itself changes and not just the two tax columns.
TEST(HelperFPV, ITGoodsZeroRateDependsOnTheSaleDate)
{
    // One evaluator serves all the cases, so whatever a calculation left in it would reach the
    // next one; the count at the end of the loop guards against that.
    TMPBem mpbem(QString{}, QString{}, QString{}, QString{}, QString{});
    // A tablet bought at 1000, PIS 1.65, COFINS 7.6, profit 20 (mode 1, outputs 5).
    //   zero-rated: 1000 / (1 - 0.20) = 1250, within the tablets' cap 2500, PIS and COFINS 0
    //   taxed:      1000 / (1 - 0.0925 - 0.20) = 1413.4276, PIS R4(1413.4276 x 1.65 %) = 23.3216,
    //               COFINS R4(1413.4276 x 7.6 %) = 107.4205
    const linhafpv::Valores tablet = {{"CUSAQS", 1000},  {"VENPIS", 1.65}, {"VENCOF", 7.6},
                            {"EDPERLUC", 20},  {"CODNCM", QStringLiteral("84714150")},
                            {"TIPMPB", QStringLiteral("T")}, {"PPB", QStringLiteral("T")}};
    struct Caso {
        const char *descricao;
        linhafpv::Valores linha;
        QDateTime agora;
        bool usaMPBem;
        bool isento;
        double preco, pis, cofins;
    };
    // The dates sit right at the limits: 02/04/2012 is the last day before tablets were
    // zero-rated, and midnight of 01/01/2016 is the first moment they are taxed again. The cap is
    // compared with the price free of PIS and COFINS. When that is too high, the price is worked
    // out again with both taxes: 2100 / (1 - 0.0925 - 0.20) = 2968.1979, and for the all-in-one
    // 2400 / 0.7075 = 3392.2261.
    const Caso casos[] = {
        {"in 2015 the tablet is zero-rated", tablet, em(1, 6, 2015), true, true, 1250, 0, 0},
        {"from 01/01/2016 it pays its own PIS and COFINS", tablet, QDateTime(QDate(2016, 1, 1), QTime(0, 0)), true,
         false, 1413.4276, 23.3216, 107.4205},
        {"before 03/04/2012 tablets were not zero-rated", tablet, em(2, 4, 2012), true, false, 1413.4276, 23.3216,
         107.4205},
        {"without the IT-goods evaluation", tablet, em(1, 6, 2015), false, false, 1413.4276, 23.3216, 107.4205},
        {"a price above the cap: 2100 / 0.8 = 2625 > 2500",
         {{"CUSAQS", 2100}, {"VENPIS", 1.65}, {"VENCOF", 7.6}, {"EDPERLUC", 20},
          {"CODNCM", QStringLiteral("84714150")}, {"TIPMPB", QStringLiteral("T")}, {"PPB", QStringLiteral("T")}},
         em(1, 6, 2015), true, false, 2968.1979, 48.9753, 225.5830},
        {"an all-in-one without type goes with a keyboard and a mouse at 0: category III",
         {{"CUSAQS", 2400}, {"VENPIS", 1.65}, {"VENCOF", 7.6}, {"EDPERLUC", 20},
          {"CODNCM", QStringLiteral("84714900")}, {"PPB", QStringLiteral("T")}},
         em(1, 6, 2015), true, true, 3000, 0, 0},
        {"an all-in-one of type C at 3000 is above the cap 2100 of category IV",
         {{"CUSAQS", 2400}, {"VENPIS", 1.65}, {"VENCOF", 7.6}, {"EDPERLUC", 20},
          {"CODNCM", QStringLiteral("84714900")}, {"TIPMPB", QStringLiteral("C")}, {"PPB", QStringLiteral("T")}},
         em(1, 6, 2015), true, false, 3392.2261, 55.9717, 257.8092},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        auto q = linhafpv::CriaLinhas();
        FpvContext ctx;
        ctx.Itens = q.get();
        ctx.MPBem = &mpbem;
        ctx.UsaMPBem = caso.usaMPBem;
        // The clock is supplied by the case, so the result does not depend on the day the test
        // runs. Capturing by reference is enough because the case outlives the context.
        ctx.Relogio = [&caso] { return caso.agora; };
        linhafpv::Adiciona(*q, caso.linha);
        ASSERT_TRUE(THelperFPV::Recalcula(ctx, TCalculadorFPV::kPrecoPeloLucro, 5));
        EXPECT_EQ(linhafpv::Txt(*q, "ISEMPB"), caso.isento ? QStringLiteral("T") : QStringLiteral("F"));
        // The legal text and the flag have to agree: the text is present only on a zero-rated row
        // and empty on the others.
        EXPECT_EQ(linhafpv::Txt(*q, "TEXTO_MPDOBEM"), caso.isento ? kTextoMPdoBem : QString());
        confere(*q, {{"EDPRECAL", caso.preco}, {"VLR_VENPIS", caso.pis}, {"VLR_VENCOF", caso.cofins}});
        // The evaluator must come out of Recalcula with all four lists empty, whether or not the
        // row was zero-rated.
        EXPECT_EQ(mpbem.Itens().Count() + mpbem.Conjuntos().Count() + mpbem.CPUs.Count() + mpbem.Tablets.Count(), 0);
    }
}

// A price from the markup with the multiplier, for an item the IT-goods evaluation looks at
// and does not zero-rate, is the same as for any other item: the pass repeated with the row's
// PIS and COFINS starts from the markup read, not from the markup of the multiplied price
// (which would multiply twice: R4(R4(100 / (1 - 0.272727)) x 1.1) = 151.2499).
TEST(HelperFPV, MultipliedPriceFromTheMarkupOfAnEvaluatedItem)
{
    TMPBem mpbem(QString{}, QString{}, QString{}, QString{}, QString{});
    // The expected values are the same for both settings, so the loop compares an evaluated item
    // with one the evaluation never sees.
    for (bool usaMPBem : {false, true}) {
        SCOPED_TRACE(usaMPBem);
        auto q = linhafpv::CriaLinhas();
        FpvContext ctx;
        ctx.Itens = q.get();
        ctx.MPBem = &mpbem;
        ctx.UsaMPBem = usaMPBem;
        ctx.Relogio = [] { return em(1, 3, 2017); };
        linhafpv::Adiciona(*q, {{"CUSAQS", 80}, {"VLRMRK", 100}, {"MARKUPCAL", 20}, {"MULTIP", 1.1},
                      {"CODNCM", QStringLiteral("84715010")}, {"PPB", QStringLiteral("T")}});
        // The price comes from the markup read: 100 / (1 - 0.20) = 125, and 125 x 1.1 = 137.5 is
        // the multiplied price.
        ASSERT_TRUE(THelperFPV::Recalcula(ctx, TCalculadorFPV::kPrecoPeloMarkup, 3));
        EXPECT_DOUBLE_EQ(linhafpv::Num(*q, "EDPRECAL"), 125);
        // The markup must stay that of 125. The multiplied price has the markup (137.5 - 100) /
        // 137.5 = 27.2727 %, and a second pass starting from that would already reach 137.5 before
        // multiplying.
        EXPECT_DOUBLE_EQ(linhafpv::Num(*q, "MARKUPCAL"), 20);
        EXPECT_DOUBLE_EQ(linhafpv::Num(*q, "EDPREMUL"), 137.5);
    }
}

// A refusal has to be complete: false is returned, one message is shown, and both the column
// values and the edit state are as they were before the call.
TEST(HelperFPV, RefusedCalculationsLeaveTheRowAsItWas)
{
    struct Caso {
        const char *descricao;
        linhafpv::Valores linha;
        quint8 modo, saidas;
        QString mensagem;
    };
    // Each row fails at a different step. A markup of 100 makes the divisor 1 - 1 = 0 and 120
    // makes it negative; 18 + 2 + 80 = 100 leaves a denominator of 0; a base of 0 gives 0 / 0.7 =
    // 0. The last row passes the first calculation and fails afterwards, as 0.0001 x 0.4 = 0.00004
    // rounds to 0 at four decimals, so columns already written have to be put back.
    const Caso casos[] = {
        {"a stored markup of 100 restored", {{"VLRMRK", 100}, {"MARKUPCAL", 100}, {"EDPRECAL", 80}}, 2, 3,
         kMsgMarkupInvalido},
        {"a stored markup of 120 restored", {{"VLRMRK", 100}, {"MARKUPCAL", 120}, {"EDPRECAL", 80}}, 2, 3,
         kMsgMarkupInvalido},
        {"percentages and profit adding up to 100",
         {{"CUSAQS", 100}, {"PERIVE", 18}, {"PERCOM", 2}, {"EDPERLUC", 80}, {"EDPRECAL", 80}}, 1, 5,
         kMsgDenominadorNulo},
        {"a markup over a base of 0 gives the price 0", {{"CUSAQS", 100}, {"MARKUPCAL", 30}, {"EDPRECAL", 80}}, 2, 3,
         kMsgMarkupPrecoZero},
        {"the multiplied price rounds to 0: the first calculation's results are undone too",
         {{"CUSAQS", 0.00005}, {"EDPRECAL", 0.0001}, {"MULTIP", 0.4}}, 0, 6, kMsgPrecoZero},
    };
    for (const Caso &caso : casos) {
        // Each refusal runs twice, because undoing differs: a row at rest must not be left in edit
        // state, and a row being typed in must not lose that state.
        for (bool digitando : {false, true}) {
            SCOPED_TRACE(std::string(caso.descricao) + (digitando ? ", typed in the row" : ", row restored"));
            // Stands ready before the calculation to take the message, and is new in each round,
            // so that exactly one message can be expected below.
            ScriptedAnswerer answerer;
            auto q = linhafpv::CriaLinhas();
            FpvContext ctx;
            ctx.Itens = q.get();
            linhafpv::Adiciona(*q, caso.linha);
            if (digitando) {
                q->Edit();
                // A change typed but not yet posted. Undoing the calculation by cancelling the
                // whole edit would lose it, and the comparison with the snapshot would fail.
                q->FieldByName(QStringLiteral("ALTERADO")).SetAsString(QStringLiteral("A"));   // typed before
            }
            // Taken after the typed change, so the snapshot includes it.
            const QVariantList antes = linhafpv::Linha(*q);
            EXPECT_FALSE(THelperFPV::Recalcula(ctx, caso.modo, caso.saidas));
            EXPECT_EQ(linhafpv::Linha(*q), antes);
            EXPECT_EQ(q->Editing(), digitando);
            // Stops the test when the count is wrong, since the next lines read the first message.
            ASSERT_EQ(answerer.Shown().size(), 1);
            EXPECT_EQ(answerer.Shown()[0].text, caso.mensagem);
            EXPECT_EQ(answerer.Shown()[0].caption, QStringLiteral("Aviso"));
            // Looks for a NaN or an infinity in the double columns, which is what a division by a
            // denominator of 0 would leave behind.
            for (int i = 0; i < q->FieldCount(); ++i) {
                const QVariant v = q->Fields(i).Value();
                if (v.typeId() == QMetaType::Double) {
                    EXPECT_TRUE(std::isfinite(v.toDouble())) << q->Fields(i).FieldName().toStdString();
                }
            }
        }
    }
}
