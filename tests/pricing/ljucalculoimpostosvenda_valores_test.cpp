// The tax values of the sales calculator, step by step, on items prepared the way the
// classification leaves them; each figure worked out beside it.
#include "vendas.h"
#include "foundation/ljufnger_geral.h"

#include <gtest/gtest.h>
#include <QString>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An issuer under presumed profit (regime 1) that charges IPI.
struct Venda {
    // Members are built in the order they are declared, so this tree has to stand first: the
    // reference below points into it and the calculator is built from it. Destruction runs the
    // other way, which lets the calculator go before the data it was given.
    std::unique_ptr<TImpostos> impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    std::unique_ptr<TCalculoImpostosVenda> calc = pricingtest::Calculadora(*impostos);
};

TEST(VendaValores, DerivedAmounts)
{
    Venda v;
    // The raw pointer is a handle for the test to fill fields through and is not freed here. The
    // second argument is the item's price, the 100 that every figure in this test starts from.
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
    item->SetQuantidadeVendida(2);
    item->SetPrecoUnitarioSemVariacoes(45);   // variations 100 - 45 x 2 = 10
    // The sign carries the meaning: a negative amount is a discount and lowers the totals, a
    // positive one is an increase. The same convention holds in the IPI base cases further down.
    item->ValorDescontoAcrescimo = -5;
    item->ValorFrete = 3;
    item->ValorSeguro = 2;
    item->ValorOutrasDespesas = 1;
    item->ValorIPI = 4.555;
    item->Produto->Federais->AliquotaIPI = 5;
    EXPECT_DOUBLE_EQ(v.calc->Variacoes(*item), 10);
    // A value other than zero wins over the derived difference, and zero means "work it out".
    // Putting it back to 0 below matters, because the net value asserted next relies on the
    // derived 10, not on the -2.
    item->ValorVariacoes = -2;   // given: taken as it is
    EXPECT_DOUBLE_EQ(v.calc->Variacoes(*item), -2);
    item->ValorVariacoes = 0;
    // The net value takes off the variations and the IPI and adds the signed discount, giving
    // 80.445. Freight, insurance and other expenses stay out of it; the full base adds them later.
    EXPECT_DOUBLE_EQ(v.calc->Liquido(*item), 100 - 10 - 5 - 4.555);
    // The total leaves out variations and IPI, so it comes to 101 here while the net value is
    // 80.445. Several later steps start from this total, so the two must not be swapped.
    EXPECT_DOUBLE_EQ(v.calc->ValorTotal(*item), 100 - 5 + 3 + 2 + 1);
    EXPECT_DOUBLE_EQ(v.calc->FatorIPI(*item), 1.05);
    // Without IPI in the base: round2(80.445) = 80.45, + 10 + 1 + 3 + 2.
    EXPECT_DOUBLE_EQ(v.calc->BaseCheia(*item), 96.45);
    // With it (final consumer): round2(80.445 + 4.555) = 85, + 16, + 5 % of the freight 0.15.
    v.doc.ConsumidorFinal = true;
    // Freight is taxed by IPI as well, so once IPI belongs to the base the 5 % on the freight of 3
    // joins it: 85 + 16 + 0.15.
    EXPECT_DOUBLE_EQ(v.calc->BaseCheia(*item), 101.15);
    v.doc.ConsumidorFinal = false;
    // The issuer's own switch leads to the same base although the receiver is no longer a final
    // consumer. Either condition alone is enough, which is why the first is turned off before this
    // one is turned on.
    v.doc.Filial->IPINaBaseICMS = true;
    EXPECT_DOUBLE_EQ(v.calc->BaseCheia(*item), 101.15);

    // Both the document and the issuer must say that IPI is charged. The document's switch is
    // restored before the issuer's is turned off, so that each refusal has a single cause.
    EXPECT_TRUE(v.calc->IPIDestacado());
    v.doc.DestacaIPIDocumento = false;
    EXPECT_FALSE(v.calc->IPIDestacado());
    v.doc.DestacaIPIDocumento = true;
    v.doc.Filial->DestacaIPI = false;
    EXPECT_FALSE(v.calc->IPIDestacado());
}

TEST(VendaValores, CalculaIPICharged)
{
    Venda v;
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 110);
    item->ValorFrete = 10;
    item->CSTIPI = u"50"_s;
    TImpostosFederais &federal = *item->Produto->Federais;
    // The rate carries more decimals than the item keeps. It is cut to 4 decimals, so the item
    // reports exactly 10 and the factor becomes 1.1000.
    federal.AliquotaIPI = 10.00004;   // 10.0000 to 4 decimals
    federal.CodigoEnquadramentoIPI = 999;
    v.calc->CalculaIPI();
    EXPECT_DOUBLE_EQ(item->AliquotaIPI, 10);
    // Total 120 inside a factor of 1.1000 (to 4 decimals): 109.0909 -> 109.09.
    EXPECT_DOUBLE_EQ(item->BaseIPI, 109.09);
    // The price already contains the IPI, so the tax is taken from inside the total: 120 / 1.1 =
    // 109.09 is the base, and 10 % of it is 10.91. Base and tax together give back the 120.
    EXPECT_DOUBLE_EQ(item->ValorIPI, 10.91);        // 10.909
    EXPECT_EQ(item->CodigoEnquadramentoIPI, 999);
    EXPECT_EQ(item->ValorIPIFrete, 0);              // IPI is not in the ICMS base
    EXPECT_EQ(item->ValorIPIInformativo, 0);

    // A final consumer: the freight's IPI; without IPI CST no classification code.
    v.doc.ConsumidorFinal = true;
    item->CSTIPI.clear();
    // The step can be run again on the same item: it overwrites its earlier figures. The
    // classification code set by the first run goes back to 0 now that the IPI CST is empty, and
    // 10 % of the freight of 10 gives the 1.
    v.calc->CalculaIPI();
    EXPECT_DOUBLE_EQ(item->ValorIPIFrete, 1);
    EXPECT_EQ(item->CodigoEnquadramentoIPI, 0);
}

TEST(VendaValores, CalculaIPIBase)
{
    // The last flag picks between two ways to form the base. Without it the base is the item's
    // total, adjusted and divided by the factor; with it the base is 100 - 10 = 90, with no
    // freight, insurance or expenses and no division by 1.05.
    struct Case { const char *name; double variacoes; double desconto; bool precoVenda; double expected; };
    // Price 100, freight 5, insurance 2, other expenses 3, IPI 5 % (factor 1.05).
    const Case cases[] = {
        {"total inside the factor", 0, 0, false, 104.76},          // 110 / 1.05 = 104.7619
        {"a discount is added back", 0, -10, false, 104.76},       // 100 - 10 + 10 + 10
        {"an increase stays", 0, 10, false, 114.29},               // 120 / 1.05 = 114.2857
        {"a negative variation is added back", -4, 0, false, 108.57},   // 114 / 1.05 = 108.5714
        {"a positive variation stays out", 4, 0, false, 104.76},
        {"price plus the document's discount", 0, -10, true, 90},
    };
    for (const Case &c : cases) {
        Venda v;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
        item->ValorFrete = 5;
        item->ValorSeguro = 2;
        item->ValorOutrasDespesas = 3;
        item->ValorVariacoes = c.variacoes;
        // The same amount goes on the item and, next, on the document. The cases built on the
        // total work from the item's discount, while the sale price mode is described by the
        // document's, so one column serves both.
        item->ValorDescontoAcrescimo = c.desconto;
        v.doc.DescontoAcrescimo = c.desconto;
        v.doc.BaseIPIPrecoVenda = c.precoVenda;
        item->Produto->Federais->AliquotaIPI = 5;
        v.calc->CalculaIPI();
        // The case name is streamed into the message because the cases share this line. An EXPECT
        // does not stop the test, so the remaining cases still run after a failure.
        EXPECT_DOUBLE_EQ(item->BaseIPI, c.expected) << c.name;
    }
}

