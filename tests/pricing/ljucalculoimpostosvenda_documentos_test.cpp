// Whole sales documents calculated through the facade, every figure worked out by hand
// beside the assertion, one line per rule applied.
#include "vendas.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A sale from SP: issuer under presumed profit that charges IPI, PIS 0.65 % and COFINS 3 %,
// nature of kind 9 with CFOPs 5102 / 6102.
std::unique_ptr<TImpostos> venda()
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Filial->AliquotaPIS = Fixed4::FromDouble(0.65);
    doc.Filial->AliquotaCOFINS = Fixed4::FromDouble(3);
    doc.Natureza->CFOPInterno = u"5102"_s;
    doc.Natureza->CFOPInterestadual = u"6102"_s;
    doc.UFOrigem->AliquotaInterna = 18;
    return impostos;
}

// An item of a product taxed in both states, PIS/COFINS CST 01.
TImpostosItemDocumento *item(TImpostosDocumento &doc, double preco, double aliquota)
{
    TImpostosItemDocumento *it = pricingtest::ItemTributado(doc, preco, aliquota);
    it->Produto->Federais->CSTPISCOFINS = u"01"_s;
    it->Descricao = u"001/"_s + it->Chave.right(5);
    return it;
}

// Every figure of the items and the document's totals, to compare two calculations.
QStringList figures(const TImpostosDocumento &doc)
{
    QStringList out;
    const auto add = [&out](const char *name, double value) {
        out << QString::fromLatin1(name) + u'=' + QString::number(value, 'g', 17);
    };
    for (const auto &i : *doc.Itens) {
        out << i->CSTICMS + u' ' + i->CSTIPI + u' ' + i->CSTPIS + u' ' + i->CSTCOFINS + u' ' + i->CFOP;
        for (double v : {i->BaseIPI, i->ValorIPI, i->AliquotaIPI, i->ValorIPIFrete, i->ValorIPIInformativo,
                         i->BaseIPIInformativo, double(i->CodigoEnquadramentoIPI), i->BaseFCP, i->PercentualFCP,
                         i->BaseFCPDestino, i->PercentualFCPST, i->BaseFCPST, i->AliquotaSTTotal,
                         i->ValorICMSNaoContribuinte, i->ReducaoSTRetido.ToDouble(), i->BaseSTRetidoFixo.ToDouble(),
                         i->AliquotaSTRetido.ToDouble(), i->ValorDespesasAdm, i->ValorComissaoValor,
                         i->BaseICMSCheia, i->BaseICMS, i->ValorICMS, i->ValorICMSBaseCheia, i->AliquotaICMS,
                         i->PercentualReducao, i->BaseST, i->ValorST, i->AliquotaST, i->PercentualMVA,
                         i->ValorCreditoSimples, i->BaseDIFAL, i->ValorDIFALOrigem, i->ValorDIFALDestino,
                         i->ValorFCPDestino, i->ValorFCP, i->ValorFCPST, i->BasePIS, i->ValorPIS, i->ValorCOFINS,
                         i->ValorComissao, i->ValorDespesas, i->ValorLucro, i->PercentualLucro, i->ValorIR,
                         i->ValorCSLL, i->ValorDescontoAcrescimo, i->ValorFrete, double(i->ModoST),
                         double(i->TipoICMS), i->ValorSTRetidoFixo.ToDouble()})
            add("item", v);
    }
    for (double v : {doc.TotalBaseICMS, doc.TotalICMS, doc.TotalBaseST, doc.TotalST, doc.TotalIPI,
                     doc.TotalCreditoSimples, doc.TotalDIFALDestino, doc.TotalFCPDestino})
        add("total", v);
    out << doc.ObservacoesFiscais;
    return out;
}

