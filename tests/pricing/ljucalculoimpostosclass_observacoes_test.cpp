// The legal texts: each one for a document built to produce it, once and in order, with
// amounts written the Brazilian way whatever the machine's locale.
#include "documentos.h"
#include "pricing/ljucalculoimpostosclass.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <clocale>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An English machine: Qt's default locale and the C library's numbers.
class EnglishLocale {
public:
    // The string from setlocale(LC_NUMERIC, nullptr) belongs to the C library and a later
    // setlocale call may overwrite it, so previousC_ keeps a copy. Both old settings are read
    // here, before the body changes them.
    EnglishLocale() : previous_(QLocale()), previousC_(std::setlocale(LC_NUMERIC, nullptr))
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        std::setlocale(LC_NUMERIC, "C");
    }
    // Both settings are global to the process, so without this restore the tests that run
    // afterwards would inherit the English numbers.
    ~EnglishLocale()
    {
        QLocale::setDefault(previous_);
        std::setlocale(LC_NUMERIC, previousC_.c_str());
    }

private:
    QLocale previous_;
    std::string previousC_;
};

// Totals then legal texts, as a calculation ends.
void generateTexts(TImpostos &impostos)
{
    // Only Totaliza and GeraObservacoes run here, none of the Define or Calcula steps. A test must
    // therefore put rates, ST modes, credit permission and tax amounts straight into the document
    // and its items.
    TCalculoImpostosClass calc(&impostos);
    calc.FDocumento = impostos.Documento.get();
    calc.FConfiguracoes = impostos.Configuracoes.get();
    calc.Totaliza();
    calc.GeraObservacoes();
}

// An item whose origin state record makes it an ST product.
TImpostosItemDocumento *stItem(TImpostosDocumento &doc, double preco)
{
    // The ST mark is made on the product's origin state record, not on the item's own TipoICMS,
    // which the raised base test sets instead.
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, preco);
    item->Produto->EstaduaisOrigem->Substituicao = true;
    item->Produto->EstaduaisOrigem->TipoICMS = 4;
    return item;
}

// A Simples issuer selling (kind 7) items with retained ST, one with ST charged now, a
// product of the basic productive process, credit to pass on and interstate ICMS for a
// non-contributor: the first five texts.
std::unique_ptr<TImpostos> documentWithFiveTexts()
{
    // Each item feeds a different text, so a wrong amount in the result points to the item it came
    // from. The order of the items matters too: the test expects the item text at index 0.
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Natureza->Tipo = 7;
    doc.Filial->Regime = 0;
    // The spaces at both ends are deliberate: the expected text has them trimmed and joins the
    // rest after " - ".
    doc.Filial->TextoSubstituicao = u"  conforme RICMS/SP  "_s;
    doc.Filial->AliquotaCreditoSimples = Fixed4::FromRaw(12500);   // 1.25 %
    doc.PermiteCredito = true;

    TImpostosItemDocumento *retained = stItem(doc, 1500);
    retained->BaseSTRetido = 1234.56;
    retained->ValorSTRetido = 222.22;
    retained->ValorCreditoSimples = 1000.5;
    TImpostosItemDocumento *cancelled = stItem(doc, 100);   // no item text, but counted
    cancelled->Cancelado = true;
    cancelled->BaseSTRetido = 100;
    cancelled->ValorSTRetido = 18;
    TImpostosItemDocumento *chargedNow = stItem(doc, 2000);   // ST charged on this document
    chargedNow->ValorST = 1500.5;
    chargedNow->BaseST = 3000;
    TImpostosItemDocumento *ppb = pricingtest::AdicionaItem(doc, 10);
    ppb->CSTPIS = u"06"_s;
    ppb->Produto->Origem = 4;
    TImpostosItemDocumento *difal = pricingtest::AdicionaItem(doc, 10);
    // The amounts cover different shapes of number: 1000000 needs two thousands separators
    // (1.000.000,00), 0.4 a leading zero and a padded cent (0,40). The destination total is a sum,
    // 1234.5 + 20 = 1.254,50.
    difal->BaseDIFAL = 1000000;
    difal->ValorDIFALOrigem = 0.4;
    difal->ValorDIFALDestino = 1234.5;
    difal->ValorFCPDestino = 20;
    return impostos;
}