// IPI not charged: an issuer that does not charge it, a Simples issuer, a Suframa receiver:
// the figures are only informed, on the total without the factor.
TEST(VendaValores, CalculaIPIInformative)
{
    Venda v;
    v.doc.DestacaIPIDocumento = false;
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
    item->ValorFrete = 0.555;
    // The fields start at 9 so that a step which merely skipped them would be noticed. When IPI is
    // not charged, an earlier result has to be wiped and not left beside the informed figures.
    item->ValorIPI = item->BaseIPI = item->AliquotaIPI = item->ValorIPIFrete = 9;   // an earlier result
    item->Produto->Federais->AliquotaIPI = 12.34567;
    v.calc->CalculaIPI();
    EXPECT_EQ(item->AliquotaIPI + item->BaseIPI + item->ValorIPI + item->ValorIPIFrete, 0);
    EXPECT_DOUBLE_EQ(item->AliquotaIPIInformativo, 12.3457);
    // 100.555 has no exact binary form, so whether it reaches 100.56 depends on how the rounding
    // treats a half cent. The tax is then taken from the rounded base with the rate already cut to
    // 4 decimals.
    EXPECT_DOUBLE_EQ(item->BaseIPIInformativo, 100.56);          // round2(100.555)
    EXPECT_DOUBLE_EQ(item->ValorIPIInformativo, 12.41);          // 12.3457 % of 100.56 = 12.4148

    // Without an IPI rate there is nothing to inform.
    Venda w;
    // The fixture charges IPI, so this item would go down the charged path if it had a rate. With
    // none set, the charged and the informed figures both stay at 0.
    TImpostosItemDocumento *plain = pricingtest::AdicionaItem(w.doc, 100);
    w.calc->CalculaIPI();
    EXPECT_EQ(plain->ValorIPI + plain->ValorIPIInformativo + plain->BaseIPIInformativo, 0);
}

// To an own establishment only a transfer from an establishment of the special kind has an
// IPI base: a share of the transfer value, plus freight and insurance.
TEST(VendaValores, CalculaIPITransfer)
{
    // Nature kind 8 with a receiver of kind 5 forms the transfer. The issuer's kind decides
    // whether there is a base, the destination's kind picks which configured percentage applies,
    // and a percentage of 0 means the whole transfer value, 80.56 + 4 = 84.56.
    struct Case { const char *name; quint8 natureza; quint8 tipoOrigem; quint8 tipoDestino; double percentual; double especial; double base; double share; };
    const Case cases[] = {
        // round2(80.555) = 80.56; 90 % = 72.504 -> 72.50; + 3 + 1.
        {"share of the transfer value", 8, 1, 0, 90, 80, 76.50, 90},
        // 80 % = 64.448 -> 64.45.
        {"destination of the special kind", 8, 1, 1, 90, 80, 68.45, 80},
        {"no share: the whole value", 8, 1, 0, 0, 80, 84.56, 0},
        {"issuer of another kind", 8, 0, 1, 90, 80, 0, -1},
        {"not a transfer", 9, 1, 0, 90, 80, 0, -1},
    };
    for (const Case &c : cases) {
        Venda v;
        v.doc.Natureza->Tipo = c.natureza;
        v.doc.Parceiro->Tipo = 5;
        v.doc.Filial->TipoEstabelecimento = c.tipoOrigem;
        v.doc.Filial->TransferenciaComIPI = true;
        // The destination establishment is created here and owned by the document. Its kind is
        // what separates the 90 % case from the 80 % case; the rest of the set-up is the same for
        // both.
        v.doc.FilialDestino = std::make_unique<TImpostosFilial>();
        v.doc.FilialDestino->TipoEstabelecimento = c.tipoDestino;
        v.impostos->Configuracoes->PercentualBaseIPITransferencia = c.percentual;
        v.impostos->Configuracoes->PercentualBaseIPITransferenciaEspecial = c.especial;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
        item->ValorTransferencia = 80.555;
        item->ValorFrete = 3;
        item->ValorSeguro = 1;
        // The -1 is a marker that no real share could produce. The two cases without a base still
        // expect it, so the step leaves the field alone there, whereas the case with no share
        // expects 0 and shows that 0 was written.
        item->PercentualBaseIPI = Fixed4::FromInteger(-1);
        item->Produto->Federais->AliquotaIPI = 10;
        v.calc->CalculaIPI();
        EXPECT_DOUBLE_EQ(item->BaseIPI, c.base) << c.name;
        // The rate is 10, so the tax is a tenth of the base: 76.50 gives 7.65. Using the same
        // rounding function as the calculator keeps half cents such as 6.845 from turning into a
        // difference between test and code.
        EXPECT_DOUBLE_EQ(item->ValorIPI, ArredondaDecimais(c.base / 10, 2)) << c.name;
        EXPECT_EQ(item->PercentualBaseIPI, Fixed4::FromDouble(c.share)) << c.name;
    }
}

// An interstate sale to a final consumer who is not a contributor: the destination's share
// of the difference between its internal rate and the interstate one, and its FCP.
struct Difal : Venda {
    // The pointer has no initial value and is set in the constructor body. That is enough because
    // the base part is complete by then, so the document and the configuration can already be
    // used.
    TImpostosItemDocumento *item;
    Difal()
    {
        pricingtest::Destino(doc, "BA", 18, 7);
        doc.UFDestino->PercentualFCP = 2;
        doc.ConsumidorFinal = true;
        item = pricingtest::ItemTributado(doc, 100, 7);
        // The classification would normally put the rate on the item. The test writes it by hand,
        // so the DIFAL step runs alone and its result does not hang on another step being right.
        item->AliquotaICMS = 7;
        impostos->Configuracoes->PercentualPartilhaDestino = 100;
    }
};

TEST(VendaValores, CalculaDIFAL)
{
    {
        // Each block builds its own fixture, so switches changed in one scenario cannot leak into
        // the next.
        Difal d;
        d.calc->CalculaDIFAL();
        const TImpostosItemDocumento &i = *d.item;
        // B = 100 / (1 - (18 + 2) / 100) = 125; E = (18 - 7) % of 125 = 13.75.
        EXPECT_EQ(i.PercentualFCPDestino, 2);
        EXPECT_EQ(i.PercentualPartilha, 100);
        EXPECT_EQ(i.AliquotaInternaDestino, 18);
        EXPECT_EQ(i.AliquotaInterestadualDIFAL, 7);
        EXPECT_DOUBLE_EQ(i.BaseDIFAL, 125);
        EXPECT_DOUBLE_EQ(i.ValorDIFALOrigem, 0);
        // The origin and the destination split the difference by the configured share. At 100 the
        // destination receives the whole 13.75 and the origin is left with 0, as asserted just
        // above.
        EXPECT_DOUBLE_EQ(i.ValorDIFALDestino, 13.75);
        EXPECT_DOUBLE_EQ(i.BaseFCPDestino, 125);
        EXPECT_DOUBLE_EQ(i.ValorFCPDestino, 2.5);
    }
    {
        // The product's FCP rate before the state's; a 40 % share; a single base.
        Difal d;
        // A single base means no gross-up: the total of 100.33 is used as it stands and is not
        // divided by 1 less the internal and FCP rates.
        d.doc.UFDestino->BaseDupla = false;
        d.item->Produto->EstaduaisDestino->PercentualFCP = 1;
        d.impostos->Configuracoes->PercentualPartilhaDestino = 40;
        d.item->ValorFrete = 0.33;   // B = 100.33, E = 11.0363
        d.calc->CalculaDIFAL();
        const TImpostosItemDocumento &i = *d.item;
        EXPECT_EQ(i.PercentualFCPDestino, 1);
        EXPECT_DOUBLE_EQ(i.BaseDIFAL, 100.33);
        EXPECT_DOUBLE_EQ(i.ValorDIFALOrigem, 6.62);    // 60 % of 11.0363 = 6.6218
        // Both shares are taken from the unrounded 11.0363. Had it been rounded to 11.04 first, 40
        // % would be 4.416 and give 4.42. The price of this order is that 6.62 + 4.41 = 11.03, a
        // cent below the rounded whole.
        EXPECT_DOUBLE_EQ(i.ValorDIFALDestino, 4.41);   // 40 % = 4.4145
        EXPECT_DOUBLE_EQ(i.ValorFCPDestino, 1);        // 1.0033
    }
    {
        // No FCP rate: no FCP base nor value.
        Difal d;
        d.doc.UFDestino->PercentualFCP = 0;
        d.calc->CalculaDIFAL();
        // Without FCP the divisor holds only the internal rate, 1 - 0.18 = 0.82, so the base drops
        // from 125 to 121.95.
        EXPECT_DOUBLE_EQ(d.item->BaseDIFAL, ArredondaDecimais(100 / 0.82, 2));
        EXPECT_EQ(d.item->BaseFCPDestino, 0);
        EXPECT_EQ(d.item->ValorFCPDestino, 0);
    }
}