TEST(VendaDocumentos, InternalSaleToAConsumer)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    pricingtest::ReceptorConsumidor(doc);
    doc.Filial->PercentualDespesas = 3;
    doc.ValorEntrada = 100;
    TImpostosItemDocumento *i = item(doc, 100, 18);
    i->SetQuantidadeVendida(2);
    i->SetPrecoUnitarioSemVariacoes(50);
    i->ValorCusto = 40;
    i->PercentualDespesas = -1;
    i->Comissao->Composicao = 1;
    i->Comissao->PercentualFinanciado = 2;
    TImpostosFederais &federal = *i->Produto->Federais;
    federal.AliquotaIPI = 5;
    federal.CSTIPI = u"50"_s;
    federal.CodigoEnquadramentoIPI = 999;
    federal.AliquotaIR = 1.2;
    federal.AliquotaCSLL = 1.08;
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    // A person without registration: not a contributor, so a final consumer; SP to SP: internal.
    EXPECT_FALSE(doc.Contribuinte);
    EXPECT_TRUE(doc.ConsumidorFinal);
    EXPECT_TRUE(doc.Interna);
    // Regime 1 issuer that charges IPI, receiver neither Suframa nor own establishment.
    EXPECT_TRUE(doc.DestacaIPIDocumento);
    // Taxed, no reduction (no ordinary reduction for non-contributors, special one 0): CST 000.
    EXPECT_EQ(i->CSTICMS, u"000"_s);
    EXPECT_EQ(i->CSTIPI, u"50"_s);   // pattern 50, outgoing
    EXPECT_EQ(i->CSTPIS, u"01"_s);
    EXPECT_EQ(i->CSTCOFINS, u"01"_s);
    // Internal sale of bought goods: 5102 -> 510200.
    EXPECT_EQ(i->CFOP, u"510200"_s);
    // Internal: the origin rate.
    EXPECT_EQ(i->AliquotaICMS, 18);
    // IPI base: 100 / 1.05 = 95.238 -> 95.24; IPI 5 % = 4.762 -> 4.76.
    EXPECT_DOUBLE_EQ(i->BaseIPI, 95.24);
    EXPECT_DOUBLE_EQ(i->ValorIPI, 4.76);
    EXPECT_EQ(i->CodigoEnquadramentoIPI, 999);
    // Variations 100 - 50 x 2 = 0; net 100 - 4.76 = 95.24; a consumer: IPI in the base,
    // round2(95.24 + 4.76) = 100.00; ICMS 18 % = 18.00.
    EXPECT_DOUBLE_EQ(i->BaseICMSCheia, 100);
    EXPECT_DOUBLE_EQ(i->BaseICMS, 100);
    EXPECT_DOUBLE_EQ(i->ValorICMS, 18);
    // PIS/COFINS on 100 / 1.05 -> 95.24: 0.619 -> 0.62; 2.8572 -> 2.86.
    EXPECT_DOUBLE_EQ(i->BasePIS, 95.24);
    EXPECT_DOUBLE_EQ(i->ValorPIS, 0.62);
    EXPECT_DOUBLE_EQ(i->ValorCOFINS, 2.86);
    // Commission 2 % of the total 100 = 2.00; expenses at the issuer's 3 % = 3.00.
    EXPECT_DOUBLE_EQ(i->ValorComissao, 2);
    EXPECT_DOUBLE_EQ(i->ValorDespesas, 3);
    EXPECT_EQ(i->ValorDespesasAdm, 0);
    // Profit: 100 - (IR 1.20 + costs 40 + 0.62 + 2.86 + 4.76 + CSLL 1.08 + 2 + 3 + 18) = 26.48.
    EXPECT_NEAR(i->ValorLucro, 26.48, 1e-9);
    EXPECT_DOUBLE_EQ(i->PercentualLucro, 26.48);
    EXPECT_DOUBLE_EQ(i->ValorIR, 1.2);
    EXPECT_DOUBLE_EQ(i->ValorCSLL, 1.08);
    // No DIFAL, ST, FCP, credit.
    EXPECT_EQ(i->ValorDIFALDestino + i->ValorST + i->ValorFCP + i->ValorCreditoSimples, 0);
    EXPECT_DOUBLE_EQ(doc.TotalICMS, 18);
    EXPECT_DOUBLE_EQ(doc.TotalIPI, 4.76);
    EXPECT_DOUBLE_EQ(doc.TotalBaseIPI, 95.24);
    EXPECT_TRUE(doc.ObservacoesFiscais.isEmpty());
}

// An ST product whose ST was retained on purchase, sold inside SP to a consumer.
TEST(VendaDocumentos, RetainedSTSoldToAConsumer)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    pricingtest::ReceptorConsumidor(doc);
    doc.UFOrigem->PercentualFCP = 2;
    doc.Filial->TextoSubstituicao = u" CONFORME LEGISLAÇÃO ESTADUAL "_s;
    TImpostosItemDocumento *i = item(doc, 100, 18);
    TImpostosProdutoServico &p = *i->Produto;
    p.EstaduaisOrigem->TipoICMS = 4;
    p.EstaduaisDestino->TipoICMS = 4;
    p.EstaduaisDestino->PercentualMVA = 40;
    p.BaseSTRetido = 70;
    p.ValorSTRetido = 12.6;
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    // The origin is under substitution (the issuer is not the substitute); a consumer inside
    // the state: ST retained before (1); CST 060.
    EXPECT_TRUE(p.EstaduaisOrigem->Substituicao);
    EXPECT_EQ(i->TipoICMS, 4);
    EXPECT_EQ(i->ModoST, 1);
    EXPECT_EQ(i->CSTICMS, u"060"_s);
    EXPECT_EQ(i->AliquotaST, 18);   // the destination record's rate
    // No own ICMS nor ST now.
    EXPECT_EQ(i->ValorICMS + i->BaseICMS + i->ValorST + i->BaseST, 0);
    // Retained-ST figures of a final consumer's 060 item: base the price (no IPI charged in
    // it) 100.00, rate 18, value 18.00.
    EXPECT_EQ(i->BaseSTRetidoFixo, Fixed4::FromInteger(100));
    EXPECT_EQ(i->AliquotaSTRetido, Fixed4::FromInteger(18));
    EXPECT_EQ(i->ValorSTRetidoFixo, Fixed4::FromInteger(18));
    EXPECT_TRUE(i->ReducaoSTRetido.IsZero());
    // The product's retained ST is carried to the item and the totals.
    EXPECT_EQ(i->BaseSTRetido, 70);
    EXPECT_EQ(i->ValorSTRetido, 12.6);
    EXPECT_DOUBLE_EQ(doc.TotalSTRetido, 12.6);
    // Own FCP rate of the state (2 %) on no own base; ST rate with FCP 20 %.
    EXPECT_EQ(i->PercentualFCP, 2);
    EXPECT_EQ(i->ValorFCP, 0);
    EXPECT_EQ(i->AliquotaSTTotal, 20);
    // Internal ST sale of bought goods without ST in the document: 540500.
    EXPECT_EQ(i->CFOP, u"540500"_s);
    // Legal texts: the item's retained ST, and the substitution text with the issuer's own
    // (no ST base text for a final consumer).
    EXPECT_EQ(i->Observacoes, QStringList{u"Base Calc.ICMS Subst.: 70,00 ICMS Sub.: 12,60."_s});
    EXPECT_EQ(doc.ObservacoesFiscais,
              QStringList{u"Imposto Recolhido por Substituição - CONFORME LEGISLAÇÃO ESTADUAL"_s});
}

