// The tax engine's document model: defaults, refusing setters, the checks and their
// messages, the collector, totals and sums.
#include "documentos.h"
#include "pricing/ljuimpostosvalidacao.h"

#include <gtest/gtest.h>
#include <functional>
#include <random>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The collector is shared by the whole process, so messages outlive the test that caused them
// unless someone clears them. The test goes through its life: one object however often it is asked
// for, cleared, left without its list, destroyed and created again.
TEST(TImpostosValidacao, OneCollectorPerProcess)
{
    TImpostosValidacao *first = TImpostosValidacao::Create();
    EXPECT_EQ(TImpostosValidacao::Create(), first);
    // Instance only looks the object up, whereas Create makes it when there is none; the
    // difference shows after Destroy, where Instance gives null.
    EXPECT_EQ(TImpostosValidacao::Instance(), first);

    first->Inicializa();
    first->Adiciona(TMensagemValidacao::Erro, QString(), u"a"_s);
    first->Adiciona(TMensagemValidacao::Debug, QString(), u"depuração"_s);   // not kept
    // Two messages were added but one counts, because the Debug one is dropped on the way in and
    // not merely hidden when formatting.
    EXPECT_EQ(first->Mensagens->Count(), 1);
    EXPECT_TRUE(first->PossuiMensagens());
    first->Inicializa();
    EXPECT_FALSE(first->PossuiMensagens());
    EXPECT_EQ(first->Mensagens->Count(), 0);

    // Without a list: no messages, an empty text.
    first->Mensagens.reset();
    // Both calls have to cope with the missing list, since it is an owned pointer that can be
    // empty.
    EXPECT_FALSE(first->PossuiMensagens());
    EXPECT_EQ(first->Formata(10), QString());

    // From here on the pointer held in first is no longer valid, which is why the remaining checks
    // ask the class again. The last Create leaves an empty collector in place for the tests that
    // follow.
    TImpostosValidacao::Destroy();
    EXPECT_EQ(TImpostosValidacao::Instance(), nullptr);
    EXPECT_NE(TImpostosValidacao::Create(), nullptr);
    EXPECT_FALSE(TImpostosValidacao::Create()->PossuiMensagens());
}

// The messages are added out of order of severity, warning, error, information, error, so that the
// grouping done by Formata can be told apart from the order in which they arrived.
TEST(TImpostosValidacao, RotuloItemAndFormata)
{
    // The number is written without padding, whether it has one digit or two.
    EXPECT_EQ(TImpostosValidacao::RotuloItem(3), u"[ITEM: 3]"_s);
    EXPECT_EQ(TImpostosValidacao::RotuloItem(12), u"[ITEM: 12]"_s);

    TImpostosValidacao *collector = TImpostosValidacao::Create();
    collector->Inicializa();
    collector->Adiciona(TMensagemValidacao::Aviso, QString(), u"aviso"_s);
    collector->Adiciona(TMensagemValidacao::Erro, TImpostosValidacao::RotuloItem(2), u"erro do item"_s);
    collector->Adiciona(TMensagemValidacao::Informativo, QString(), u"informação"_s);
    collector->Adiciona(TMensagemValidacao::Erro, QString(), u"erro"_s);
    // Errors first (with their origin), then warnings, then information.
    EXPECT_EQ(collector->Formata(999), u"[ITEM: 2] erro do item\r\nerro\r\n\r\naviso\r\n\r\ninformação\r\n"_s);
    // Beyond the maximum: how many were left out.
    EXPECT_EQ(collector->Formata(2), u"[ITEM: 2] erro do item\r\n\r\naviso\r\n\r\nMais (2) mensagens..."_s);
}