TEST(VendaValores, CalculaDIFALConditions)
{
    // Each case is one change made to a sale that does owe DIFAL. A false case therefore shows
    // that its single condition is enough to stop the tax, and a true one that the change does not
    // matter.
    struct Case { const char *name; std::function<void(Difal &)> change; bool applies; };
    const Case cases[] = {
        {"applies", [](Difal &) {}, true},
        {"internal", [](Difal &d) { d.doc.Interna = true; }, false},
        {"not a final consumer", [](Difal &d) { d.doc.ConsumidorFinal = false; }, false},
        {"a contributor", [](Difal &d) { d.doc.Contribuinte = true; }, false},
        {"internal nature", [](Difal &d) { d.doc.Natureza->OperacaoInterna = true; }, false},
        {"nature without ICMS", [](Difal &d) { d.doc.Natureza->CalculaICMS = false; }, false},
        {"incoming kind 0", [](Difal &d) { d.doc.Natureza->Tipo = 0; }, false},
        {"incoming kind 2", [](Difal &d) { d.doc.Natureza->Tipo = 2; }, false},
        {"incoming kind 4", [](Difal &d) { d.doc.Natureza->Tipo = 4; }, false},
        {"kind 13", [](Difal &d) { d.doc.Natureza->Tipo = 13; }, false},
        {"kind 1", [](Difal &d) { d.doc.Natureza->Tipo = 1; }, true},
        {"exempt item", [](Difal &d) { d.item->TipoICMS = 2; }, false},
        {"not taxed item", [](Difal &d) { d.item->TipoICMS = 3; }, false},
        {"ST item", [](Difal &d) { d.item->TipoICMS = 4; }, true},
        {"Simples issuer", [](Difal &d) { d.doc.Filial->Regime = 0; }, false},
        {"Simples above the sub-limit", [](Difal &d) { d.doc.Filial->Regime = 3; }, true},
    };
    for (const Case &c : cases) {
        Difal d;
        c.change(d);
        TImpostosItemDocumento &i = *d.item;
        // The change comes first and these leftovers second, so nothing in a case can overwrite
        // them. The 9s show that a sale which does not owe DIFAL has its old figures cleared and
        // not just left uncalculated.
        i.ValorDIFALDestino = i.ValorDIFALOrigem = i.BaseDIFAL = i.ValorFCPDestino = 9;   // an earlier result
        i.PercentualFCPDestino = i.PercentualPartilha = i.AliquotaInternaDestino = i.AliquotaInterestadualDIFAL = 9;
        d.calc->CalculaDIFAL();
        if (c.applies) {
            // One figure is enough here because the amounts are pinned in the previous test. None
            // of the changes that keep the tax alters the base or the rates, so 13.75 holds for
            // each of them.
            EXPECT_DOUBLE_EQ(i.ValorDIFALDestino, 13.75) << c.name;
            continue;
        }
        // The figures are not expected to be negative, so a sum of 0 stands for each of them being
        // 0. On a failure the message gives the case but not the field.
        EXPECT_EQ(i.PercentualFCPDestino + i.PercentualPartilha + i.AliquotaInternaDestino
                      + i.AliquotaInterestadualDIFAL + i.ValorDIFALOrigem + i.BaseDIFAL + i.ValorDIFALDestino
                      + i.ValorFCPDestino,
                  0)
            << c.name;
    }
    // A cancelled item and an item without quantity lose an earlier result.
    for (bool cancelled : {true, false}) {
        Difal d;
        auto fresh = std::make_unique<TImpostosItemDocumento>();
        fresh->Produto = std::make_unique<TImpostosProduto>();
        fresh->SetPrecoVenda(100);
        // In the second pass the new item is moved into the document, which owns it from then on
        // and hands back a raw pointer. In the first pass the move is not evaluated and the unused
        // item is freed at the end of the iteration.
        TImpostosItemDocumento *item = cancelled ? d.item : d.doc.Itens->Add(std::move(fresh));
        item->Cancelado = cancelled;
        item->AliquotaICMS = 7;
        item->ValorDIFALDestino = 9;
        item->PercentualPartilha = 9;
        d.calc->CalculaDIFAL();
        EXPECT_EQ(item->ValorDIFALDestino, 0) << cancelled;
        EXPECT_EQ(item->PercentualPartilha, 0) << cancelled;
    }
}

// ---- own ICMS ----

TEST(VendaValores, CalculaICMS)
{
    // The reduction touches only the base that is taxed. The full base and the tax on it are kept
    // beside it at 100 and 18 in both cases, because the ST step may need to deduct the tax before
    // reduction.
    struct Case { double reducao; double base; double valor; };
    // Rate 18 % on a full base of 100.00.
    const Case cases[] = {
        {0, 100, 18},
        {33.33, 66.67, 12},   // 100 - 33.33; 18 % of 66.67 = 12.0006
    };
    for (const Case &c : cases) {
        Venda v;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 100, 18);
        item->AliquotaICMS = 18;
        item->PercentualReducao = c.reducao;
        v.calc->CalculaICMS();
        EXPECT_DOUBLE_EQ(item->BaseICMSCheia, 100) << c.reducao;
        EXPECT_DOUBLE_EQ(item->BaseICMS, c.base) << c.reducao;
        EXPECT_DOUBLE_EQ(item->ValorICMS, c.valor) << c.reducao;
        EXPECT_DOUBLE_EQ(item->ValorICMSBaseCheia, 18) << c.reducao;
        // The step also copies the item's rate into this field, whatever the reduction.
        EXPECT_EQ(item->AliquotaInterestadual, 18) << c.reducao;
    }
}

TEST(VendaValores, CalculaICMSWhoHasOwnICMS)
{
    // The two ST columns work together: with TipoICMS 4, mode 1 means the tax was retained earlier
    // and no own ICMS is left, while modes 0 and 2 still owe it. The nature kinds 7 and 13 rule it
    // out even for a taxed item with a rate.
    struct Case { const char *name; quint8 tipoICMS; quint8 modoST; quint8 natureza; double aliquota; bool produto; bool expected; };
    const Case cases[] = {
        {"taxed", 1, 0, 9, 18, true, true},
        {"ST retained now", 4, 2, 9, 18, true, true},
        {"ST without ST", 4, 0, 9, 18, true, true},
        {"ST retained before", 4, 1, 9, 18, true, false},
        {"exempt", 2, 0, 9, 18, true, false},
        {"no rate", 1, 0, 9, 0, true, false},
        {"kind 7", 1, 0, 7, 18, true, false},
        {"kind 13", 1, 0, 13, 18, true, false},
        {"a service", 1, 0, 9, 18, false, false},
    };
    for (const Case &c : cases) {
        Venda v;
        v.doc.Natureza->Tipo = c.natureza;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 100, 18);
        // The service case swaps the product for one of another class while the item keeps its
        // type and rate. The assignment destroys the product the helper made, so no reference into
        // it may be taken before this point.
        if (!c.produto)
            item->Produto = std::make_unique<TImpostosProdutoServico>();
        item->TipoICMS = c.tipoICMS;
        item->ModoST = c.modoST;
        item->AliquotaICMS = c.aliquota;
        v.calc->CalculaICMS();
        EXPECT_EQ(item->ValorICMS, c.expected ? 18 : 0) << c.name;
    }
}