TEST(VendaDocumentos, InterstateSTSaleToAContributor)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Filial->Regime = 2;
    doc.Filial->Substituto = true;
    doc.Filial->AliquotaPIS = Fixed4::FromDouble(1.65);
    doc.Filial->AliquotaCOFINS = Fixed4::FromDouble(7.6);
    pricingtest::ReceptorContribuinte(doc);
    pricingtest::Destino(doc, "RJ", 20, 12);
    TImpostosItemDocumento *i = item(doc, 200, 18);
    i->ValorCusto = 100;
    TImpostosProdutoServico &p = *i->Produto;
    p.EstaduaisOrigem->TipoICMS = 4;
    p.EstaduaisDestino->TipoICMS = 4;
    p.EstaduaisDestino->Aliquota = 20;
    p.EstaduaisDestino->PercentualMVA = 50;
    p.Federais->AliquotaIPI = 10;
    p.Federais->CSTIPI = u"50"_s;
    p.Federais->AliquotaIR = 15;
    p.Federais->AliquotaCSLL = 9;
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    // A registered company: contributor, not a final consumer; SP to RJ: interstate.
    EXPECT_TRUE(doc.Contribuinte);
    EXPECT_FALSE(doc.ConsumidorFinal);
    EXPECT_FALSE(doc.Interna);
    // The issuer is the substitute: the origin record is not under substitution; the item
    // takes the destination treatment 4; a reseller out of state: ST retained now (2).
    EXPECT_FALSE(p.EstaduaisOrigem->Substituicao);
    EXPECT_EQ(i->TipoICMS, 4);
    EXPECT_EQ(i->ModoST, 2);
    // MVA and ST rate of the destination record; interstate rate of RJ for the own ICMS.
    EXPECT_EQ(i->PercentualMVA, 50);
    EXPECT_EQ(i->AliquotaST, 20);
    EXPECT_EQ(i->AliquotaICMS, 12);
    // ST retained now, no reduction: 10 -> 010.
    EXPECT_EQ(i->CSTICMS, u"010"_s);
    // IPI: 200 / 1.1 = 181.818 -> 181.82; 10 % = 18.182 -> 18.18.
    EXPECT_DOUBLE_EQ(i->BaseIPI, 181.82);
    EXPECT_DOUBLE_EQ(i->ValorIPI, 18.18);
    // Own ICMS on the net value (IPI out of the base of a contributor): 200 - 18.18 = 181.82;
    // 12 % = 21.8184 -> 21.82.
    EXPECT_DOUBLE_EQ(i->BaseICMS, 181.82);
    EXPECT_DOUBLE_EQ(i->ValorICMS, 21.82);
    // ST: S = 181.82 + 18.18 = 200; + 50 % = 300; 20 % = 60, less the own 21.82 = 38.18.
    EXPECT_DOUBLE_EQ(i->BaseST, 300);
    EXPECT_DOUBLE_EQ(i->ValorST, 38.18);
    // Interstate ST sale of bought goods with ST in the document, retained now: 640300.
    EXPECT_EQ(i->CFOP, u"640300"_s);
    // PIS/COFINS on 200 / 1.1 -> 181.82: 3.00003 -> 3.00; 13.81832 -> 13.82.
    EXPECT_DOUBLE_EQ(i->ValorPIS, 3);
    EXPECT_DOUBLE_EQ(i->ValorCOFINS, 13.82);
    // Regime 2: profit (200 - (100 + 3 + 13.82 + 18.18 + 21.82)) / (0.15 + 1 + 0.09)
    // = 43.18 / 1.24 = 34.82258 -> 34.8226; 17.4113 % of the value.
    EXPECT_DOUBLE_EQ(i->ValorLucro, 34.8226);
    EXPECT_DOUBLE_EQ(i->PercentualLucro, 17.4113);
    // IR: 15 % of 17.4113 = 2.611695 -> 2.6117 % of 200 = 5.2234; CSLL: 1.567017 -> 1.567
    // % of 200 = 3.134.
    EXPECT_DOUBLE_EQ(i->ValorIR, 5.2234);
    EXPECT_DOUBLE_EQ(i->ValorCSLL, 3.134);
    EXPECT_DOUBLE_EQ(doc.TotalBaseST, 300);
    EXPECT_DOUBLE_EQ(doc.TotalST, 38.18);
    EXPECT_DOUBLE_EQ(doc.TotalICMS, 21.82);
    EXPECT_TRUE(doc.ObservacoesFiscais.isEmpty());
}