// A refused value leaves the field as it was and adds exactly its message.
TEST(TImpostosModelo, RefusingSettersKeepTheOldValue)
{
    // One function serves both halves of a case: set(true) stores the valid value, and set(false)
    // tries the refused one on the same record. Values are read back as text so that numbers and
    // strings share one table.
    struct Case {
        const char *name;
        std::function<void(bool valid)> set;   // sets the valid value, or the refused one
        std::function<QString()> read;
        QString validText;
        QString message;
    };
    // These records are captured by reference in the table and shared by its cases, so they are
    // declared before it and have to outlive it.
    TImpostosItemDocumento item;
    TImpostosUF uf;
    TImpostosParceiro parceiro;
    TImpostosConfiguracoes configuracoes;
    // QString::number writes up to six significant digits without trailing zeros, so 12.5 reads
    // "12.5" and 3 reads "3", as the table expects.
    const auto number = [](double v) { return QString::number(v); };
    // A price is refused at 0 as well as below it. For the texts, blanks count as nothing: three
    // spaces are no state and one space is no key, but "0" is a valid key for sales to consumers,
    // so the check must not treat it as a number.
    const Case cases[] = {
        {"PrecoVenda 0", [&](bool v) { item.SetPrecoVenda(v ? 12.5 : 0); }, [&] { return number(item.PrecoVenda()); },
         u"12.5"_s, u"É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|."_s},
        {"PrecoVenda negative", [&](bool v) { item.SetPrecoVenda(v ? 12.5 : -3); },
         [&] { return number(item.PrecoVenda()); }, u"12.5"_s,
         u"É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|."_s},
        {"PrecoUnitarioSemVariacoes", [&](bool v) { item.SetPrecoUnitarioSemVariacoes(v ? 4.25 : 0); },
         [&] { return number(item.PrecoUnitarioSemVariacoes()); }, u"4.25"_s,
         u"É obrigatório informar o Preço Unitário sem Variações. "
         u"|TImpostosItemDocumento.SetPrecoUnitarioSemVariacoes|."_s},
        {"QuantidadeVendida", [&](bool v) { item.SetQuantidadeVendida(v ? 3 : 0); },
         [&] { return number(item.QuantidadeVendida()); }, u"3"_s,
         u"É obrigatório informar a Quantidade Vendida. |TImpostosItemDocumento.SetQuantidadeVendida|."_s},
        {"SiglaUF", [&](bool v) { uf.SetSiglaUF(v ? u"RS"_s : u"   "_s); }, [&] { return uf.SiglaUF(); }, u"RS"_s,
         u"É obrigatório informar uma sigla para o Estado |TImpostosUF.SetSiglaUF|."_s},
        {"ChaveParceiro", [&](bool v) { parceiro.SetChaveParceiro(v ? u"001000042"_s : QString()); },
         [&] { return parceiro.ChaveParceiro(); }, u"001000042"_s,
         u"É obrigatório informar a chave do Parceiro |TImpostosParceiro.SetChaveParceiro|."_s},
        {"ChaveParceiroVendaAoConsumidor",
         [&](bool v) { configuracoes.SetChaveParceiroVendaAoConsumidor(v ? u"0"_s : u" "_s); },
         [&] { return configuracoes.ChaveParceiroVendaAoConsumidor(); }, u"0"_s,
         u"É obrigatório informar a Chave de Venda ao Consumidor "
         u"|TImpostosConfiguracoes.SetChaveParceiroVendaAoConsumidor|."_s},
    };
    for (const Case &c : cases) {
        // The collector belongs to the process, so without this the messages of the previous case
        // would be compared too.
        pricingtest::LimpaMensagens();
        c.set(true);
        EXPECT_EQ(c.read(), c.validText) << c.name;
        EXPECT_TRUE(pricingtest::Mensagens().isEmpty()) << c.name;
        // The refused value comes second on purpose: the field then holds a known valid value, and
        // keeping it can be told apart from never having been set.
        c.set(false);
        EXPECT_EQ(c.read(), c.validText) << c.name;
        // Comparing the whole list proves that there is exactly one message, not just that the
        // expected one is among them.
        EXPECT_EQ(pricingtest::Mensagens(), QStringList{c.message}) << c.name;
    }
}