TEST(GeraObservacoes, EachTextOnceInOrderWithBrazilianAmounts)
{
    // This must be in place before the texts are generated. An amount formatted with the default
    // locale would then come out as 1,334.56 and fail the comparison.
    EnglishLocale english;
    auto impostos = documentWithFiveTexts();
    TImpostosDocumento &doc = *impostos->Documento;
    // The retained ST figures include the cancelled item: 1234.56 + 100 = 1.334,56 for the base
    // and 222.22 + 18 = 240,22 for the tax. The item with ST charged now adds only its ValorST of
    // 1500.5, in the OUTRAS TAXAS text; its BaseST of 3000 appears nowhere.
    const QStringList expected = {
        u"BASE DE CALCULO DO ICMS ST = R$ 1.334,56\r\nICMS ST RETIDO = R$ 240,22"_s,
        u"Imposto Recolhido por Substituição - conforme RICMS/SP"_s,
        u"Produto fabricado conforme processo produtivo básico."_s,
        u"Incluso em OUTRAS TAXAS R$ 1.500,50 referente ao ICMS por substituição tributária a ser destacado nas "
        u"notas fiscais de REMESSA posteriores (CFOP 5/6.116 ou 5/6.117)."_s,
        u"DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL.\r\n"
        u"PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 1.000,50 CORRESPONDENTE À ALÍQUOTA DE 1,25%, "
        u"NOS TERMOS DO ART. 23 DA LC 123/2006.\r\n"
        u"NÃO GERA DIREITO A CRÉDITO FISCAL DE IPI."_s,
        u"ICMS Interestadual p/ Não Contribuinte: BC UF Destino: R$ 1.000.000,00 Valor DIFA UF Origem: R$ 0,40 "
        u"Valor DIFA UF Destino: R$ 1.234,50 Valor ICMS FCP: R$ 20,00 Valor Total ICMS UF Destino: R$ 1.254,50"_s,
    };
    generateTexts(*impostos);
    EXPECT_EQ(doc.ObservacoesFiscais, expected);
    EXPECT_EQ(doc.Itens->Items(0)->Observacoes, QStringList{u"Base Calc.ICMS Subst.: 1.234,56 ICMS Sub.: 222,22."_s});
    // Besides the cancelled item, this covers the ST item that has no retained values: being an ST
    // product is not enough to get the item text.
    for (int i = 1; i < doc.Itens->Count(); ++i)
        EXPECT_TRUE(doc.Itens->Items(i)->Observacoes.isEmpty()) << i;

    // Calculated again: the texts are not repeated.
    generateTexts(*impostos);
    // The same objects go through a second time, so both the document's list and the item's list
    // must be rebuilt rather than appended to.
    EXPECT_EQ(doc.ObservacoesFiscais, expected);
    EXPECT_EQ(doc.Itens->Items(0)->Observacoes.size(), 1);
}

TEST(GeraObservacoes, RaisedBaseOfATransfer)
{
    struct Case { const char *name; quint8 tipoICMS; quint8 modoST; double aliquota; quint8 parceiro; bool majora; bool text; };
    // Each row without a text differs in one field from a row that has it. The two retained rows
    // differ only in modoST, 2 against 1, and the last three rows each change one value of the
    // taxed item.
    const Case cases[] = {
        {"taxed item", 1, 0, 12, 5, true, true},
        {"ST item retained now", 4, 2, 12, 5, true, true},
        {"ST item already retained", 4, 1, 12, 5, true, false},
        {"no ICMS rate", 1, 0, 0, 5, true, false},
        {"to another receiver", 1, 0, 12, 1, true, false},
        {"issuer without raised base", 1, 0, 12, 5, false, false},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Natureza->Tipo = 8;
        doc.Parceiro->Tipo = c.parceiro;
        doc.Filial->MajoraBaseTransferencia = c.majora;
        for (int i = 0; i < 2; ++i) {   // two items that qualify: the text once
            TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
            // These are the item's final values, which the Define steps would normally settle; as
            // those steps do not run here, the values stay as set.
            item->TipoICMS = c.tipoICMS;
            item->ModoST = c.modoST;
            item->AliquotaICMS = c.aliquota;
        }
        generateTexts(*impostos);
        // The whole list is compared, so a row without the text also proves that no other legal
        // text appears for this document.
        const QStringList expected =
            c.text ? QStringList{u"Base de ICMS Majorada conf. lei complementar 87 de 1996."_s} : QStringList{};
        EXPECT_EQ(doc.ObservacoesFiscais, expected) << c.name;
    }
}

