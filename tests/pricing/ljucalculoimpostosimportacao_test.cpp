// The import calculation: customs values, duties and taxes to the 1/10000, the shares of
// freight, insurance and fees, and the zero sums it cannot divide by.
#include "documentos.h"
#include "foundation/ljulojaraexception.h"

#include <gtest/gtest.h>
#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

Fixed4 F(const char *text)
{
    return Fixed4::FromDouble(QString::fromLatin1(text).toDouble());
}

std::unique_ptr<TImpostos> novaImportacao()
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Natureza->Tipo = 14;
    doc.Natureza->CFOPInterno = u"3102"_s;
    doc.TaxaCambio = F("5");
    return impostos;
}

struct ImportItem {
    const char *fob;
    double quantity;
    const char *weight;
    double ii = 0, ipi = 0, pis = 0, cofins = 0, icms = 0, reduction = 0, ownPis = 0, ownCofins = 0;
};

TImpostosItemDocumento *addImport(TImpostosDocumento &doc, const ImportItem &in)
{
    TImpostosItemDocumento *item = doc.Itens->Add();
    auto product = std::make_unique<TImpostosProduto>();
    product->Importacao = std::make_unique<TImpostosImportacao>();
    product->Importacao->AliquotaII = in.ii;
    product->Federais->AliquotaIPI = in.ipi;
    product->Federais->AliquotaPISImportacao = in.pis;
    product->Federais->AliquotaCOFINSImportacao = in.cofins;
    product->Federais->AliquotaPIS = in.ownPis;
    product->Federais->AliquotaCOFINS = in.ownCofins;
    product->EstaduaisOrigem->Aliquota = in.icms;
    product->EstaduaisOrigem->PercentualReducao = in.reduction;
    item->Produto = std::move(product);
    item->ValorFOBUnitario = F(in.fob);
    item->SetQuantidadeVendida(in.quantity);
    item->PesoRateio = F(in.weight);
    return item;
}