// Pins the values a record has before anyone fills it. Calculations start from these, so a changed
// default would alter every document that does not set the field itself.
TEST(TImpostosModelo, ConstructorsSetTheDefaults)
{
    const TImpostosConfiguracoes cfg;
    EXPECT_TRUE(cfg.AplicaRegrasUFDestino);
    EXPECT_EQ(cfg.TipoCalculo, 4);
    // These options all start switched off. They are joined in one check, so a failure tells that
    // one of them is on, but not which.
    EXPECT_FALSE(cfg.ClassificaSempre || cfg.ValidaEnquadramentoIPI || cfg.ValidaCEST || cfg.ContribuinteSomenteComIE
                 || cfg.ConsumidorFinalSempre || cfg.BaseDuplaComFCP);
    EXPECT_EQ(cfg.PercentualBaseIPITransferencia, 90);
    EXPECT_EQ(cfg.PercentualBaseIPITransferenciaEspecial, 90);
    EXPECT_TRUE(cfg.DestacaBaseSTNoTexto);

    const TImpostosUF uf;
    EXPECT_TRUE(uf.BaseDupla);
    EXPECT_FALSE(uf.PermiteDiferimento);

    const TImpostosEstaduais estaduais;
    EXPECT_TRUE(estaduais.Substituicao);
    EXPECT_EQ(estaduais.TipoICMS, 1);
    EXPECT_EQ(estaduais.TipoReducao, 2);
    EXPECT_EQ(estaduais.AbrangenciaReducaoST, 3);

    // A new nature is of type 9, which Saida counts as outgoing whatever the CFOP, and which
    // passes Valida as it stands.
    const TImpostosNatureza natureza;
    EXPECT_TRUE(natureza.CalculaICMS);
    EXPECT_EQ(natureza.Tipo, 9);

    const TImpostosFilial filial;
    EXPECT_TRUE(filial.ReducaoEspecial && filial.DestacaIPI && filial.PermiteCreditoSimples);
    EXPECT_EQ(filial.Regime, 0);
    EXPECT_EQ(filial.AliquotaCreditoSimples, Fixed4());

    // A new receiver has no key yet, so it does not pass Valida until SetChaveParceiro is given
    // one.
    const TImpostosParceiro parceiro;
    EXPECT_TRUE(parceiro.NaoContribuinte);
    EXPECT_EQ(parceiro.CodigoPais, 1058);
    EXPECT_EQ(parceiro.Finalidade, 4);
    EXPECT_EQ(parceiro.Tipo, 0);

    // The tax records exist from the start, but Importacao does not: whoever prepares an import
    // document has to create it.
    const TImpostosProduto produto;
    EXPECT_TRUE(produto.Federais && produto.EstaduaisOrigem && produto.EstaduaisDestino);
    EXPECT_FALSE(produto.Importacao || produto.CFOPsNatureza);

    // An item starts without a product. Adding it to a document is therefore not enough: Valida
    // reports the item until a product is assigned.
    const TImpostosItemDocumento item;
    EXPECT_EQ(item.TipoICMS, 1);
    EXPECT_TRUE(item.Comissao);
    EXPECT_FALSE(item.Produto);

    // The document owns its header records from construction, so they can be filled directly. The
    // destination establishment is the exception, being required only for a transfer.
    const TImpostosDocumento doc;
    EXPECT_TRUE(doc.IEIsentaAceita && doc.Rateia && doc.DestacaIPIDocumento);
    EXPECT_TRUE(doc.Filial && doc.Parceiro && doc.Natureza && doc.UFOrigem && doc.UFDestino && doc.Itens);
    EXPECT_FALSE(doc.FilialDestino);
}