// A cancelled item keeps no ICMS figures (nor retained-ST ones), whatever it had.
TEST(VendaValores, CalculaICMSCancelledItem)
{
    Venda v;
    TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 100, 18);
    item->Cancelado = true;
    item->AliquotaICMS = item->AliquotaInterestadual = 18;
    item->BaseICMS = item->BaseICMSCheia = item->ValorICMS = item->ValorICMSBaseCheia = 5;
    // The retained-ST fields are of a fixed-point type, not doubles. That is why they are filled
    // separately and later checked through their own zero test, apart from the sum of the other
    // figures.
    item->ReducaoSTRetido = item->AliquotaSTRetido = item->BaseSTRetidoFixo = item->ValorSTRetidoFixo =
        Fixed4::FromInteger(5);
    item->BaseFCP = item->ValorFCP = 5;
    v.calc->CalculaICMS();
    EXPECT_EQ(item->AliquotaICMS + item->AliquotaInterestadual + item->BaseICMS + item->BaseICMSCheia
                  + item->ValorICMS + item->ValorICMSBaseCheia + item->BaseFCP + item->ValorFCP,
              0);
    EXPECT_TRUE((item->ReducaoSTRetido + item->AliquotaSTRetido + item->BaseSTRetidoFixo + item->ValorSTRetidoFixo)
                    .IsZero());
}

TEST(VendaValores, CalculaICMSGrossedUpAndRaisedBases)
{
    {
        // With a DIFAL value and BaseDuplaComFCP: 90 / (1 - (18 + 2) / 100) = 112.5.
        Venda v;
        v.impostos->Configuracoes->BaseDuplaComFCP = true;
        v.doc.UFDestino->AliquotaInterna = 18;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 100, 12);
        item->AliquotaICMS = 12;
        item->PercentualReducao = 10;
        // These two figures are what the DIFAL step would leave on the item. The gross-up depends
        // on them, so in a full calculation DIFAL has to run before own ICMS; otherwise the base
        // would stay at the reduced 90.
        item->PercentualFCPDestino = 2;
        item->ValorDIFALDestino = 1;
        v.calc->CalculaICMS();
        EXPECT_DOUBLE_EQ(item->BaseICMS, 112.5);
        // The gross-up changes only the taxed base. The full base remains 100, and the tax follows
        // the grossed-up one: 12 % of 112.5 = 13.5.
        EXPECT_DOUBLE_EQ(item->BaseICMSCheia, 100);
        EXPECT_DOUBLE_EQ(item->ValorICMS, 13.5);
        // Without the switch, or without DIFAL: the reduced base.
        v.impostos->Configuracoes->BaseDuplaComFCP = false;
        // Running the step again starts from the price and not from the 112.5 it left before,
        // which is why the result is the plain reduced base.
        v.calc->CalculaICMS();
        EXPECT_DOUBLE_EQ(item->BaseICMS, 90);
    }
    {
        // A transfer with raised base: retained ST 3 and costs 2 + 1 on both bases.
        Venda v;
        v.doc.Natureza->Tipo = 8;
        v.doc.Parceiro->Tipo = 5;
        v.doc.Filial->MajoraBaseTransferencia = true;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 100, 18);
        item->AliquotaICMS = 18;
        item->PercentualReducao = 50;
        item->Produto->ValorSTRetido = 3;
        item->Produto->CustoAdicional1 = 2;
        item->Produto->CustoAdicional2 = 1;
        v.calc->CalculaICMS();
        EXPECT_DOUBLE_EQ(item->BaseICMSCheia, 106);
        // The raise of 6 is added after the reduction and is not reduced itself: 100 less 50 % is
        // 50, plus 6 is 56. Adding it first would give 53. The tax follows each base, 18 % of 56
        // and of 106.
        EXPECT_DOUBLE_EQ(item->BaseICMS, 56);
        EXPECT_DOUBLE_EQ(item->ValorICMS, 10.08);
        EXPECT_DOUBLE_EQ(item->ValorICMSBaseCheia, 19.08);
        // Not to an own establishment: no raise.
        v.doc.Parceiro->Tipo = 1;
        v.calc->CalculaICMS();
        EXPECT_DOUBLE_EQ(item->BaseICMSCheia, 100);
    }
}

TEST(VendaValores, CalculaICMSSimplesCredit)
{
    // The credit is worked out on the full base, 2.56 % of 250 = 6.40, and needs both the
    // document's permission and an item whose ST was not retained before. Code 201 is the
    // exception to the clearing, since the ST step still has to deduct the 45.
    struct Case { const char *name; bool credito; quint8 tipoICMS; quint8 modoST; const char *cst; double credit; double icms; };
    // Credit rate 2.56 % of the full base of 250.
    const Case cases[] = {
        {"credit, own ICMS cleared", true, 1, 0, "101", 6.40, 0},
        {"credit, CSOSN 201 keeps own ICMS for the ST step", true, 4, 2, "201", 6.40, 45},
        {"no credit to pass", false, 1, 0, "102", 0, 0},
        {"ST retained before: no credit", true, 4, 1, "500", 0, 0},
    };
    for (const Case &c : cases) {
        Venda v;
        v.doc.Filial->Regime = 0;
        v.doc.Filial->AliquotaCreditoSimples = Fixed4::FromDouble(2.56);
        v.doc.PermiteCredito = c.credito;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 250, 18);
        item->AliquotaICMS = 18;
        item->TipoICMS = c.tipoICMS;
        item->ModoST = c.modoST;
        item->CSTICMS = QString::fromLatin1(c.cst);
        // An amount already on the item makes the clearing visible: it disappears together with
        // the own ICMS for the other three codes and survives under 201.
        item->ValorST = 7;   // cleared with the own ICMS unless "201"
        v.calc->CalculaICMS();
        EXPECT_DOUBLE_EQ(item->ValorCreditoSimples, c.credit) << c.name;
        EXPECT_DOUBLE_EQ(item->ValorICMS, c.icms) << c.name;
        EXPECT_EQ(item->ValorST, QString::fromLatin1(c.cst) == u"201"_s ? 7 : 0) << c.name;
    }
}