// Two items worked out by hand, one rule per line (all fixed-point figures to the 1/10000):
//   FOB: A 10 x 3 = 30; B 7.5 x 2 = 15 (sum 45). Weights 1 + 3 = 4.
//   Freight 100 / 4 = 25 per unit of weight: A 25, B 75. Insurance 9 / 45 = 0.2 per FOB: A 6, B 3.
//   CIF in currency: A 61, B 93; x exchange 5: A 305, B 465 (sum 770); per unit A 101.6667, B 232.5.
//   Price: A round4(10 x 5) = 50, line 150; B 37.5, line 75.
//   II: A 305 x 14% = 42.7; B 465 x 16% = 74.4. IPI on CIF + II: A 347.7 x 10% = 34.77; B 539.4 x 5% = 26.97.
//   PIS/COFINS on CIF: A 6.405 / 29.4325; B 9.765 / 44.8725.
//   Siscomex 214.5 by CIF: A 305 x 214.5 / 770 = 84.9643; B 129.5357.
//   ICMS base: A 305 + 42.7 + 34.77 + 6.405 + 29.4325 + 84.9643 = 503.2718, 18% = 90.5889;
//              B 750.5432 x (1 - 33.33%) = 500.3872, 18% = 90.0697.
//   Customs value at 5.1: A 153, B 76.5. Freight at 5.2: A 130, B 390. Insurance at 5.3: A 31.8, B 15.9.
//   Other import expenses 100 by CIF: A round4(39.61039) = 39.6104; B 60.3896.
//   Other expenses: A 6.405 + 42.7 + 29.4325 + 84.9643 + 39.6104 = 203.1122; B 318.9628.
//   Own PIS/COFINS: A the issuer's 1.65 / 7.6 on 305 = 5.0325 / 23.18; B the product's 0.65 / 3 on 465 = 3.0225 / 13.95.
TEST(TCalculoImpostosImportacao, TwoItemsToTheTenThousandth)
{
    auto impostos = novaImportacao();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.FreteInternacional = F("100");
    doc.SeguroInternacional = F("9");
    doc.TaxaFOB = F("5.1");
    doc.TaxaFrete = F("5.2");
    doc.TaxaSeguro = F("5.3");
    doc.Siscomex = F("214.5");
    doc.OutrasDespesasImportacao = F("100");
    doc.Filial->AliquotaPIS = F("1.65");
    doc.Filial->AliquotaCOFINS = F("7.6");
    TImpostosItemDocumento *a = addImport(doc, {"10", 3, "1", 14, 10, 2.1, 9.65, 18, 0});
    TImpostosItemDocumento *b = addImport(doc, {"7.5", 2, "3", 16, 5, 2.1, 9.65, 18, 33.33, 0.65, 3});

    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    struct Fixed { const char *name; Fixed4 actual; const char *expected; };
    const Fixed fixed[] = {
        {"A ValorFOB", a->ValorFOB, "30"}, {"B ValorFOB", b->ValorFOB, "15"},
        {"A ValorFreteMoeda", a->ValorFreteMoeda, "25"}, {"B ValorFreteMoeda", b->ValorFreteMoeda, "75"},
        {"A ValorSeguroMoeda", a->ValorSeguroMoeda, "6"}, {"B ValorSeguroMoeda", b->ValorSeguroMoeda, "3"},
        {"A ValorCIFMoeda", a->ValorCIFMoeda, "61"}, {"B ValorCIFMoeda", b->ValorCIFMoeda, "93"},
        {"A ValorCIF", a->ValorCIF, "305"}, {"B ValorCIF", b->ValorCIF, "465"},
        {"A ValorCIFUnitario", a->ValorCIFUnitario, "101.6667"}, {"B ValorCIFUnitario", b->ValorCIFUnitario, "232.5"},
        {"A AliquotaII", a->AliquotaII, "14"}, {"A BaseII", a->BaseII, "305"},
        {"A ValorII", a->ValorII, "42.7"}, {"B ValorII", b->ValorII, "74.4"},
        {"A ValorFixo", a->ValorFixo, "84.9643"}, {"B ValorFixo", b->ValorFixo, "129.5357"},
        {"A ValorAduaneiro", a->ValorAduaneiro, "153"}, {"B ValorAduaneiro", b->ValorAduaneiro, "76.5"},
        {"A ValorOutrasImportacao", a->ValorOutrasImportacao, "39.6104"},
        {"B ValorOutrasImportacao", b->ValorOutrasImportacao, "60.3896"},
    };
    for (const Fixed &f : fixed)
        EXPECT_EQ(f.actual, F(f.expected)) << f.name;

    struct Money { const char *name; double actual; double expected; };
    const Money money[] = {
        {"A PrecoUnitarioImportacao", a->PrecoUnitarioImportacao, 50},
        {"A PrecoUnitarioSemVariacoes", a->PrecoUnitarioSemVariacoes(), 50}, {"A PrecoVenda", a->PrecoVenda(), 150},
        {"B PrecoUnitarioImportacao", b->PrecoUnitarioImportacao, 37.5}, {"B PrecoVenda", b->PrecoVenda(), 75},
        {"A BaseIPI", a->BaseIPI, 347.7}, {"A ValorIPI", a->ValorIPI, 34.77}, {"B ValorIPI", b->ValorIPI, 26.97},
        {"A BasePIS", a->BasePIS, 305}, {"A ValorPIS", a->ValorPIS, 6.405}, {"B ValorPIS", b->ValorPIS, 9.765},
        {"A BaseCOFINS", a->BaseCOFINS, 305}, {"A ValorCOFINS", a->ValorCOFINS, 29.4325},
        {"B ValorCOFINS", b->ValorCOFINS, 44.8725},
        {"A AliquotaPIS", a->AliquotaPIS, 2.1}, {"A AliquotaCOFINS", a->AliquotaCOFINS, 9.65},
        {"A BaseICMS", a->BaseICMS, 503.2718}, {"A ValorICMS", a->ValorICMS, 90.5889},
        {"B BaseICMS", b->BaseICMS, 500.3872}, {"B ValorICMS", b->ValorICMS, 90.0697},
        {"B AliquotaInterestadual", b->AliquotaInterestadual, 18}, {"B PercentualReducaoICMS", b->PercentualReducaoICMS, 33.33},
        {"A ValorFrete", a->ValorFrete, 130}, {"B ValorFrete", b->ValorFrete, 390},
        {"A ValorSeguro", a->ValorSeguro, 31.8}, {"B ValorSeguro", b->ValorSeguro, 15.9},
        {"A ValorOutrasDespesas", a->ValorOutrasDespesas, 203.1122}, {"B ValorOutrasDespesas", b->ValorOutrasDespesas, 318.9628},
        {"A AliquotaPISProprio", a->AliquotaPISProprio, 1.65}, {"A ValorPISProprio", a->ValorPISProprio, 5.0325},
        {"A AliquotaCOFINSProprio", a->AliquotaCOFINSProprio, 7.6}, {"A ValorCOFINSProprio", a->ValorCOFINSProprio, 23.18},
        {"B AliquotaPISProprio", b->AliquotaPISProprio, 0.65}, {"B ValorPISProprio", b->ValorPISProprio, 3.0225},
        {"B AliquotaCOFINSProprio", b->AliquotaCOFINSProprio, 3}, {"B ValorCOFINSProprio", b->ValorCOFINSProprio, 13.95},
    };
    for (const Money &m : money)
        EXPECT_DOUBLE_EQ(m.actual, m.expected) << m.name;

    // The fixed treatment of an import; the reduction chooses the ICMS CST.
    for (TImpostosItemDocumento *item : {a, b}) {
        EXPECT_EQ(item->TipoICMS, 1);
        EXPECT_EQ(item->ModoST, 0);
        EXPECT_EQ(item->CSTIPI, u"00"_s);
        EXPECT_EQ(item->CSTPIS, u"50"_s);
        EXPECT_EQ(item->CSTCOFINS, u"50"_s);
        EXPECT_EQ(item->CFOP, u"3102"_s);
        EXPECT_EQ(item->BaseST + item->ValorST + item->AliquotaST + item->PercentualMVA + item->PercentualReducaoST
                      + item->ValorCSLL,
                  0);
    }
    EXPECT_EQ(a->CSTICMS, u"00"_s);
    EXPECT_EQ(b->CSTICMS, u"20"_s);

    // Totals of the document.
    EXPECT_DOUBLE_EQ(doc.TotalPrecoVenda, 225);
    EXPECT_DOUBLE_EQ(doc.TotalICMS, 90.5889 + 90.0697);
    EXPECT_DOUBLE_EQ(doc.TotalBaseIPI, 347.7 + 539.4);
}