// Checks each record on its own, both the answer and the messages, because the two do not always
// agree: a product can add a message and still answer true.
TEST(TImpostosModelo, ValidaOfTheRecords)
{
    struct Case {
        const char *name;
        std::function<bool()> valida;
        bool expected;
        QStringList messages;
    };
    // Types 14 and 15 are neighbours with opposite results: 14 is the import nature and is
    // accepted, 15 stands for a nature not informed. A state of the issuer made only of spaces is
    // refused like an empty one.
    const Case cases[] = {
        {"state without abbreviation", [] { return TImpostosUF().Valida(); }, false,
         {u"É obrigatório informar uma sigla para o Estado |TImpostosUF.Valida|."_s}},
        {"state", [] { TImpostosUF uf; uf.SetSiglaUF(u"EX"_s); return uf.Valida(); }, true, {}},
        {"issuer without state", [] { TImpostosFilial f; f.UF = u"  "_s; return f.Valida(); }, false,
         {u"É obrigatório informar um estado para a Filial |TImpostosFilial.Valida|."_s}},
        {"receiver without key", [] { return TImpostosParceiro().Valida(); }, false,
         {u"É obrigatório informar a chave do Parceiro |TImpostosParceiro.Valida|."_s}},
        {"nature not informed", [] { TImpostosNatureza n; n.Tipo = 15; return n.Valida(); }, false,
         {u"É obrigatório informar o Tipo da Natureza |TImpostosNatureza.Valida|."_s}},
        {"import nature", [] { TImpostosNatureza n; n.Tipo = 14; return n.Valida(); }, true, {}},
        {"federal taxes", [] { return TImpostosFederais().Valida(); }, true, {}},
        {"service without its records",
         [] {
             // Both records are removed to show that the check does not stop at the first gap: two
             // messages are expected, the federal one first.
             TImpostosProdutoServico s;
             s.Federais.reset();
             s.EstaduaisOrigem.reset();
             return s.Valida();
         },
         false,
         {u"É obrigatório informar os Impostos Federais |TImpostosProdutoServico.Valida|."_s,
          u"É obrigatório informar os Impostos Estaduais |TImpostosProdutoServico.Valida|."_s}},
        // A product answers true; its findings still reach the collector.
        {"product without federal taxes",
         [] {
             // The message carries the name TImpostosProdutoServico even though the record is a
             // product, so the text alone does not tell which of the two was checked.
             TImpostosProduto p;
             p.Federais.reset();
             return p.Valida();
         },
         true, {u"É obrigatório informar os Impostos Federais |TImpostosProdutoServico.Valida|."_s}},
    };
    for (const Case &c : cases) {
        pricingtest::LimpaMensagens();
        // Valida has to run before the messages are read in the next line, as it is what puts them
        // in the collector.
        EXPECT_EQ(c.valida(), c.expected) << c.name;
        EXPECT_EQ(pricingtest::Mensagens(), c.messages) << c.name;
    }
}