TEST(VendaDocumentos, InterstateSaleToANonContributorWithDIFAL)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Filial->DestacaIPI = false;
    impostos->Configuracoes->PercentualPartilhaDestino = 100;
    pricingtest::ReceptorConsumidor(doc);
    pricingtest::Destino(doc, "BA", 18, 7);
    doc.UFDestino->PercentualFCP = 2;
    doc.Frete = 12;
    TImpostosItemDocumento *i = item(doc, 100, 18);
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    // A person in BA: final consumer, not a contributor, interstate; no IPI charged.
    EXPECT_TRUE(doc.ConsumidorFinal);
    EXPECT_FALSE(doc.Contribuinte);
    EXPECT_FALSE(doc.Interna);
    EXPECT_FALSE(doc.DestacaIPIDocumento);
    // The whole freight on the one item.
    EXPECT_DOUBLE_EQ(i->ValorFrete, 12);
    // Interstate to a non-contributor: BA's interstate rate 7 %.
    EXPECT_EQ(i->AliquotaICMS, 7);
    EXPECT_EQ(i->CSTICMS, u"000"_s);
    EXPECT_EQ(i->CSTIPI, QString());   // no IPI pattern
    // Interstate sale of bought goods to a non-contributor: 610800.
    EXPECT_EQ(i->CFOP, u"610800"_s);
    // Full base 100 + freight 12 = 112; ICMS 7 % = 7.84.
    EXPECT_DOUBLE_EQ(i->BaseICMS, 112);
    EXPECT_DOUBLE_EQ(i->ValorICMS, 7.84);
    // DIFAL: B = 112 / (1 - (18 + 2) / 100) = 140; E = (18 - 7) % of 140 = 15.40, all of it
    // to the destination; FCP 2 % of 140 = 2.80.
    EXPECT_EQ(i->PercentualFCPDestino, 2);
    EXPECT_EQ(i->AliquotaInternaDestino, 18);
    EXPECT_EQ(i->AliquotaInterestadualDIFAL, 7);
    EXPECT_DOUBLE_EQ(i->BaseDIFAL, 140);
    EXPECT_DOUBLE_EQ(i->ValorDIFALOrigem, 0);
    EXPECT_DOUBLE_EQ(i->ValorDIFALDestino, 15.4);
    EXPECT_DOUBLE_EQ(i->BaseFCPDestino, 140);
    EXPECT_DOUBLE_EQ(i->ValorFCPDestino, 2.8);
    // PIS/COFINS on the total 112 (IPI not charged): 0.728 -> 0.73; 3.36.
    EXPECT_DOUBLE_EQ(i->ValorPIS, 0.73);
    EXPECT_DOUBLE_EQ(i->ValorCOFINS, 3.36);
    EXPECT_EQ(doc.ObservacoesFiscais,
              QStringList{u"ICMS Interestadual p/ Não Contribuinte: BC UF Destino: R$ 140,00 Valor DIFA UF Origem: "
                          u"R$ 0,00 Valor DIFA UF Destino: R$ 15,40 Valor ICMS FCP: R$ 2,80 Valor Total ICMS UF "
                          u"Destino: R$ 18,20"_s});
}

// The same sale of two items; the second is cancelled and the document calculated again.
TEST(VendaDocumentos, ACancelledItemLeavesTheDIFALTotals)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Filial->DestacaIPI = false;
    impostos->Configuracoes->PercentualPartilhaDestino = 100;
    pricingtest::ReceptorConsumidor(doc);
    pricingtest::Destino(doc, "BA", 18, 7);
    doc.UFDestino->PercentualFCP = 2;
    TImpostosItemDocumento *a = item(doc, 100, 18);
    TImpostosItemDocumento *b = item(doc, 100, 18);
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);
    // Each: B = 100 / (1 - (18 + 2) / 100) = 125; E = (18 - 7) % of 125 = 13.75; FCP 2 % = 2.50.
    EXPECT_DOUBLE_EQ(b->ValorDIFALDestino, 13.75);
    EXPECT_DOUBLE_EQ(doc.TotalDIFALDestino, 27.5);
    EXPECT_DOUBLE_EQ(doc.TotalFCPDestino, 5);

    b->Cancelado = true;
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);
    // The cancelled item keeps no ICMS nor DIFAL; the totals and the text are the first item's.
    EXPECT_EQ(b->ValorICMS + b->BaseICMS + b->ValorDIFALDestino + b->ValorDIFALOrigem + b->BaseDIFAL
                  + b->ValorFCPDestino,
              0);
    EXPECT_DOUBLE_EQ(a->ValorDIFALDestino, 13.75);
    EXPECT_DOUBLE_EQ(doc.TotalDIFALDestino, 13.75);
    EXPECT_DOUBLE_EQ(doc.TotalBaseDIFAL, 125);
    EXPECT_DOUBLE_EQ(doc.TotalFCPDestino, 2.5);
    EXPECT_EQ(doc.ObservacoesFiscais,
              QStringList{u"ICMS Interestadual p/ Não Contribuinte: BC UF Destino: R$ 125,00 Valor DIFA UF Origem: "
                          u"R$ 0,00 Valor DIFA UF Destino: R$ 13,75 Valor ICMS FCP: R$ 2,50 Valor Total ICMS UF "
                          u"Destino: R$ 16,25"_s});
}