// The single-item figures: FOB unit 10 x 3 at 5 is FOB 30, unit price 50, line 150 (the
// freight and insurance shares stay out of the price).
TEST(TCalculoImpostosImportacao, PriceOfTheGoodsFromTheFOBValue)
{
    auto impostos = novaImportacao();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.FreteInternacional = F("40");
    doc.SeguroInternacional = F("3");
    TImpostosItemDocumento *item = addImport(doc, {"10", 3, "2"});
    impostos->Calcular();
    EXPECT_EQ(item->ValorFOB, F("30"));
    EXPECT_DOUBLE_EQ(item->PrecoUnitarioImportacao, 50);
    EXPECT_DOUBLE_EQ(item->PrecoVenda(), 150);
    EXPECT_EQ(item->ValorCIF, F("365"));   // (30 + 40 + 3) x 5
}

// Shares that do not divide evenly: the first item takes what is left over, so each set of
// shares adds up to its document amount.
TEST(TCalculoImpostosImportacao, SharesAddUpToTheDocumentAmounts)
{
    auto impostos = novaImportacao();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.FreteInternacional = F("100");
    doc.SeguroInternacional = F("10");
    doc.Siscomex = F("100");
    doc.OutrasDespesasImportacao = F("200");
    for (int i = 0; i < 3; ++i)
        addImport(doc, {"10", 1, "1"});
    impostos->Calcular();
    struct Case { const char *name; Fixed4 TImpostosItemDocumento::*field; Fixed4 whole; const char *first; const char *other; };
    const Case cases[] = {
        {"freight", &TImpostosItemDocumento::ValorFreteMoeda, doc.FreteInternacional, "33.3334", "33.3333"},
        {"insurance", &TImpostosItemDocumento::ValorSeguroMoeda, doc.SeguroInternacional, "3.3334", "3.3333"},
        {"Siscomex", &TImpostosItemDocumento::ValorFixo, doc.Siscomex, "33.3334", "33.3333"},
        // By CIF: the first item's CIF (233.334) holds its extra freight and insurance, the
        // others' 233.333 each: 66.6669 + 2 x 66.6666 is 200.0001, so the first gives 0.0001 back.
        {"other import expenses", &TImpostosItemDocumento::ValorOutrasImportacao, doc.OutrasDespesasImportacao,
         "66.6668", "66.6666"},
    };
    for (const Case &c : cases) {
        Fixed4 sum;
        for (const auto &item : *doc.Itens)
            sum += (*item).*c.field;
        EXPECT_EQ(sum, c.whole) << c.name;
        EXPECT_EQ((*doc.Itens->Items(0)).*c.field, F(c.first)) << c.name;
        EXPECT_EQ((*doc.Itens->Items(2)).*c.field, F(c.other)) << c.name;
    }
}