// Covers the document's own records, the transfer rule and the products of the items. A header
// fault has to be reported even when all items are fine, and an item fault even when the header
// is.
TEST(TImpostosDocumento, ValidaChecksTheHeaderAndEveryProduct)
{
    struct Case {
        const char *name;
        std::function<void(TImpostosDocumento &)> change;
        bool expected;
        QStringList messages;
    };
    // Adds an ordinary item and then replaces its product with a service. The item is returned so
    // that a case can go on to damage it.
    const auto service = [](TImpostosDocumento &doc) {
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        item->Produto = std::make_unique<TImpostosProdutoServico>();
        return item;
    };
    const Case cases[] = {
        {"no items", [](TImpostosDocumento &) {}, true, {}},
        {"valid items", [](TImpostosDocumento &doc) { pricingtest::AdicionaItens(doc, {10, 20}); }, true, {}},
        {"no issuer, valid items",
         [](TImpostosDocumento &doc) {
             pricingtest::AdicionaItens(doc, {10});
             doc.Filial.reset();
         },
         false, {u"É obrigatório informar a Filial do Documento |TImpostosDocumento.Valida|."_s}},
        {"every header record missing, in order",
         [](TImpostosDocumento &doc) {
             // The records are removed in exactly the reverse of the order in which the messages
             // are expected, so that order can only come from Valida. UFDestino is not among them,
             // since a missing destination state is filled in and not refused.
             doc.Itens.reset();
             doc.UFOrigem.reset();
             doc.Natureza.reset();
             doc.Parceiro.reset();
             doc.Filial.reset();
         },
         false,
         {u"É obrigatório informar a Filial do Documento |TImpostosDocumento.Valida|."_s,
          u"É obrigatório informar o Parceiro do Documento |TImpostosDocumento.Valida|."_s,
          u"É obrigatório informar a Natureza do Documento |TImpostosDocumento.Valida|."_s,
          u"É obrigatório informar o Estado de Origem do Documento |TImpostosDocumento.Valida|."_s,
          u"A lista de itens do Documento não foi criada |TImpostosDocumento.Valida|."_s}},
        {"transfer without destination establishment", [](TImpostosDocumento &doc) { doc.Natureza->Tipo = 8; }, false,
         {u"É obrigatório informar a Filial de Destino do Documento para Saída via Transferência "
          u"|TImpostosDocumento.Valida|."_s}},
        {"transfer",
         [](TImpostosDocumento &doc) {
             doc.Natureza->Tipo = 8;
             // A newly built establishment is enough: for a transfer the document asks that the
             // destination exists, without requiring anything to be filled in here.
             doc.FilialDestino = std::make_unique<TImpostosFilial>();
         },
         true, {}},
        {"service without federal taxes",
         [&](TImpostosDocumento &doc) {
             pricingtest::AdicionaItens(doc, {10});
             // The first item is sound and the second is not, so the check has to go past the
             // first. The service answers false and the document passes that on; unlike a missing
             // product, this message carries no item label.
             service(doc)->Produto->Federais.reset();
         },
         false, {u"É obrigatório informar os Impostos Federais |TImpostosProdutoServico.Valida|."_s}},
        {"item without product",
         [](TImpostosDocumento &doc) {
             pricingtest::AdicionaItens(doc, {10});
             // Add gives a bare item, without the product that the test helper supplies. The label
             // counts from 1, so the second item is reported as [ITEM: 2].
             doc.Itens->Add()->SetPrecoVenda(5);
         },
         false, {u"[ITEM: 2] É obrigatório informar o Produto do Item |TImpostosDocumento.Valida|."_s}},
    };
    for (const Case &c : cases) {
        // A new document for each case, because the changes remove records that a later case
        // needs.
        auto impostos = pricingtest::NovaVenda();
        c.change(*impostos->Documento);
        // Cleared after the change and not before it, so that only what Valida itself reports is
        // compared, and nothing added while the document was being prepared.
        pricingtest::LimpaMensagens();
        EXPECT_EQ(impostos->Documento->Valida(), c.expected) << c.name;
        EXPECT_EQ(pricingtest::Mensagens(), c.messages) << c.name;
    }
}

// Valida does more than check: it also fills a missing destination state from the origin. Code
// that reads UFDestino may rely on it only after the call.
TEST(TImpostosDocumento, MissingDestinationStateBecomesACopyOfTheOrigin)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    // The origin gets a recognisable abbreviation and rate, so that a copy can be told apart from
    // a newly built state with its defaults.
    doc.UFOrigem->SetSiglaUF(u"PR"_s);
    doc.UFOrigem->AliquotaInterna = 19.5;
    doc.UFDestino.reset();
    EXPECT_TRUE(doc.Valida());
    // Must stop the test on failure, since the next lines use the pointer.
    ASSERT_TRUE(doc.UFDestino);
    EXPECT_NE(doc.UFDestino.get(), doc.UFOrigem.get());   // each record owned once
    EXPECT_EQ(doc.UFDestino->SiglaUF(), u"PR"_s);
    EXPECT_EQ(doc.UFDestino->AliquotaInterna, 19.5);
}