// A Simples issuer that may pass credit, selling inside SP to a contributor that is not a
// Simples company: a taxed item and an ST item (it is the substitute).
std::unique_ptr<TImpostos> simples(TImpostosItemDocumento **taxed, TImpostosItemDocumento **st)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Filial->Regime = 0;
    doc.Filial->Substituto = true;
    doc.Filial->AliquotaPIS = Fixed4();
    doc.Filial->AliquotaCOFINS = Fixed4();
    doc.Filial->AliquotaCreditoSimples = Fixed4::FromDouble(2.56);
    pricingtest::ReceptorContribuinte(doc);
    *taxed = item(doc, 200, 18);
    *st = item(doc, 100, 18);
    TImpostosProdutoServico &p = *(*st)->Produto;
    p.EstaduaisOrigem->TipoICMS = 4;
    p.EstaduaisDestino->TipoICMS = 4;
    p.EstaduaisDestino->PercentualMVA = 40;
    return impostos;
}

TEST(VendaDocumentos, SimplesIssuerWithCredit)
{
    TImpostosItemDocumento *a, *b;
    auto impostos = simples(&a, &b);
    TImpostosDocumento &doc = *impostos->Documento;
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    // Regime 0, may pass credit, to a non-Simples contributor that is not a final consumer.
    EXPECT_TRUE(doc.PermiteCredito);
    EXPECT_FALSE(doc.DestacaIPIDocumento);
    // Taxed without reduction: 00 -> CSOSN 101; ST retained now: 10 -> CSOSN 201.
    EXPECT_EQ(a->CSTICMS, u"101"_s);
    EXPECT_EQ(b->CSTICMS, u"201"_s);
    EXPECT_EQ(b->ModoST, 2);
    // Simples: PIS/COFINS CST 99, and no PIS/COFINS (no rate).
    EXPECT_EQ(a->CSTPIS, u"99"_s);
    EXPECT_EQ(a->ValorPIS + a->ValorCOFINS + b->ValorPIS + b->ValorCOFINS, 0);
    // Credit 2.56 % of the full bases: 200 -> 5.12; 100 -> 2.56.
    EXPECT_DOUBLE_EQ(a->ValorCreditoSimples, 5.12);
    EXPECT_DOUBLE_EQ(b->ValorCreditoSimples, 2.56);
    // The own ICMS of "201" (18 % of 100 = 18.00) is deducted from ST before it is cleared:
    // base 100 + 40 % = 140; 18 % = 25.20 - 18.00 = 7.20.
    EXPECT_DOUBLE_EQ(b->BaseST, 140);
    EXPECT_DOUBLE_EQ(b->ValorST, 7.2);
    // No own ICMS stays with a Simples issuer.
    EXPECT_EQ(a->ValorICMS + a->BaseICMS + b->ValorICMS + b->BaseICMS, 0);
    // Internal sale 510200; ST sale with ST in the document, retained now, bought: 540300.
    EXPECT_EQ(a->CFOP, u"510200"_s);
    EXPECT_EQ(b->CFOP, u"540300"_s);
    EXPECT_DOUBLE_EQ(doc.TotalCreditoSimples, 7.68);
    EXPECT_DOUBLE_EQ(doc.TotalST, 7.2);
    EXPECT_EQ(doc.TotalICMS, 0);
    EXPECT_EQ(doc.ObservacoesFiscais,
              QStringList{u"DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL.\r\n"
                          u"PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 7,68 CORRESPONDENTE À "
                          u"ALÍQUOTA DE 2,56%, NOS TERMOS DO ART. 23 DA LC 123/2006.\r\n"
                          u"NÃO GERA DIREITO A CRÉDITO FISCAL DE IPI."_s});
}