// A sum the shares divide by is zero: the calculation ends with an error naming it, and no
// item gets a figure.
TEST(TCalculoImpostosImportacao, ZeroSumsEndTheCalculation)
{
    const QString weights = u"A soma dos Pesos de Rateio dos itens é zero: não é possível ratear o Frete Internacional "
                            u"|TCalculoImpostosImportacao.Calcular|."_s;
    const QString fobs = u"A soma dos Valores FOB dos itens é zero: não é possível ratear o Seguro Internacional "
                         u"|TCalculoImpostosImportacao.Calcular|."_s;
    const QString cifs = u"A soma dos Valores CIF dos itens é zero: não é possível ratear a taxa do Siscomex e as "
                         u"Outras Despesas de Importação |TCalculoImpostosImportacao.Calcular|."_s;
    const QString quantity = u"[ITEM: 2] A Quantidade Vendida do item não foi informada: não é possível calcular o "
                             u"Valor CIF Unitário |TCalculoImpostosImportacao.Calcular|."_s;
    struct Case { const char *name; ImportItem a; ImportItem b; const char *rate; QString message; };
    const Case cases[] = {
        {"weights", {"10", 1, "0"}, {"20", 1, "0"}, "5", weights + u"\r\n"_s},
        {"FOB values", {"0", 1, "1"}, {"0", 1, "1"}, "5", fobs + u"\r\n"_s},
        {"FOB values and weights", {"0", 1, "0"}, {"0", 1, "0"}, "5", weights + u"\r\n"_s + fobs + u"\r\n"_s},
        {"CIF values (no exchange rate)", {"10", 1, "1"}, {"20", 1, "1"}, "0", cifs + u"\r\n"_s},
        {"an item without quantity", {"10", 1, "1"}, {"20", 0, "1"}, "5", quantity + u"\r\n"_s},
    };
    for (const Case &c : cases) {
        auto impostos = novaImportacao();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.FreteInternacional = F("100");
        doc.SeguroInternacional = F("10");
        doc.Siscomex = F("50");
        doc.TaxaCambio = F(c.rate);
        addImport(doc, c.a);
        TImpostosItemDocumento *second = doc.Itens->Add();
        second->Produto = std::make_unique<TImpostosProduto>();
        second->Produto->Importacao = std::make_unique<TImpostosImportacao>();
        second->ValorFOBUnitario = F(c.b.fob);
        if (c.b.quantity > 0)
            second->SetQuantidadeVendida(c.b.quantity);
        second->PesoRateio = F(c.b.weight);
        QString error;
        try {
            impostos->Calcular();
        } catch (const TLojaraException &e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_FALSE(impostos->Calculado) << c.name;
        for (const auto &item : *doc.Itens) {
            EXPECT_EQ(item->ValorFOB, Fixed4()) << c.name;
            EXPECT_EQ(item->ValorFreteMoeda, Fixed4()) << c.name;
            EXPECT_EQ(item->ValorCIF, Fixed4()) << c.name;
            EXPECT_EQ(item->ValorCIFUnitario, Fixed4()) << c.name;
            EXPECT_EQ(item->ValorFixo, Fixed4()) << c.name;
            EXPECT_EQ(item->PrecoVenda(), 0) << c.name;
            EXPECT_EQ(item->BaseICMS, 0) << c.name;
        }
    }
}

// The import goes on past the validation's messages; the facade reports them at the end.
TEST(TCalculoImpostosImportacao, ValidationMessagesDoNotStopIt)
{
    auto impostos = novaImportacao();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Parceiro = std::make_unique<TImpostosParceiro>();   // no key
    TImpostosItemDocumento *item = addImport(doc, {"10", 2, "1", 0, 0, 0, 0, 18});
    item->Produto->Importacao.reset();   // no import data: no duty, and a message
    QString error;
    try {
        impostos->Calcular();
    } catch (const TLojaraException &e) {
        error = e.Message();
    }
    EXPECT_EQ(error, u"É obrigatório informar a chave do Parceiro |TImpostosParceiro.Valida|.\r\n"
                     u"Houve erro na validação do Parceiro |FDocumento.Parceiro.Valida|.\r\n"
                     u"[ITEM: 1] É obrigatório informar os dados de Importação do Produto "
                     u"|TCalculoImpostosImportacao.Calcular|.\r\n"_s);
    EXPECT_FALSE(impostos->Calculado);
    EXPECT_EQ(item->ValorCIF, F("100"));
    EXPECT_EQ(item->ValorII, Fixed4());
    EXPECT_DOUBLE_EQ(item->ValorICMS, 18);
}

} // namespace