// Decides whether a document is outgoing from the type alone where the type settles it, and
// otherwise from the first digit of the internal CFOP.
TEST(TImpostosNatureza, Saida)
{
    struct Case { quint8 tipo; const char *cfop; bool saida; };
    // Type 7 is outgoing even with CFOP 1102, and type 0 incoming even with 5102, so for those
    // types the CFOP is ignored. For the others an empty CFOP counts as outgoing, and so does an
    // unknown type such as 200 when its CFOP starts with 5.
    const Case cases[] = {
        {1, "", true}, {3, "", true}, {6, "", true}, {7, "1102", true}, {8, "", true}, {9, "", true}, {10, "", true},
        {0, "5102", false}, {2, "", false}, {4, "", false}, {13, "", false}, {14, "", false},
        // The others: incoming when the internal CFOP starts with 1 or 2.
        {5, "1102", false}, {5, "2102", false}, {5, "5102", true}, {5, "", true},
        {11, "2949", false}, {12, "6949", true}, {15, "1949", false}, {16, "", true}, {200, "5949", true},
    };
    for (const Case &c : cases) {
        TImpostosNatureza natureza;
        natureza.Tipo = c.tipo;
        natureza.CFOPInterno = QString::fromLatin1(c.cfop);
        // The type is converted to int for the message, because a quint8 would be printed as a
        // character.
        EXPECT_EQ(natureza.Saida(), c.saida) << int(c.tipo) << ' ' << c.cfop;
    }
}

// Uses two products and a service, with figures chosen so that each way of adding up wrongly gives
// a different number.
TEST(TImpostosDocumento, TotalsAreSumsOfTheItems)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    TImpostosItemDocumento *a = pricingtest::AdicionaItem(doc, 100);
    // The third argument puts the item in promotion; as the only one, its 50 is the whole of
    // TotalPromocao.
    TImpostosItemDocumento *b = pricingtest::AdicionaItem(doc, 50, true);
    TImpostosItemDocumento *s = pricingtest::AdicionaItem(doc, 30);
    s->Produto = std::make_unique<TImpostosProdutoServico>();   // a service

    doc.TotalizaValores();
    // Each call has to start again from 0; otherwise the total would be 360 instead of 180.
    doc.TotalizaValores();   // totalled again: nothing doubles
    EXPECT_EQ(doc.TotalPrecoVenda, 180);
    EXPECT_EQ(doc.TotalProdutos, 150);
    EXPECT_EQ(doc.TotalServicos, 30);
    EXPECT_EQ(doc.TotalPromocao, 50);

    // Tax totals: the positive values of the product items only.
    a->BaseICMS = 100;  b->BaseICMS = 50;    s->BaseICMS = 30;
    // The negative value and the service drop out and leave 18. Adding everything would give 18 -
    // 1 + 5 = 22.
    a->ValorICMS = 18;  b->ValorICMS = -1;   s->ValorICMS = 5;
    a->BaseST = 0;      b->BaseST = 70;
    a->ValorST = 3.6;   b->ValorST = 1.4;
    a->BaseIPI = 100;   a->ValorIPI = 10;
    a->ValorCreditoSimples = 1.25;           b->ValorCreditoSimples = 0.62;
    // The negative figure is left out, not set off against the other: the total is 2, where a
    // plain sum would be 0.
    a->ValorDIFALOrigem = -2;                b->ValorDIFALOrigem = 2;
    a->BaseDIFAL = 100; a->ValorDIFALDestino = 6; a->ValorFCPDestino = 2; a->ValorFCP = 1;
    // The service's 9 must not count, so the total stays at 8.
    a->BaseSTRetido = 80;   a->ValorSTRetido = 8;   s->ValorSTRetido = 9;
    // A stale total from an earlier run; if it were not reset, the result would be 1004 instead of
    // 5.
    doc.TotalST = 999;   // cleared first
    doc.TotalizaImpostos();
    EXPECT_EQ(doc.TotalBaseICMS, 150);
    EXPECT_EQ(doc.TotalICMS, 18);
    EXPECT_EQ(doc.TotalBaseST, 70);
    EXPECT_DOUBLE_EQ(doc.TotalST, 5.0);
    EXPECT_EQ(doc.TotalBaseIPI, 100);
    EXPECT_EQ(doc.TotalIPI, 10);
    EXPECT_DOUBLE_EQ(doc.TotalCreditoSimples, 1.87);
    EXPECT_EQ(doc.TotalDIFALOrigem, 2);
    EXPECT_EQ(doc.TotalBaseDIFAL, 100);
    EXPECT_EQ(doc.TotalDIFALDestino, 6);
    EXPECT_EQ(doc.TotalFCPDestino, 2);
    EXPECT_EQ(doc.TotalFCP, 1);
    EXPECT_EQ(doc.TotalBaseSTRetido, 80);
    EXPECT_EQ(doc.TotalSTRetido, 8);
}