TEST(VendaDocumentos, TransferToAnOwnEstablishment)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Natureza->Tipo = 8;
    doc.Natureza->CFOPInterno = u"5152"_s;
    doc.Natureza->CFOPInterestadual = u"6152"_s;
    doc.Filial->Regime = 2;
    doc.Filial->TipoEstabelecimento = 1;
    doc.Filial->TransferenciaComIPI = true;
    doc.Filial->MajoraBaseTransferencia = true;
    doc.Filial->IdentificacaoEmpresa = u"LOJAS A"_s;
    doc.FilialDestino = std::make_unique<TImpostosFilial>();
    doc.FilialDestino->UF = u"SP"_s;
    pricingtest::ReceptorContribuinte(doc);
    doc.Parceiro->Tipo = 5;
    doc.Parceiro->IdentificacaoEmpresa = u"LOJAS A"_s;
    TImpostosItemDocumento *i = item(doc, 100, 18);
    i->ValorTransferencia = 80;
    TImpostosProdutoServico &p = *i->Produto;
    p.EstaduaisDestino->Aliquota = 12;   // replaced by the origin's for an own establishment
    p.Federais->AliquotaIPI = 10;
    p.Federais->CSTIPI = u"50"_s;
    p.BaseSTRetido = 20;
    p.ValorSTRetido = 3;
    p.CustoAdicional1 = 2;
    p.CustoAdicional2 = 1;
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    // An own establishment: the destination record is the origin's.
    EXPECT_EQ(p.EstaduaisDestino->Aliquota, 18);
    // Special kind transferring with IPI: IPI charged.
    EXPECT_TRUE(doc.DestacaIPIDocumento);
    EXPECT_FALSE(doc.ConsumidorFinal);
    // IPI base: 90 % of the transfer value 80 = 72.00 (no freight, no insurance); IPI 7.20.
    EXPECT_EQ(i->PercentualBaseIPI, Fixed4::FromInteger(90));
    EXPECT_DOUBLE_EQ(i->BaseIPI, 72);
    EXPECT_DOUBLE_EQ(i->ValorIPI, 7.2);
    // Own ICMS: net 100 - 7.20 = 92.80, raised by retained ST 3 and costs 2 + 1 = 98.80;
    // 18 % = 17.784 -> 17.78.
    EXPECT_DOUBLE_EQ(i->BaseICMSCheia, 98.8);
    EXPECT_DOUBLE_EQ(i->BaseICMS, 98.8);
    EXPECT_DOUBLE_EQ(i->ValorICMS, 17.78);
    EXPECT_EQ(i->CSTICMS, u"000"_s);
    // Internal transfer of bought goods: 515200.
    EXPECT_EQ(i->CFOP, u"515200"_s);
    // No PIS/COFINS to an own establishment; the product's retained ST is carried.
    EXPECT_EQ(i->ValorPIS + i->ValorCOFINS + i->BasePIS, 0);
    EXPECT_EQ(i->ValorSTRetido, 3);
    EXPECT_DOUBLE_EQ(doc.TotalSTRetido, 3);
    EXPECT_DOUBLE_EQ(doc.TotalBaseSTRetido, 20);
    // Regime 2, no IR/CSLL rates: (100 - (7.20 + 17.78)) / 1 = 75.02.
    EXPECT_DOUBLE_EQ(i->ValorLucro, 75.02);
    EXPECT_EQ(doc.ObservacoesFiscais, QStringList{u"Base de ICMS Majorada conf. lei complementar 87 de 1996."_s});
}

TEST(VendaDocumentos, SuframaReceiver)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    impostos->Configuracoes->ValidaEnquadramentoIPI = true;
    pricingtest::ReceptorContribuinte(doc);
    doc.Parceiro->InscricaoSuframa = u"200123456"_s;
    pricingtest::Destino(doc, "AM", 20, 12);
    TImpostosItemDocumento *i = item(doc, 100, 18);
    TImpostosFederais &federal = *i->Produto->Federais;
    federal.AliquotaIPI = 10;
    federal.CSTIPI = u"50"_s;
    federal.CodigoEnquadramentoIPI = 999;
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);   // 55 with 131 passes the classification check

    // Suframa: IPI suspended, not charged.
    EXPECT_FALSE(doc.DestacaIPIDocumento);
    EXPECT_EQ(i->CSTIPI, u"55"_s);
    EXPECT_EQ(i->CodigoEnquadramentoIPI, 131);
    EXPECT_EQ(i->ValorIPI + i->BaseIPI + i->AliquotaIPI, 0);
    // Informed: 10 % of the total 100 (no factor) = 10.00.
    EXPECT_EQ(i->AliquotaIPIInformativo, 10);
    EXPECT_DOUBLE_EQ(i->BaseIPIInformativo, 100);
    EXPECT_DOUBLE_EQ(i->ValorIPIInformativo, 10);
    // A contributor in AM: interstate rate 12 % on 100 = 12.00.
    EXPECT_TRUE(doc.Contribuinte);
    EXPECT_DOUBLE_EQ(i->ValorICMS, 12);
    EXPECT_EQ(i->CFOP, u"610200"_s);
    // PIS/COFINS on the whole 100: 0.65; 3.00.
    EXPECT_DOUBLE_EQ(i->ValorPIS, 0.65);
    EXPECT_DOUBLE_EQ(i->ValorCOFINS, 3);
}