TEST(VendaValores, CalculaICMSNonContributor)
{
    // The figure needs a receiver of kind 2 with purpose 0, present at an internal sale. Each of
    // the last four cases breaks just one of these and expects 0. The first four vary which
    // reduction is used: that of ST, the ordinary one or none.
    struct Case { const char *name; bool especial; quint8 abrangencia; quint8 tipo; quint8 finalidade; bool presencial; bool interna; double expected; };
    // Price 100, discount -10, freight 5.55 = 95.55; origin rate 18, reduction 20, ST reduction 10.
    const Case cases[] = {
        {"special reduction, ST reduction's scope", true, 3, 2, 0, true, true, 15.48},   // 85.995 -> 86.00; 15.48
        {"special reduction, scope 1", true, 1, 2, 0, true, true, 15.48},
        {"special reduction, scope 2: ordinary reduction", true, 2, 2, 0, true, true, 13.76},   // 76.44; 13.7592
        {"no special reduction", false, 3, 2, 0, true, true, 17.20},   // 17.199
        {"receiver of another kind", true, 3, 1, 0, true, true, 0},
        {"other purpose", true, 3, 2, 1, true, true, 0},
        {"not present", true, 3, 2, 0, false, true, 0},
        {"interstate", true, 3, 2, 0, true, false, 0},
    };
    for (const Case &c : cases) {
        Venda v;
        v.doc.Filial->ReducaoEspecial = c.especial;
        v.doc.Parceiro->Tipo = c.tipo;
        v.doc.Parceiro->Finalidade = c.finalidade;
        v.doc.Parceiro->ConsumidorPresencial = c.presencial;
        v.doc.Interna = c.interna;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 100, 18);
        TImpostosEstaduais &origin = *item->Produto->EstaduaisOrigem;
        origin.PercentualReducao = 20;
        origin.PercentualReducaoST = 10;
        // The scope decides whose reduction counts when the issuer has the special one. Scopes 1
        // and 3 use the ST reduction, 95.55 less 10 %; scope 2 falls back on the ordinary 20 %, so
        // the base is 76.44.
        origin.AbrangenciaReducaoST = c.abrangencia;
        item->ValorDescontoAcrescimo = -10;
        item->ValorFrete = 5.55;
        // A leftover that the last four cases must bring down to 0, so a step that returned early
        // without clearing it would fail.
        item->ValorICMSNaoContribuinte = 9;
        v.calc->CalculaICMS();
        EXPECT_DOUBLE_EQ(item->ValorICMSNaoContribuinte, c.expected) << c.name;
    }
}

TEST(VendaValores, CalculaICMSOwnFCP)
{
    // The product's FCP rate comes before the state's, and a product rate of 0 means "not given"
    // and passes on to the state. With both at 0, the base is cleared too and does not stay at
    // 100.35.
    struct Case { double produto; double estado; double percentual; double base; double valor; };
    const Case cases[] = {
        {2, 1, 2, 100.35, 2.01},   // the product's rate; 2 % of 100.35 = 2.007
        {0, 1, 1, 100.35, 1.00},   // the state's: 1.0035
        {0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Venda v;
        v.doc.UFOrigem->PercentualFCP = c.estado;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 100, 18);
        item->ValorFrete = 0.35;
        item->AliquotaICMS = 18;
        item->AliquotaST = 17;
        item->Produto->EstaduaisOrigem->PercentualFCP = c.produto;
        v.calc->CalculaICMS();
        EXPECT_EQ(item->PercentualFCP, c.percentual);
        EXPECT_DOUBLE_EQ(item->BaseFCP, c.base);
        EXPECT_DOUBLE_EQ(item->ValorFCP, c.valor);
        // The total ST rate is the ST rate plus the FCP rate that was chosen, so it moves with the
        // case: 19, 18 and 17.
        EXPECT_EQ(item->AliquotaSTTotal, 17 + c.percentual);
    }
}

// ---- ICMS-ST ----

// An internal sale to a reseller of an ST product: S = 100, MVA 40 %, ST rate 18 %, own
// ICMS 12 % on 100.
struct ST : Venda {
    TImpostosItemDocumento *item;
    ST()
    {
        doc.Interna = true;
        doc.DeduzICMSProprioNoST = true;
        item = pricingtest::ItemST(doc, 100, 18, 40);
        item->TipoICMS = 4;
        item->ModoST = 2;
        item->PercentualMVA = 40;
        item->AliquotaST = 18;
        // The own ICMS is written by hand as the ICMS step would leave it. The ST step does not
        // work it out; it only deducts what it finds, so it depends on the ICMS step having run
        // first.
        item->ValorICMSBaseCheia = 12;
        item->ValorICMS = 12;
    }
};

TEST(VendaValores, CalculaICMSST)
{
    {
        ST s;
        s.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(s.item->BaseST, 140);      // 100 + 40 %
        EXPECT_DOUBLE_EQ(s.item->ValorST, 13.20);   // 18 % of 140 = 25.20, less 12.00
        EXPECT_DOUBLE_EQ(s.item->ValorICMS, 12);
    }
    {
        // Without the own ICMS deduction (nature kind 13).
        ST s;
        s.doc.DeduzICMSProprioNoST = false;
        s.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(s.item->ValorST, 25.20);
    }
    {
        // The deduction on the reduced base, when the origin says so.
        ST s;
        s.item->ValorICMS = 6;
        // This switch chooses which own ICMS is deducted. With it on, the reduced 6 is taken off
        // and 25.20 - 6 = 19.20 is left; with it off, the 12 on the full base is taken off,
        // whatever the reduced one is.
        s.item->Produto->EstaduaisOrigem->ICMSProprioReduzidoNoST = true;
        s.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(s.item->ValorST, 19.20);
        s.item->Produto->EstaduaisOrigem->ICMSProprioReduzidoNoST = false;
        s.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(s.item->ValorST, 13.20);
    }
    {
        // ST reduction 33.33 %: 100 - 33.33 = 66.67; + 40 % = 93.338 -> 93.34;
        // 18 % = 16.8012, less 12 = 4.8012 -> 4.80. Other amounts enter S.
        ST s;
        s.item->PercentualReducaoST = 33.33;
        s.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(s.item->BaseST, 93.34);
        EXPECT_DOUBLE_EQ(s.item->ValorST, 4.80);
    }
    {
        // S = net 84 (100 - 2 variations - 5 discount - 9 IPI) + 9 IPI + 2 variations + 3
        // freight + 1 insurance + 4 other = 103; + 40 % = 144.20; 18 % = 25.956, - 12 = 13.956.
        ST s;
        s.item->ValorDescontoAcrescimo = -5;
        s.item->ValorIPI = 9;
        // Variations and IPI leave the net value and come back when S is put together, so they
        // cancel out. The same 103 results from 100 - 5 + 3 + 1 + 4, which is a quick check when
        // the formula is changed.
        s.item->ValorVariacoes = 2;
        s.item->ValorFrete = 3;
        s.item->ValorSeguro = 1;
        s.item->ValorOutrasDespesas = 4;
        s.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(s.item->BaseST, 144.20);
        EXPECT_DOUBLE_EQ(s.item->ValorST, 13.96);
    }
    {
        // An interstate sale to a final consumer who is a contributor: S grossed up by the
        // destination's internal rate (and FCP): 100 / 0.8 = 125, + 40 % = 175; 31.50 - 12.
        ST s;
        s.doc.Interna = false;
        s.doc.ConsumidorFinal = true;
        s.doc.Contribuinte = true;
        pricingtest::Destino(s.doc, "RJ", 18, 12);
        // The FCP rate takes part in the gross-up, so the divisor is 1 - (18 + 2) / 100 = 0.8.
        // Without it the divisor would be 0.82 and the base would no longer come to 175.
        s.item->PercentualFCPDestino = 2;
        s.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(s.item->BaseST, 175);
        EXPECT_DOUBLE_EQ(s.item->ValorST, 19.50);
        // With the double base off, S stays at 100 and only the MVA raises it, which brings back
        // the 140 of an ordinary sale.
        s.doc.UFDestino->BaseDupla = false;
        s.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(s.item->BaseST, 140);
    }
    {
        // The alternative ICMS code: ST charged, its base reported as 0.
        ST s;
        // A nature without ICMS normally stops ST, as the conditions test shows; the alternative
        // code lets it through. The 13.20 is still worked out on 140, and only the reported base
        // becomes 0.
        s.doc.Natureza->CalculaICMS = false;
        s.doc.Natureza->CodigoICMSAlternativo = u"1"_s;
        s.calc->CalculaICMSST();
        EXPECT_EQ(s.item->BaseST, 0);
        EXPECT_DOUBLE_EQ(s.item->ValorST, 13.20);
    }
}