TEST(GeraObservacoes, SimplesNacionalText)
{
    // The header and the IPI sentence frame every non-empty result, and what varies is the
    // paragraph between them. Each piece carries its own line break except the last.
    const QString header = u"DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL.\r\n"_s;
    const QString ipi = u"NÃO GERA DIREITO A CRÉDITO FISCAL DE IPI."_s;
    // Both figures lie on half a cent and are expected rounded up: 12.345 becomes 12,35 and 2.345
    // becomes 2,35.
    const QString credit = u"PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 12,35 CORRESPONDENTE À "
                           u"ALÍQUOTA DE 2,35%, NOS TERMOS DO ART. 23 DA LC 123/2006.\r\n"_s;
    struct Case { const char *name; quint8 regime; quint8 situacao; quint8 natureza; bool permite; QStringList expected; };
    // Regimes 0 and 3 get the text and regime 1 gets none. Situation 2 replaces the credit
    // paragraph even though credit is allowed, and nature 3 swaps it for the return paragraph.
    // Nature 1, or no permission, leaves just the header and the IPI sentence.
    const Case cases[] = {
        {"sale with credit", 0, 0, 9, true, {header + credit + ipi}},
        {"above the sub-limit", 3, 0, 9, true, {header + credit + ipi}},
        {"return with credit", 0, 0, 3, true,
         {header + u"Nota fiscal emitida nos termos do artigo 57, parágrafo 10° da Resolução n° 94/2011.\r\n"_s + ipi}},
        {"barred from the Simples", 0, 2, 9, true,
         {header + u"ESTABELECIMENTO IMPEDIDO DE RECOLHER O ICMS/ISS PELO SIMPLES NACIONAL, NOS TERMOS DO § 1º DO "
                   u"ART. 20 DA LC 123/2006.\r\n"_s + ipi}},
        {"no credit allowed", 0, 0, 9, false, {header + ipi}},
        {"a nature without credit text", 0, 0, 1, true, {header + ipi}},
        {"presumed profit", 1, 0, 9, true, {}},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Filial->Regime = c.regime;
        doc.Filial->SituacaoSimples = c.situacao;
        doc.Filial->AliquotaCreditoSimples = Fixed4::FromRaw(23450);   // 2.345 % is written 2,35
        doc.Natureza->Tipo = c.natureza;
        // Written directly because DefinePermiteCredito does not run here; the result depends on
        // this flag and not on the conditions behind it.
        doc.PermiteCredito = c.permite;
        pricingtest::AdicionaItem(doc, 100)->ValorCreditoSimples = 12.345;
        generateTexts(*impostos);
        EXPECT_EQ(doc.ObservacoesFiscais, c.expected) << c.name;
    }
}

TEST(GeraObservacoes, RetainedSTTexts)
{
    struct Case { const char *name; quint8 natureza; bool calculaICMS; bool consumidorFinal; bool destaca; QStringList expected; };
    const QString base = u"BASE DE CALCULO DO ICMS ST = R$ 50,00\r\nICMS ST RETIDO = R$ 9,00"_s;
    // No " - " follows here, unlike in the first test, where the issuer has a TextoSubstituicao to
    // add.
    const QString recolhido = u"Imposto Recolhido por Substituição"_s;
    // The conditions work at two levels. A final consumer or the switch turned off removes only
    // the base text, while nature 3, nature 10 or a nature without ICMS removes both document
    // texts and the item text as well.
    const Case cases[] = {
        {"sale", 9, true, false, true, {base, recolhido}},
        {"to a final consumer", 9, true, true, true, {recolhido}},
        {"base not in the text", 9, true, false, false, {recolhido}},
        {"return", 3, true, false, true, {}},
        {"kind 10", 10, true, false, true, {}},
        {"nature without ICMS", 9, false, false, true, {}},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Natureza->Tipo = c.natureza;
        doc.Natureza->CalculaICMS = c.calculaICMS;
        doc.ConsumidorFinal = c.consumidorFinal;
        impostos->Configuracoes->DestacaBaseSTNoTexto = c.destaca;
        TImpostosItemDocumento *item = stItem(doc, 10);
        item->BaseSTRetido = 50;
        item->ValorSTRetido = 9;
        pricingtest::AdicionaItem(doc, 10)->Produto->EstaduaisOrigem->TipoICMS = 1;   // not ST: no text
        generateTexts(*impostos);
        EXPECT_EQ(doc.ObservacoesFiscais, c.expected) << c.name;
        // The item text is expected whenever the document has at least one of its texts, so it
        // stays in the two rows where the base text is left out.
        const QStringList itemText = c.expected.isEmpty() ? QStringList{}
                                                          : QStringList{u"Base Calc.ICMS Subst.: 50,00 ICMS Sub.: 9,00."_s};
        EXPECT_EQ(item->Observacoes, itemText) << c.name;
    }
}

} // namespace