// Over generated documents each tax total is the sum of the product items' positive values
// (services and negative figures left out), and the value totals add up.
TEST(TImpostosDocumento, TotalsOverGeneratedDocuments)
{
    using Field = double TImpostosItemDocumento::*;
    // Pairs an item field with the document total it feeds, as pointers to members, so one loop
    // can fill, sum and compare them all. A new tax total needs one more line in the table below.
    struct Total { Field item; double TImpostosDocumento::*total; };
    const Total totals[] = {
        {&TImpostosItemDocumento::BaseICMS, &TImpostosDocumento::TotalBaseICMS},
        {&TImpostosItemDocumento::ValorICMS, &TImpostosDocumento::TotalICMS},
        {&TImpostosItemDocumento::BaseST, &TImpostosDocumento::TotalBaseST},
        {&TImpostosItemDocumento::ValorST, &TImpostosDocumento::TotalST},
        {&TImpostosItemDocumento::BaseIPI, &TImpostosDocumento::TotalBaseIPI},
        {&TImpostosItemDocumento::ValorIPI, &TImpostosDocumento::TotalIPI},
        {&TImpostosItemDocumento::ValorCreditoSimples, &TImpostosDocumento::TotalCreditoSimples},
        {&TImpostosItemDocumento::ValorDIFALOrigem, &TImpostosDocumento::TotalDIFALOrigem},
        {&TImpostosItemDocumento::BaseDIFAL, &TImpostosDocumento::TotalBaseDIFAL},
        {&TImpostosItemDocumento::ValorDIFALDestino, &TImpostosDocumento::TotalDIFALDestino},
        {&TImpostosItemDocumento::ValorFCPDestino, &TImpostosDocumento::TotalFCPDestino},
        {&TImpostosItemDocumento::ValorFCP, &TImpostosDocumento::TotalFCP},
        {&TImpostosItemDocumento::BaseSTRetido, &TImpostosDocumento::TotalBaseSTRetido},
        {&TImpostosItemDocumento::ValorSTRetido, &TImpostosDocumento::TotalSTRetido},
    };
    // The seed is fixed, so a failing run can be repeated with the same documents.
    std::mt19937 random(4711);
    // The item count includes 0, so empty documents are tried as well. The amounts run from
    // -500.00 to 2000.00, which makes about one in five negative, and the coin gives a chance of
    // one in four.
    std::uniform_int_distribution<int> itemCount(0, 8), cents(-50000, 200000), coin(0, 3);
    for (int run = 0; run < 200; ++run) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        std::vector<double> expected(std::size(totals), 0.0);
        double products = 0, services = 0, promotion = 0;
        const int count = itemCount(random);
        for (int i = 0; i < count; ++i) {
            // The shift keeps the price positive, from 0.01 for the lowest draw to 2500.01 for the
            // highest, because SetPrecoVenda refuses 0 and less.
            const double price = (cents(random) + 50001) / 100.0;
            TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, price, coin(random) == 0);
            const bool service = coin(random) == 0;
            if (service)
                item->Produto = std::make_unique<TImpostosProdutoServico>();
            (service ? services : products) += price;
            // Reads the flag from the item instead of remembering the draw, so the expectation
            // follows what the item really holds.
            if (item->EmPromocao)
                promotion += price;
            for (size_t t = 0; t < std::size(totals); ++t) {
                // Services and negative values are written to the item too, and only the
                // expectation leaves them out; the document has to do the filtering itself.
                const double value = cents(random) / 100.0;
                (*item).*totals[t].item = value;
                if (!service && value > 0)
                    expected[t] += value;
            }
        }
        doc.TotalizaImpostos();
        doc.TotalizaValores();
        for (size_t t = 0; t < std::size(totals); ++t)
            EXPECT_DOUBLE_EQ(doc.*totals[t].total, expected[t]) << "run " << run << ", total " << t;
        EXPECT_DOUBLE_EQ(doc.TotalProdutos, products) << run;
        EXPECT_DOUBLE_EQ(doc.TotalServicos, services) << run;
        EXPECT_DOUBLE_EQ(doc.TotalPromocao, promotion) << run;
        // The two ways of adding the prices, the stored total and the sum computed on demand, must
        // agree, and the stored one covers products and services together.
        EXPECT_DOUBLE_EQ(doc.TotalPrecoVenda, doc.SomaPrecoVenda()) << run;
    }
}