// Three items, the last on promotion, with a discount of 10.00 and freight of 10.00.
TEST(VendaDocumentos, DiscountFreightAndPromotion)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Filial->DestacaIPI = false;
    pricingtest::ReceptorConsumidor(doc);
    doc.DescontoAcrescimo = -10;
    doc.Frete = 10;
    TImpostosItemDocumento *a = item(doc, 100, 18);
    TImpostosItemDocumento *b = item(doc, 50, 18);
    TImpostosItemDocumento *c = item(doc, 30, 18);
    c->EmPromocao = true;
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    // Discount over the 150 not on promotion: -6.6667 -> -6.67, -3.3333 -> -3.33, 0.
    EXPECT_DOUBLE_EQ(a->ValorDescontoAcrescimo, -6.67);
    EXPECT_DOUBLE_EQ(b->ValorDescontoAcrescimo, -3.33);
    EXPECT_EQ(c->ValorDescontoAcrescimo, 0);
    // Freight over 180: 5.5556 -> 5.56, 2.7778 -> 2.78, 1.6667 -> 1.67; 10.01, so -0.01 to
    // the first: 5.55.
    EXPECT_DOUBLE_EQ(a->ValorFrete, 5.55);
    EXPECT_DOUBLE_EQ(b->ValorFrete, 2.78);
    EXPECT_DOUBLE_EQ(c->ValorFrete, 1.67);
    // Full bases: 93.33 + 5.55 = 98.88; 46.67 + 2.78 = 49.45; 30 + 1.67 = 31.67.
    EXPECT_DOUBLE_EQ(a->BaseICMS, 98.88);
    EXPECT_DOUBLE_EQ(b->BaseICMS, 49.45);
    EXPECT_DOUBLE_EQ(c->BaseICMS, 31.67);
    // ICMS 18 %: 17.7984 -> 17.80; 8.901 -> 8.90; 5.7006 -> 5.70.
    EXPECT_DOUBLE_EQ(a->ValorICMS, 17.8);
    EXPECT_DOUBLE_EQ(b->ValorICMS, 8.9);
    EXPECT_DOUBLE_EQ(c->ValorICMS, 5.7);
    // PIS 0.65 %: 0.64272 -> 0.64; 0.321425 -> 0.32; 0.205855 -> 0.21.
    // COFINS 3 %: 2.9664 -> 2.97; 1.4835 -> 1.48; 0.9501 -> 0.95.
    EXPECT_DOUBLE_EQ(a->ValorPIS, 0.64);
    EXPECT_DOUBLE_EQ(b->ValorPIS, 0.32);
    EXPECT_DOUBLE_EQ(c->ValorPIS, 0.21);
    EXPECT_DOUBLE_EQ(a->ValorCOFINS, 2.97);
    EXPECT_DOUBLE_EQ(b->ValorCOFINS, 1.48);
    EXPECT_DOUBLE_EQ(c->ValorCOFINS, 0.95);
    EXPECT_DOUBLE_EQ(doc.TotalBaseICMS, 180);
    EXPECT_DOUBLE_EQ(doc.TotalICMS, 32.4);
    for (TImpostosItemDocumento *it : {a, b, c}) {
        EXPECT_EQ(it->CSTICMS, u"000"_s);
        EXPECT_EQ(it->CFOP, u"510200"_s);
    }
}

// The same document calculated twice gets the same figures and CFOPs: the ST total the CFOP
// reads is that of the calculation running, not of the one before.
TEST(VendaDocumentos, ASecondCalculationGivesTheSameResult)
{
    TImpostosItemDocumento *a, *b;
    auto impostos = simples(&a, &b);
    impostos->Calcular();
    const QStringList first = figures(*impostos->Documento);
    EXPECT_EQ(b->CFOP, u"540300"_s);
    impostos->Calcular();
    EXPECT_EQ(figures(*impostos->Documento), first);
    EXPECT_EQ(b->CFOP, u"540300"_s);

    // Without ST in the document: 540500 both times.
    b->Produto->EstaduaisDestino->PercentualMVA = 0;
    impostos->Calcular();
    EXPECT_EQ(b->CFOP, u"540500"_s);
    impostos->Calcular();
    EXPECT_EQ(b->CFOP, u"540500"_s);
}