TEST(VendaValores, CalculaICMSSTConditions)
{
    struct Case { const char *name; std::function<void(ST &)> change; bool st; };
    // A receiver of kind 5 is an own establishment, but that alone does not stop ST: the owner's
    // identification must also match the issuer's. Nature kinds 7 and 13 keep ST even when it
    // does.
    const auto ownEstablishment = [](ST &s, const char *owner) {
        s.doc.Parceiro->Tipo = 5;
        s.doc.Filial->IdentificacaoEmpresa = u"A"_s;
        s.doc.Parceiro->IdentificacaoEmpresa = QString::fromLatin1(owner);
    };
    const Case cases[] = {
        {"ST", [](ST &) {}, true},
        {"nature without ICMS", [](ST &s) { s.doc.Natureza->CalculaICMS = false; }, false},
        {"receiver of kind 3, internal", [](ST &s) { s.doc.Parceiro->Tipo = 3; }, false},
        {"receiver of kind 3, interstate", [](ST &s) { s.doc.Parceiro->Tipo = 3; s.doc.Interna = false; }, true},
        {"to TO, interstate", [](ST &s) { pricingtest::Destino(s.doc, "TO"); s.doc.Interna = false; }, false},
        {"to PI, interstate", [](ST &s) { pricingtest::Destino(s.doc, "PI"); s.doc.Interna = false; }, false},
        {"to PI, internal", [](ST &s) { pricingtest::Destino(s.doc, "PI"); }, true},
        {"no MVA", [](ST &s) { s.item->Produto->EstaduaisDestino->PercentualMVA = 0; }, false},
        {"MVA of the origin", [](ST &s) {
             // The product's MVA acts as a gate: a positive one in either the destination's or the
             // origin's record lets ST through. The 40 on the item feeds the amount, but it does
             // not open the gate by itself, as the case without MVA shows.
             s.item->Produto->EstaduaisDestino->PercentualMVA = 0;
             s.item->Produto->EstaduaisOrigem->PercentualMVA = 1; }, true},
        {"retained before", [](ST &s) { s.item->ModoST = 1; }, false},
        {"no ST mode", [](ST &s) { s.item->ModoST = 0; }, false},
        {"own establishment of the same owner", [=](ST &s) { ownEstablishment(s, "A"); }, false},
        {"same owner, kind 7", [=](ST &s) { ownEstablishment(s, "A"); s.doc.Natureza->Tipo = 7; }, true},
        {"same owner, kind 13", [=](ST &s) { ownEstablishment(s, "A"); s.doc.Natureza->Tipo = 13; }, true},
        {"own establishment of another owner", [=](ST &s) { ownEstablishment(s, "B"); }, true},
        {"cancelled item", [](ST &s) { s.item->Cancelado = true; }, false},
    };
    for (const Case &c : cases) {
        ST s;
        c.change(s);
        s.item->BaseFCP = s.item->ValorFCP = 1;
        // These leftovers must go in both outcomes or be replaced by new figures. The retained
        // amounts are copied from the product, which has none here, so they end at 0 even in the
        // cases that do have ST.
        s.item->BaseSTRetido = s.item->ValorSTRetido = s.item->BaseFCPST = s.item->ValorFCPST = 5;
        s.calc->CalculaICMSST();
        // Only the sign is compared, because the amount is not the concern here and is pinned in
        // the previous test.
        EXPECT_EQ(s.item->ValorST > 0, c.st) << c.name;
        // No ST: the own ICMS and FCP go too.
        EXPECT_EQ(s.item->ValorICMS, c.st ? 12 : 0) << c.name;
        EXPECT_EQ(s.item->ValorFCP, c.st ? 1 : 0) << c.name;
        EXPECT_EQ(s.item->BaseSTRetido + s.item->ValorSTRetido, 0) << c.name;
        if (!c.st) {
            EXPECT_EQ(s.item->BaseST + s.item->BaseFCPST + s.item->ValorFCPST, 0) << c.name;
        }
    }
}

TEST(VendaValores, CalculaICMSSTFCPAndRetained)
{
    {
        // Internal: the own FCP rate, 2 % of 140 = 2.80, less the own FCP 2.00.
        ST s;
        s.item->PercentualFCP = 2;
        s.item->ValorFCP = 2;
        // Two different rates are set so that the choice shows. An internal sale uses the own FCP
        // rate of 2 and ignores the destination's 1; the interstate block below does the reverse.
        s.item->PercentualFCPDestino = 1;
        s.item->Produto->BaseSTRetido = 30;
        s.item->Produto->ValorSTRetido = 5.4;
        s.calc->CalculaICMSST();
        EXPECT_EQ(s.item->PercentualFCPST, 2);
        EXPECT_DOUBLE_EQ(s.item->BaseFCPST, 140);
        EXPECT_DOUBLE_EQ(s.item->ValorFCPST, 0.80);
        EXPECT_EQ(s.item->BaseSTRetido, 30);
        EXPECT_EQ(s.item->ValorSTRetido, 5.4);
    }
    {
        // Interstate: the destination's rate.
        ST s;
        s.doc.Interna = false;
        s.item->PercentualFCP = 2;
        s.item->PercentualFCPDestino = 1;
        s.calc->CalculaICMSST();
        EXPECT_EQ(s.item->PercentualFCPST, 1);
        // 1 % of 140, with nothing deducted, because this item has no own FCP value.
        EXPECT_DOUBLE_EQ(s.item->ValorFCPST, 1.40);
    }
    {
        // Items without ST still carry their product's retained ST.
        Venda v;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(v.doc, 100, 18);
        item->Produto->BaseSTRetido = 30;
        item->Produto->ValorSTRetido = 5.4;
        // An ordinary taxed item passes through the ST step with its own ICMS intact. That differs
        // from ST items that miss a condition, where the step clears the own ICMS as well.
        item->ValorICMS = 18;
        v.calc->CalculaICMSST();
        EXPECT_EQ(item->ValorSTRetido, 5.4);
        EXPECT_EQ(item->ValorICMS, 18);
    }
}

// A Simples issuer keeps no own ICMS after the calculation. With CSOSN "201" it is deducted
// from ST first; with any other code it is cleared before the ST step, so nothing is.
TEST(VendaValores, SimplesOrderOfOwnICMSAndST)
{
    for (const char *csosn : {"201", "202"}) {
        Venda v;
        v.doc.Filial->Regime = 0;
        v.doc.Interna = true;
        v.doc.DeduzICMSProprioNoST = true;
        v.doc.PermiteCredito = QString::fromLatin1(csosn) == u"201"_s;
        // A state FCP rate gives the item an own FCP, so the last check proves that it is cleared
        // along with the own ICMS instead of having been 0 from the start.
        v.doc.UFOrigem->PercentualFCP = 1;
        TImpostosItemDocumento *item = pricingtest::ItemST(v.doc, 100, 18, 40);
        item->TipoICMS = 4;
        item->ModoST = 2;
        item->PercentualMVA = 40;
        item->AliquotaST = 18;
        item->AliquotaICMS = 12;
        item->CSTICMS = QString::fromLatin1(csosn);
        // The order of the two calls is what is being tested. The first works out 12 % of 100 and
        // keeps it under 201 or clears it otherwise; the second deducts what is left, and under
        // 201 clears it afterwards.
        v.calc->CalculaICMS();
        v.calc->CalculaICMSST();
        EXPECT_DOUBLE_EQ(item->BaseST, 140) << csosn;
        // "201": 25.20 less the own 12.00; otherwise nothing deducted.
        EXPECT_DOUBLE_EQ(item->ValorST, QString::fromLatin1(csosn) == u"201"_s ? 13.20 : 25.20) << csosn;
        EXPECT_EQ(item->ValorICMS + item->BaseICMS + item->ValorICMSBaseCheia + item->BaseICMSCheia, 0) << csosn;
        EXPECT_EQ(item->ValorFCP + item->BaseFCP, 0) << csosn;
    }
}