// Unlike the tax totals, these sums take every item and keep the sign. The Soma methods for
// freight, insurance, other expenses, discount and fixed value store their result in the document,
// while those for price, weight, CIF and FOB return it.
TEST(TImpostosDocumento, SumsAndItemPorChave)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    TImpostosItemDocumento *a = pricingtest::AdicionaItem(doc, 10.10);
    TImpostosItemDocumento *b = pricingtest::AdicionaItem(doc, 20.20);
    a->ValorFrete = 1.5;   b->ValorFrete = 2.25;
    // 0.1 and 0.2 have no exact binary form, so their sum is compared with a tolerance further
    // down, while 1.5 + 2.25 can be compared exactly.
    a->ValorSeguro = 0.1;  b->ValorSeguro = 0.2;
    a->ValorOutrasDespesas = 3;  b->ValorOutrasDespesas = 4;
    a->ValorDescontoAcrescimo = -1;  b->ValorDescontoAcrescimo = -2;
    // Raw units are ten-thousandths: 12345 is 1.2345 and 54321 is 5.4321, together 6.6666. The
    // weights work likewise: 10001 + 29999 = 40000 raw, which is exactly 4.
    a->ValorFixo = Fixed4::FromRaw(12345);  b->ValorFixo = Fixed4::FromRaw(54321);
    a->PesoRateio = Fixed4::FromRaw(10001); b->PesoRateio = Fixed4::FromRaw(29999);
    a->ValorCIF = Fixed4::FromRaw(1);       b->ValorCIF = Fixed4::FromRaw(2);
    // The negative value counts here: -5 + 7 = 2 raw units.
    a->ValorFOB = Fixed4::FromRaw(-5);      b->ValorFOB = Fixed4::FromRaw(7);
    doc.SomaFrete();
    doc.SomaSeguro();
    doc.SomaOutrasDespesas();
    doc.SomaDescontoAcrescimo();
    doc.SomaValorFixo();
    EXPECT_EQ(doc.Frete, 3.75);
    EXPECT_DOUBLE_EQ(doc.Seguro, 0.3);
    EXPECT_EQ(doc.OutrasDespesas, 7);
    EXPECT_EQ(doc.DescontoAcrescimo, -3);
    EXPECT_DOUBLE_EQ(doc.ValorFixo, 6.6666);
    EXPECT_DOUBLE_EQ(doc.SomaPrecoVenda(), 30.30);
    EXPECT_EQ(doc.SomaPesoRateio(), Fixed4::FromInteger(4));
    EXPECT_EQ(doc.SomaCIF(), Fixed4::FromRaw(3));
    EXPECT_EQ(doc.SomaFOB(), Fixed4::FromRaw(2));

    // The last item with the key; none for an unknown key.
    TImpostosItemDocumento *repeated = pricingtest::AdicionaItem(doc, 5);
    // Gives the third item the key of the first, so the search has two candidates and must settle
    // on the later one.
    repeated->Chave = a->Chave;
    EXPECT_EQ(doc.ItemPorChave(a->Chave), repeated);
    EXPECT_EQ(doc.ItemPorChave(b->Chave), b);
    // An unknown key gives a null pointer and not an error, so a caller has to test the result
    // before using it.
    EXPECT_EQ(doc.ItemPorChave(u"999"_s), nullptr);
}

} // namespace
