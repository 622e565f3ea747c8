// The facade: when a document is calculated, which calculator runs, and how the collected
// messages end a calculation.
#include "documentos.h"
#include "foundation/ljulojaraexception.h"
#include "pricing/ljucalculoimpostosimportacao.h"
#include "pricing/ljucalculoimpostosvenda.h"

#include <gtest/gtest.h>
#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The text of the error Calcular raises; empty when it raises none.
QString calculationError(TImpostos &impostos)
{
    try {
        impostos.Calcular();
    } catch (const TLojaraException &e) {
        return e.Message();
    }
    return QString();
}

TEST(TImpostos, ADocumentWithoutItemsIsNotCalculated)
{
    auto impostos = pricingtest::NovaVenda();
    impostos->Documento->Parceiro.reset();   // not even checked
    EXPECT_NO_THROW(impostos->Calcular());
    EXPECT_FALSE(impostos->Calculado);
    EXPECT_FALSE(impostos->Calculadora);
}

TEST(TImpostos, TheNatureChoosesTheCalculator)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.IgnoraAliquotaZero = true;
    pricingtest::AdicionaItens(doc, {10});
    impostos->Calcular();
    EXPECT_TRUE(impostos->Calculado);
    EXPECT_TRUE(dynamic_cast<TCalculoImpostosVenda *>(impostos->Calculadora.get()));
    EXPECT_EQ(impostos->Calculadora->FDocumento, &doc);
    EXPECT_EQ(impostos->Calculadora->FConfiguracoes, impostos->Configuracoes.get());

    doc.Natureza->Tipo = 14;
    TImpostosItemDocumento &item = *doc.Itens->Items(0);
    item.ValorFOBUnitario = Fixed4::FromInteger(10);
    item.PesoRateio = Fixed4::FromInteger(1);
    item.Produto->Importacao = std::make_unique<TImpostosImportacao>();
    doc.TaxaCambio = Fixed4::FromInteger(5);
    impostos->Calcular();
    EXPECT_TRUE(impostos->Calculado);
    EXPECT_TRUE(dynamic_cast<TCalculoImpostosImportacao *>(impostos->Calculadora.get()));
}

// Every message ends the calculation with one error listing them all; fixing the document
// and calculating again starts without the first calculation's messages.
TEST(TImpostos, MessagesEndTheCalculationAndDoNotCarryOver)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.IgnoraAliquotaZero = true;
    pricingtest::AdicionaItens(doc, {10, 20});
    doc.Parceiro = std::make_unique<TImpostosParceiro>();   // no key
    doc.Natureza->Tipo = 15;
    EXPECT_EQ(calculationError(*impostos),
              u"É obrigatório informar a chave do Parceiro |TImpostosParceiro.Valida|.\r\n"
              u"Houve erro na validação do Parceiro |FDocumento.Parceiro.Valida|.\r\n"
              u"É obrigatório informar o Tipo da Natureza |TImpostosNatureza.Valida|.\r\n"
              u"Houve erro na validação da Natureza |FDocumento.Natureza.Valida|.\r\n"_s);
    EXPECT_FALSE(impostos->Calculado);

    doc.Parceiro->SetChaveParceiro(u"001000123"_s);
    doc.Natureza->Tipo = 9;
    EXPECT_EQ(calculationError(*impostos), QString());
    EXPECT_TRUE(impostos->Calculado);
    EXPECT_FALSE(TImpostosValidacao::Create()->PossuiMensagens());
}

// A value refused while the document was filled fails the calculation: the item would
// otherwise be calculated with the value it kept.
TEST(TImpostos, ARefusedValueFailsTheCalculation)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.IgnoraAliquotaZero = true;
    pricingtest::AdicionaItens(doc, {10});
    impostos->Calcular();
    ASSERT_TRUE(impostos->Calculado);

    doc.Itens->Items(0)->SetPrecoVenda(0);
    EXPECT_EQ(calculationError(*impostos),
              u"É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|.\r\n"_s);
    EXPECT_FALSE(impostos->Calculado);
    EXPECT_EQ(doc.Itens->Items(0)->PrecoVenda(), 10);

    // The refusal belonged to that calculation.
    EXPECT_EQ(calculationError(*impostos), QString());
    EXPECT_TRUE(impostos->Calculado);
}

// An error that is not a message reaches the caller as it was raised, Calculado false.
TEST(TImpostos, OtherErrorsPassUnchanged)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    pricingtest::AdicionaItens(doc, {10});
    doc.Natureza->Tipo = 14;
    TImpostosItemDocumento &item = *doc.Itens->Items(0);
    item.Produto->Importacao = std::make_unique<TImpostosImportacao>();
    item.PesoRateio = Fixed4::FromInteger(1);
    item.ValorFOBUnitario = Fixed4::FromInteger(100000000);
    doc.TaxaCambio = Fixed4::FromInteger(100000000);   // a CIF value beyond the fixed-point range
    EXPECT_THROW(impostos->Calcular(), EOverflow);
    EXPECT_FALSE(impostos->Calculado);
}

TEST(TImpostos, AMissingDocumentIsReported)
{
    auto impostos = pricingtest::NovaVenda();
    impostos->Documento.reset();
    EXPECT_EQ(calculationError(*impostos),
              u"É obrigatório informar o Documento para calcular os Impostos |TCalculoImpostosClass.Valida|.\r\n"_s);
    EXPECT_FALSE(impostos->Calculado);
}

} // namespace