TEST(VendaValores, CalculaSTRetido)
{
    struct Case { const char *name; bool forca; bool destacado; double base; };
    // Price 100, IPI 10: the base is the price, less the IPI charged in it, or plus the IPI
    // of a forced internal operation that does not charge it.
    const Case cases[] = {
        {"forced, charged", true, true, 100},
        {"not forced, not charged", false, false, 100},
        {"forced, not charged", true, false, 110},
        {"not forced, charged", false, true, 90},
    };
    for (const Case &c : cases) {
        Venda v;
        v.doc.ConsumidorFinal = true;
        v.doc.ForcaInterna = c.forca;
        v.doc.DestacaIPIDocumento = c.destacado;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
        item->ValorIPI = 10;
        item->AliquotaST = 17.5;
        // The reduction is passed on for information and does not lower the base: the first case
        // still expects 100 despite the 12.34 %.
        item->PercentualReducao = 12.34;
        item->CSTICMS = u"060"_s;
        // Unlike the steps that go through the whole document, this one receives the single item
        // to work on.
        v.calc->CalculaSTRetido(item);
        EXPECT_EQ(item->BaseSTRetidoFixo, Fixed4::FromDouble(c.base)) << c.name;
        EXPECT_EQ(item->AliquotaSTRetido, Fixed4::FromDouble(17.5)) << c.name;
        EXPECT_EQ(item->ReducaoSTRetido, Fixed4::FromDouble(12.34)) << c.name;
        EXPECT_EQ(item->ValorSTRetidoFixo, Fixed4::FromDouble(ArredondaDecimais(c.base * 0.175, 2))) << c.name;
    }
    // 17.5 % of 100.03 = 17.50525, in fixed point 17.5053, to cents 17.51.
    Venda v;
    v.doc.ConsumidorFinal = true;
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100.03);
    item->AliquotaST = 17.5;
    item->CSTICMS = u"500"_s;
    v.calc->CalculaSTRetido(item);
    EXPECT_EQ(item->ValorSTRetidoFixo, Fixed4::FromDouble(17.51));

    // Not for other codes, other documents, without ST rate.
    struct Off { const char *name; const char *cst; bool consumidor; double aliquota; };
    const Off offs[] = {{"CST 010", "010", true, 17.5}, {"not a final consumer", "060", false, 17.5}, {"no ST rate", "060", true, 0}};
    for (const Off &o : offs) {
        Venda w;
        w.doc.ConsumidorFinal = o.consumidor;
        TImpostosItemDocumento *it = pricingtest::AdicionaItem(w.doc, 100);
        it->CSTICMS = QString::fromLatin1(o.cst);
        it->AliquotaST = o.aliquota;
        // Where it does not apply, this step leaves the item as it was and the 7 stays. The other
        // steps clear their figures in that situation, so a caller cannot count on this one to
        // remove an earlier result.
        it->BaseSTRetidoFixo = Fixed4::FromInteger(7);
        w.calc->CalculaSTRetido(it);
        EXPECT_EQ(it->BaseSTRetidoFixo, Fixed4::FromInteger(7)) << o.name;
    }
}

// ---- PIS/COFINS, commission, expenses, profit, IR, CSLL ----

TEST(VendaValores, CalculaPISCOFINSByRate)
{
    Venda v;
    // The product has no PIS/COFINS rates of its own yet, so the issuer's are used. They are kept
    // in fixed point there and come out as doubles in the product's record.
    v.doc.Filial->AliquotaPIS = Fixed4::FromDouble(1.65);
    v.doc.Filial->AliquotaCOFINS = Fixed4::FromDouble(7.6);
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 110);
    item->ValorFrete = 5.5;
    TImpostosFederais &federal = *item->Produto->Federais;
    federal.CSTPISCOFINS = u"01"_s;
    federal.AliquotaIPI = 10;
    v.calc->CalculaPISCOFINS();
    // The issuer's rates are written into the product's record.
    EXPECT_DOUBLE_EQ(federal.AliquotaPIS, 1.65);
    EXPECT_DOUBLE_EQ(federal.AliquotaCOFINS, 7.6);
    // 115.50 / 1.1 = 105.00; 1.7325 -> 1.73; 7.98.
    EXPECT_DOUBLE_EQ(item->BasePIS, 105);
    EXPECT_DOUBLE_EQ(item->BaseCOFINS, 105);
    EXPECT_DOUBLE_EQ(item->AliquotaPIS, 1.65);
    EXPECT_DOUBLE_EQ(item->ValorPIS, 1.73);
    EXPECT_DOUBLE_EQ(item->ValorCOFINS, 7.98);

    // The product's own rates; IPI not charged: the whole total; less ICMS when asked.
    federal.AliquotaPIS = 0.65;
    federal.AliquotaCOFINS = 3;
    // ICMS leaves the base only when the product asks for it. With IPI no longer charged, the
    // total is not divided by the factor, so the base is 115.50 - 20.79 and not 105 - 20.79.
    federal.PISCOFINSSemICMS = true;
    item->ValorICMS = 20.79;
    v.doc.DestacaIPIDocumento = false;
    v.calc->CalculaPISCOFINS();
    EXPECT_DOUBLE_EQ(item->BasePIS, 94.71);   // 115.50 - 20.79
    EXPECT_DOUBLE_EQ(item->ValorPIS, 0.62);    // 0.615615
    EXPECT_DOUBLE_EQ(item->ValorCOFINS, 2.84); // 2.8413
    EXPECT_DOUBLE_EQ(item->AliquotaCOFINS, 3);
}

TEST(VendaValores, CalculaPISCOFINSPerUnitIsNotRounded)
{
    // The tax is the amount per unit times the quantity sold, kept with its full decimals: 0.333 x
    // 3 stays 0.999. Rounding it to cents would turn it into 1.00 and break the second case.
    struct Case { double pis, cofins, quantity; double valorPIS, valorCOFINS; };
    const Case cases[] = {
        {0.10, 0.50, 3, 0.30, 1.50},
        {0.333, 0.5555, 3, 0.999, 1.6665},
    };
    for (const Case &c : cases) {
        Venda v;
        // The issuer does have a rate, yet the item ends with no rate and no base. CST 03 selects
        // the amount per unit and the percentage path is not taken.
        v.doc.Filial->AliquotaPIS = Fixed4::FromDouble(1.65);
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 30);
        item->SetQuantidadeVendida(c.quantity);
        TImpostosFederais &federal = *item->Produto->Federais;
        federal.CSTPISCOFINS = u"03"_s;
        federal.ValorPISUnidade = c.pis;
        federal.ValorCOFINSUnidade = c.cofins;
        v.calc->CalculaPISCOFINS();
        EXPECT_DOUBLE_EQ(item->ValorPIS, c.valorPIS);
        EXPECT_DOUBLE_EQ(item->ValorCOFINS, c.valorCOFINS);
        EXPECT_EQ(item->BasePIS + item->BaseCOFINS + item->AliquotaPIS + item->AliquotaCOFINS, 0);
    }
}