// A document calculated again after its items or its parties changed gives the figures a
// fresh calculation of the changed document gives: a step that no longer applies to an item
// leaves none of the earlier calculation's figures (an item at 18 % made exempt keeps no ICMS
// of 18.00 beside its CST 041), and calculating once more changes nothing.
TEST(VendaDocumentos, ARecalculationKeepsNoFigureOfTheEarlierOne)
{
    using Change = std::function<void(TImpostosDocumento &)>;
    const auto isento = [](TImpostosDocumento &doc) {
        for (const auto &i : *doc.Itens) {
            i->Produto->EstaduaisOrigem->TipoICMS = 2;
            i->Produto->EstaduaisDestino->TipoICMS = 2;
        }
    };
    const auto st = [](TImpostosDocumento &doc) {
        TImpostosProdutoServico &p = *doc.Itens->Items(0)->Produto;
        p.EstaduaisOrigem->TipoICMS = 4;
        p.EstaduaisDestino->TipoICMS = 4;
        p.EstaduaisDestino->PercentualMVA = 40;
    };
    struct Case {
        const char *name;
        Change before;   // the document as first calculated
        Change after;    // what changes before it is calculated again
    };
    const Case cases[] = {
        {"taxed at 18 %, made exempt", [](TImpostosDocumento &) {}, isento},
        {"own FCP, made exempt", [](TImpostosDocumento &doc) { doc.UFOrigem->PercentualFCP = 2; }, isento},
        {"Simples credit, made exempt",
         [](TImpostosDocumento &doc) {
             doc.Filial->Regime = 0;
             doc.Filial->PermiteCreditoSimples = true;
             doc.Filial->AliquotaCreditoSimples = Fixed4::FromDouble(2.56);
             pricingtest::ReceptorContribuinte(doc);
         },
         isento},
        {"IPI charged, then only informed",
         [](TImpostosDocumento &doc) {
             TImpostosFederais &f = *doc.Itens->Items(0)->Produto->Federais;
             f.AliquotaIPI = 10;
             f.CSTIPI = u"50"_s;
             f.CodigoEnquadramentoIPI = 999;
         },
         [](TImpostosDocumento &doc) { doc.Filial->DestacaIPI = false; }},
        {"DIFAL with the destination's FCP, then sold to a contributor",
         [](TImpostosDocumento &doc) {
             pricingtest::ReceptorConsumidor(doc);
             pricingtest::Destino(doc, "BA", 18, 7);
             doc.UFDestino->PercentualFCP = 2;
         },
         [](TImpostosDocumento &doc) { pricingtest::ReceptorContribuinte(doc); }},
        {"ST with its FCP, then no MVA",
         [st](TImpostosDocumento &doc) {
             st(doc);
             doc.UFOrigem->PercentualFCP = 2;
             pricingtest::ReceptorContribuinte(doc);
         },
         [](TImpostosDocumento &doc) { doc.Itens->Items(0)->Produto->EstaduaisDestino->PercentualMVA = 0; }},
        {"ST retained before, sold to a consumer, then to a contributor",
         [st](TImpostosDocumento &doc) {
             st(doc);
             pricingtest::ReceptorConsumidor(doc);
         },
         [](TImpostosDocumento &doc) { pricingtest::ReceptorContribuinte(doc); }},
    };
    const auto documento = [](const Case &c, bool recalculado) {
        auto impostos = venda();
        TImpostosDocumento &doc = *impostos->Documento;
        item(doc, 100, 18)->ValorCusto = 40;
        item(doc, 50, 18);
        c.before(doc);
        if (recalculado) {
            impostos->Calcular();
            EXPECT_TRUE(impostos->Calculado) << c.name;
        }
        c.after(doc);
        impostos->Calcular();
        EXPECT_TRUE(impostos->Calculado) << c.name;
        return impostos;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto recalculado = documento(c, true);
        const auto fresco = documento(c, false);
        const QStringList esperado = figures(*fresco->Documento);
        EXPECT_EQ(figures(*recalculado->Documento), esperado);
        recalculado->Calcular();
        EXPECT_EQ(figures(*recalculado->Documento), esperado);
    }

    // The case as a user meets it: CST 041, and no ICMS in the item nor in the total.
    auto impostos = documento(cases[0], true);
    const TImpostosDocumento &doc = *impostos->Documento;
    EXPECT_EQ(doc.Itens->Items(0)->CSTICMS, u"041"_s);
    EXPECT_EQ(doc.Itens->Items(0)->ValorICMS, 0);
    EXPECT_EQ(doc.Itens->Items(0)->BaseICMS, 0);
    EXPECT_EQ(doc.TotalICMS, 0);
}

// A reduced ST base whose ST ICMS is below the own ICMS deducted owes no ST: a sale inside SP,
// ST retained now, to a contributor with a reduction of 50 % and an MVA of 10 %, 18 % both:
//   own ICMS on the full base 100 = 18.00 (deducted: the origin does not reduce it for ST)
//   ST base (100 - 50 %) + 10 % = 55.00; 18 % = 9.90; 9.90 - 18.00 < 0 -> no ST, 0.00
//   FCP-ST 2 % of 55 = 1.10 less the own FCP 2 % of 100 = 2.00 < 0   -> no FCP-ST, 0.00
TEST(VendaDocumentos, AnSTBelowTheOwnICMSDeductedIsNone)
{
    auto impostos = venda();
    TImpostosDocumento &doc = *impostos->Documento;
    pricingtest::ReceptorContribuinte(doc);
    doc.UFOrigem->PercentualFCP = 2;
    TImpostosItemDocumento *i = item(doc, 100, 18);
    TImpostosProdutoServico &p = *i->Produto;
    p.EstaduaisOrigem->TipoICMS = 4;
    p.EstaduaisDestino->TipoICMS = 4;
    for (TImpostosEstaduais *e : {p.EstaduaisOrigem.get(), p.EstaduaisDestino.get()}) {
        e->Substituicao = false;   // the supplier retains ST now
        e->PercentualMVA = 10;
        e->TipoReducao = 2;
        e->AbrangenciaReducaoST = 3;
        e->PercentualReducao = 50;
        e->PercentualReducaoST = 50;
    }
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);
    EXPECT_EQ(i->ModoST, 2);
    EXPECT_DOUBLE_EQ(i->ValorICMSBaseCheia, 18);
    EXPECT_DOUBLE_EQ(i->BaseST, 55);
    EXPECT_EQ(i->ValorST, 0);
    EXPECT_DOUBLE_EQ(i->BaseFCPST, 55);
    EXPECT_EQ(i->ValorFCPST, 0);
    EXPECT_EQ(doc.TotalST, 0);
}

} // namespace