TEST(VendaValores, CalculaPISCOFINSNone)
{
    struct Case { const char *name; double rate; double perUnit; quint8 tipo; bool sem; const char *cst; bool none; };
    const Case cases[] = {
        {"taxed", 1.65, 0, 1, false, "01", false},
        {"CST 02", 1.65, 0, 1, false, "02", false},
        {"no rate nor value per unit", 0, 0, 1, false, "01", true},
        {"value per unit only", 0, 0.1, 1, false, "01", false},
        {"own establishment", 1.65, 0, 5, false, "01", true},
        {"product without PIS/COFINS", 1.65, 0, 1, true, "01", true},
        {"CST 04", 1.65, 0, 1, false, "04", true},
        {"CST 49", 1.65, 0, 1, false, "49", true},
    };
    for (const Case &c : cases) {
        Venda v;
        v.doc.Parceiro->Tipo = c.tipo;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
        TImpostosFederais &federal = *item->Produto->Federais;
        federal.AliquotaPIS = c.rate;
        federal.AliquotaCOFINS = c.rate;
        federal.ValorPISUnidade = c.perUnit;
        federal.SemPISCOFINS = c.sem;
        federal.CSTPISCOFINS = QString::fromLatin1(c.cst);
        item->BasePIS = item->ValorPIS = item->AliquotaPIS = item->BaseCOFINS = item->ValorCOFINS = item->AliquotaCOFINS = 9;
        // This second group is cleared in each case, the taxed ones included, so its check further
        // down does not depend on the expected outcome.
        item->ValorPISProprio = item->AliquotaPISProprio = item->ValorCOFINSProprio = item->AliquotaCOFINSProprio = 9;
        v.calc->CalculaPISCOFINS();
        const double sum = item->BasePIS + item->ValorPIS + item->AliquotaPIS + item->BaseCOFINS + item->ValorCOFINS
                           + item->AliquotaCOFINS;
        EXPECT_EQ(sum == 0, c.none) << c.name;
        EXPECT_EQ(item->ValorPISProprio + item->AliquotaPISProprio + item->ValorCOFINSProprio
                      + item->AliquotaCOFINSProprio,
                  0)
            << c.name;
    }
}

// The commission of an item: its share of the document's cash and financed parts, the
// commission on the value when the item and the nature want it.
TEST(VendaValores, CalculaPISCOFINSCommission)
{
    Venda v;
    v.doc.Natureza->CalculaComissao = true;
    v.doc.ValorEntrada = 60;
    v.doc.ValorFinanciado = 240;
    TImpostosItemDocumento *a = pricingtest::AdicionaItem(v.doc, 100);
    pricingtest::AdicionaItem(v.doc, 200);
    // The totals must be taken after both items are in and before the calculation, since the
    // item's share is its price over the document's 300. The second item exists just to make that
    // share a third.
    v.doc.TotalizaValores();
    // The freight is added after the totals, so the share is still 100 / 300. It does enter the
    // item's total of 110, which the rate is expressed against and then applied to.
    a->ValorFrete = 10;
    a->ComissaoSobreValor = true;
    TComissao &rule = *a->Comissao;
    rule.Composicao = 1;
    rule.PercentualFinanciado = 3;
    rule.PercentualEntrada = 5;
    rule.PercentualSobreValor = Fixed4::FromDouble(1.5);
    v.calc->CalculaPISCOFINS();
    // Item's parts: cash 100 x 60 / 300 = 20, financed 80. Rate (20 x 5 % + 80 x 3 %) x 100
    // / 110 = 3.0909 %; of 110 = 3.40. On the value: 1.5 % of 110 = 1.65.
    EXPECT_DOUBLE_EQ(a->ValorComissao, 3.40);
    EXPECT_DOUBLE_EQ(a->ValorComissaoValor, 1.65);
    // Not wanted by the nature.
    v.doc.Natureza->CalculaComissao = false;
    v.calc->CalculaPISCOFINS();
    EXPECT_EQ(a->ValorComissaoValor, 0);
}

TEST(VendaValores, CalculaPISCOFINSExpenses)
{
    // A negative percentage on the item means "not given" and falls back on the issuer's, while 0
    // is a real answer and must not be replaced by the 4. General and administrative expenses get
    // the same inputs, so one expected value covers both.
    struct Case { double item, issuer; double expected; };
    // Total 123.45.
    const Case cases[] = {
        {-1, 4, 4.94},    // the issuer's: 4.938
        {0, 4, 0},        // 0 is no expense
        {2.5, 4, 3.09},   // the item's: 3.08625
    };
    for (const Case &c : cases) {
        Venda v;
        v.doc.Filial->PercentualDespesas = c.issuer;
        v.doc.Filial->PercentualDespesasAdm = c.issuer;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 123.45);
        item->PercentualDespesas = c.item;
        item->PercentualDespesasAdm = c.item;
        v.calc->CalculaPISCOFINS();
        EXPECT_DOUBLE_EQ(item->ValorDespesas, c.expected) << c.item;
        EXPECT_DOUBLE_EQ(item->ValorDespesasAdm, c.expected) << c.item;
    }
}

// The profit outside regime 2 is not rounded; in regime 2 it is net of IR and CSLL, to 4
// decimals, and IR and CSLL are paid on the profit's share of the value.
TEST(VendaValores, ProfitIRAndCSLL)
{
    {
        Venda v;   // regime 1
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
        // Five decimals are used so that rounding would show: the profit keeps them, while its
        // percentage is cut to 4 decimals, 64.3867. Under regime 1 both taxes are plain
        // percentages of the value of 100.
        item->ValorCusto = 33.33333;
        item->Produto->Federais->AliquotaIR = 1.2;
        item->Produto->Federais->AliquotaCSLL = 1.08;
        v.calc->CalculaPISCOFINS();
        // 100 - (1.2 + 33.33333 + 1.08) = 64.38667, kept whole.
        EXPECT_DOUBLE_EQ(item->ValorLucro, 64.38667);
        EXPECT_DOUBLE_EQ(item->PercentualLucro, 64.3867);
        EXPECT_DOUBLE_EQ(item->ValorIR, 1.2);
        EXPECT_DOUBLE_EQ(item->ValorCSLL, 1.08);
        // Calling the profit function directly gives the figure the step stored, so the two ways
        // of obtaining it must stay in agreement.
        EXPECT_DOUBLE_EQ(v.calc->CalculaLucro(item, &v.doc), 64.38667);
    }
    {
        Venda v;
        // Here the taxes depend on the profit and the profit on the taxes, so it is solved by
        // division: the 42 left after cost and ICMS, over 1.24. Profit, IR and CSLL together come
        // back to about 42.
        v.doc.Filial->Regime = 2;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
        item->ValorCusto = 40;
        item->ValorICMS = 18;
        item->ValorComissao = 0;   // worked out by the step (no rates: 0)
        item->Produto->Federais->AliquotaIR = 15;
        item->Produto->Federais->AliquotaCSLL = 9;
        v.calc->CalculaPISCOFINS();
        // (100 - 58) / (0.15 + 1 + 0.09) = 33.870967... -> 33.871; 33.871 %.
        EXPECT_DOUBLE_EQ(item->ValorLucro, 33.871);
        EXPECT_DOUBLE_EQ(item->PercentualLucro, 33.871);
        // IR: 15 % of 33.871 = 5.08065 -> 5.0807 (% of the value) -> 5.0807; CSLL 3.04839 -> 3.0484.
        EXPECT_DOUBLE_EQ(item->ValorIR, 5.0807);
        EXPECT_DOUBLE_EQ(item->ValorCSLL, 3.0484);
    }
    {
        // A loss: no IR nor CSLL under regime 2.
        Venda v;
        v.doc.Filial->Regime = 2;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(v.doc, 100);
        item->ValorCusto = 120;
        item->Produto->Federais->AliquotaIR = 15;
        item->Produto->Federais->AliquotaCSLL = 9;
        v.calc->CalculaPISCOFINS();
        // The cost exceeds the value by 20, which makes the profit negative. Only its sign matters
        // here; applying 15 % and 9 % to it would produce negative taxes, so both are held at 0.
        EXPECT_LT(item->ValorLucro, 0);
        EXPECT_EQ(item->ValorIR, 0);
        EXPECT_EQ(item->ValorCSLL, 0);
    }
}

} // namespace
