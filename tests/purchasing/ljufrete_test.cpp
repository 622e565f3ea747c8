// The freight calculator on figures worked out by hand: each charging type, minimum and
// discount, vehicle capacity, items without transport, subsidies, the rounding remainder
// settled on one item so that the shares add up to the total, the validation messages, a
// weightless region order and an unknown charging letter, and the step log.
#include "foundation/ljumensagemvalidacao.h"
#include "platform/folders.h"
#include "purchasing/ljufrete.h"

#include <QDate>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Rounds to the nearest whole cent, halves away from zero, so amounts are compared and summed as
// integers: 3.34 + 3.33 + 3.33 becomes 334 + 333 + 333 = 1000, with no binary fraction left over.
qint64 Centavos(double x) { return std::llround(x * 100.0); }

// Filled by position in the case tables, so the field order is part of every case. A row that
// stops after the weight gets delivery type 2, product type 0 and no subsidy.
struct ItemCaso {
    QString chave;
    double quantidade;
    double valor;
    double peso;
    QString tipoEntrega = QStringLiteral("2");
    QString tipoProduto = QStringLiteral("0");
    double subsidioValor = 0;
};

// Also filled by position: {P, 3, 0, 0, 0, 50, 10, 0} means 3 per kg, a minimum of 50 and 10 % off
// with a threshold of 0. Rates left out stay at 0, which the validation cases rely on.
struct Politica {
    QString letra;
    double valPes = 0, valQtd = 0, valEnt = 0, perVen = 0, freMin = 0, perDes = 0, minDes = 0;
};

// By position, {1, 0, 0, 5, 70} reads as control type 1, quantity taken from the items, no vehicle
// capacity, region 5 and a band value of 70.
struct Dados {
    int tipoControle = 1;
    double quantidadeTotal = 0; // 0: the sum of the items' quantities
    double pesoMaximo = 0;
    int regiao = 0;
    double valorRegiao = 0;
};

// Builds a calculator that owns its policy and freight data but has not yet calculated or
// validated anything, so each test chooses which step to run.
std::unique_ptr<TCalculadorFrete> Monta(const Politica &p, const Dados &d,
                                        const std::vector<ItemCaso> &itens)
{
    auto calc = std::make_unique<TCalculadorFrete>();
    calc->Politica = std::make_unique<TPoliticaFrete>();
    calc->Politica->TipoCobranca = TPoliticaFrete::TipoCobrancaDeTexto(p.letra);
    calc->Politica->ValorPorPeso = p.valPes;
    calc->Politica->ValorPorQuantidade = p.valQtd;
    calc->Politica->ValorPorEntrega = p.valEnt;
    calc->Politica->PercentualVenda = p.perVen;
    calc->Politica->FreteMinimo = p.freMin;
    calc->Politica->PercentualDesconto = p.perDes;
    calc->Politica->MinimoDesconto = p.minDes;
    // This code shows up in the text expected for an unknown charging letter ("A política de frete
    // 7 ..."), so the two must change together.
    calc->Politica->Codigo = 7;
    calc->DadosFrete = std::make_unique<TDadosFrete>();
    TDadosFrete &dados = *calc->DadosFrete;
    dados.TipoControle = d.tipoControle;
    dados.PesoMaximoVeiculo = d.pesoMaximo;
    dados.Regiao = d.regiao;
    double soma = 0;
    for (const ItemCaso &i : itens) {
        dados.AdicionaItem(i.chave, i.tipoEntrega, i.tipoProduto, i.quantidade, i.subsidioValor, 0,
                           i.valor, i.peso, 0, 1, 0);
        soma += i.quantidade;
    }
    // Set after the loop because the fallback is the sum gathered there. With no items and no
    // explicit figure it stays 0, which is how the "dados" case provokes the message about the
    // total quantity.
    dados.QuantidadeTotal = d.quantidadeTotal > 0 ? d.quantidadeTotal : soma;
    // The band value goes straight onto the calculator, so region cases need no lookup. Left at 0,
    // it stands for a region without a band.
    calc->ValorRegiao = d.valorRegiao;
    return calc;
}

} // namespace

TEST(CalculadorFrete, FigurasDeCadaTipoDeCobranca)
{
    // The delivery count comes last because it has a default, which lets the cases with a single
    // load leave it out.
    struct Caso {
        const char *nome;
        Politica politica;
        Dados dados;
        std::vector<ItemCaso> itens;
        bool ok;
        qint64 total;                // cents
        // Needs one entry for each item when the case succeeds, since the check loop runs over
        // this list and uses the same index into the items. Failing cases leave it empty because
        // their shares are not read.
        std::vector<qint64> partes;  // cents, per item in key order
        double qtdEntrega = 1;
    };
    // Two totals are less obvious than their rates suggest. In the subsidy case two units at 1.00
    // give 2.00, but the first share drops to 0, so the total is 1.00. In the weightless region
    // case the band is 50.00, yet the calculation succeeds with a total of 0.
    const std::vector<Caso> casos = {
        // 2.5 per kg over 3 x 2 kg and 1 x 4 kg: 25.00 split 15.00 / 10.00.
        {"peso", {u"P"_s, 2.5}, {}, {{u"1"_s, 3, 10, 2}, {u"2"_s, 1, 10, 4}}, true, 2500, {1500, 1000}},
        // A minimum of 10.00 by quantity over three equal items: 3.33 each, the 0.01 left over
        // goes to one of them and the total stays 10.00.
        {"quantidade com resto", {u"Q"_s, 0, 1, 0, 0, 10}, {},
         {{u"1"_s, 1, 5, 1}, {u"2"_s, 1, 5, 1}, {u"3"_s, 1, 5, 1}}, true, 1000, {334, 333, 333}},
        // 30.00 raised to the minimum 50.00, then 10 % off from zero: 45.00.
        {"minimo com desconto", {u"P"_s, 3, 0, 0, 0, 50, 10, 0}, {}, {{u"1"_s, 10, 4, 1}}, true, 4500,
         {4500}},
        // 80.00 does not reach the discount threshold of 100.00.
        {"desconto nao alcancado", {u"P"_s, 8, 0, 0, 0, 0, 10, 100}, {}, {{u"1"_s, 10, 4, 1}}, true,
         8000, {8000}},
        // The band value 70.00 with neither minimum nor discount, split by weight.
        {"regiao", {u"R"_s, 0, 0, 0, 0, 100, 10, 0}, {1, 0, 0, 5, 70},
         {{u"1"_s, 3, 10, 2}, {u"2"_s, 1, 10, 4}}, true, 7000, {4200, 2800}},
        // Vehicle of 1000 kg: 2500 kg take three loads, 2004 kg two, 2006 kg three.
        {"capacidade 2500", {u"E"_s, 0, 0, 100}, {0, 0, 1000}, {{u"1"_s, 1, 10, 2500}}, true, 30000,
         {30000}, 3},
        {"capacidade 2004", {u"E"_s, 0, 0, 100}, {0, 0, 1000}, {{u"1"_s, 1, 10, 2004}}, true, 20000,
         {20000}, 2},
        {"capacidade 2006", {u"E"_s, 0, 0, 100}, {0, 0, 1000}, {{u"1"_s, 1, 10, 2006}}, true, 30000,
         {30000}, 3},
        // Under control type 1 the delivery is charged once whatever the loads.
        {"entrega unica", {u"E"_s, 0, 0, 100}, {1, 0, 1000}, {{u"1"_s, 1, 10, 2500}}, true, 10000,
         {10000}, 3},
        // A service item (product type 1) and a picked-up one (delivery 3) bear no freight; the
        // service item's weight still counts, so the material item takes the whole 20.00.
        {"sem transporte", {u"P"_s, 1}, {0},
         {{u"1"_s, 1, 10, 10}, {u"2"_s, 1, 10, 10, u"2"_s, u"1"_s}, {u"3"_s, 1, 10, 10, u"3"_s}}, true,
         2000, {2000, 0, 0}},
        // By sale value: validates, yields no freight.
        {"venda", {u"V"_s, 0, 0, 0, 5}, {}, {{u"1"_s, 1, 10, 1}}, true, 0, {0}},
        // A product-value subsidy of 50.00 over a share of 1.00 leaves that item at 0.
        {"subsidio maior que frete", {u"Q"_s, 0, 1}, {},
         {{u"1"_s, 1, 100, 1, u"2"_s, u"0"_s, 50}, {u"2"_s, 1, 100, 1}}, true, 100, {0, 100}},
        // A region order without weights: nothing to split by, every item at 0.
        {"regiao sem peso", {u"R"_s}, {1, 0, 0, 3, 50}, {{u"1"_s, 1, 10, 0}, {u"2"_s, 2, 10, 0}}, true,
         0, {0, 0}},
        // Failures: no region, no band, an unknown charging letter, a key that is not a number.
        {"regiao sem regiao", {u"R"_s}, {1, 0, 0, 0, 50}, {{u"1"_s, 1, 10, 1}}, false, 0, {}},
        {"regiao sem faixa", {u"R"_s}, {1, 0, 0, 5, 0}, {{u"1"_s, 1, 10, 1}}, false, 0, {}},
        {"letra desconhecida", {u"X"_s, 1, 1, 1}, {}, {{u"1"_s, 1, 10, 1}}, false, 0, {}},
        {"sem letra", {u""_s, 1, 1, 1}, {}, {{u"1"_s, 1, 10, 1}}, false, 0, {}},
        {"chave nao numerica", {u"P"_s, 1}, {}, {{u"A1"_s, 1, 10, 1}}, false, 100, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        auto calc = Monta(c.politica, c.dados, c.itens);
        EXPECT_EQ(calc->CalculeFrete(false), c.ok);
        // Checked for failing cases too. The non-numeric key fails with a total of 1.00 (1 kg at
        // 1.00), so the total is already in place when that key makes the calculation fail.
        EXPECT_EQ(Centavos(calc->DadosFrete->ValorTotalFrete), c.total);
        if (!c.ok) {
            // A refused calculation has to leave at least one message; the exact texts are covered
            // by the validation test below.
            EXPECT_GT(calc->Mensagens.Count(), 0);
            continue;
        }
        // The load count is independent of what is charged: with control type 1 the 2500 kg order
        // still counts 3 loads while paying 100.00 once.
        EXPECT_EQ(calc->DadosFrete->QtdEntrega, c.qtdEntrega);
        qint64 soma = 0;
        for (size_t i = 0; i < c.partes.size(); ++i) {
            // Shares are fetched by item key, not by position, so the result does not depend on
            // how the calculator orders its items.
            const qint64 parte = Centavos(calc->DadosFrete->ValorFreteItem(c.itens[i].chave));
            EXPECT_EQ(parte, c.partes[i]) << "item " << i;
            soma += parte;
        }
        // Holds for the subsidised case as well, because its total is the one left after the
        // subsidy: 0 + 100 = 100.
        EXPECT_EQ(soma, c.total);
    }
}

TEST(CalculadorFrete, ItensSemTransporteNaoContamNoValorNemNoPeso)
{
    // The three values differ (10, 7 and 5) so that the sum shows which items were counted: 10 is
    // the material item alone, while 17, 15 or 22 would mean another one had slipped in.
    auto calc = Monta({u"P"_s, 1}, {0},
                      {{u"1"_s, 1, 10, 10}, {u"2"_s, 1, 7, 10, u"2"_s, u"1"_s},
                       {u"3"_s, 1, 5, 10, u"3"_s}});
    ASSERT_TRUE(calc->CalculeFrete(false));
    EXPECT_DOUBLE_EQ(calc->DadosFrete->ValorTotalItens, 10);
    // The service item's 10 kg are included and the picked-up item's are not: 10 + 10 = 20.
    EXPECT_DOUBLE_EQ(calc->DadosFrete->PesoBruto, 20);
}

// Without subsidies the shares add up to the total to the cent, however the items split it.
TEST(CalculadorFrete, PartesSomamOTotalEmQualquerDivisao)
{
    // The fixed seed repeats the same sequence on each run, so the letter and round in the trace
    // identify a failing case. All rounds draw from this one generator, so adding or moving a draw
    // changes every case after it.
    QRandomGenerator rnd(20261214);
    // V is left out because it yields no freight to split.
    for (const QString &letra : {u"P"_s, u"E"_s, u"Q"_s, u"R"_s}) {
        for (int rodada = 0; rodada < 200; ++rodada) {
            SCOPED_TRACE(QStringLiteral("%1 rodada %2").arg(letra).arg(rodada).toStdString());
            std::vector<ItemCaso> itens;
            const int n = 1 + int(rnd.bounded(9));
            // Keys run downwards, so with three items they are added as 3, 2, 1 and insertion
            // order differs from key order. Quantities go in thirds from 1 to 13, which makes
            // uneven shares likely, and the small offsets keep value and weight above zero.
            for (int i = 0; i < n; ++i)
                itens.push_back({QString::number(n - i), 1 + double(rnd.bounded(37)) / 3,
                                 0.01 + double(rnd.bounded(100000)) / 100,
                                 0.001 + double(rnd.bounded(50000)) / 1000});
            // Between 0.01 and 1000.00, never zero, so each rate derived from it below is
            // positive. The same policy serves all four letters, with a discount from 0 to 14 %
            // and no threshold.
            const double valor = 0.01 + double(rnd.bounded(100000)) / 100;
            auto calc = Monta({letra, valor / 7, valor / 3, valor, 0, 0, double(rnd.bounded(15))},
                              {1, 0, 0, 4, valor}, itens);
            ASSERT_TRUE(calc->CalculeFrete(false));
            qint64 soma = 0;
            for (const ItemCaso &i : itens)
                soma += Centavos(calc->DadosFrete->ValorFreteItem(i.chave));
            // Both sides are whole cents, so the comparison is exact and a single lost or extra
            // cent fails.
            EXPECT_EQ(soma, Centavos(calc->DadosFrete->ValorTotalFrete));
        }
    }
}

TEST(CalculadorFrete, MensagensDeValidacao)
{
    // One expected message. The list is compared by position, so the order in which a validator
    // reports its messages is part of what is tested.
    struct Esperada {
        quint8 tipo;
        QString origem;
        QString texto;
    };
    const QString politica = u"TCalculadorFrete.ValidaPoliticaFrete"_s;
    const QString dados = u"TCalculadorFrete.ValidaDadosFrete"_s;
    // Item messages carry the item's own origin, although the case calls the calculator's
    // ValidaItensFrete.
    const QString item = u"TItemFrete.Valida"_s;
    struct Caso {
        const char *nome;
        Politica p;
        Dados d;
        std::vector<ItemCaso> itens;
        // Picks the validator to call, so each one runs alone and messages from the other steps do
        // not mix into the count.
        bool (TCalculadorFrete::*valida)();
        std::vector<Esperada> esperadas;
    };
    // In the "itens" case the first item has an empty key and zeros throughout, giving four
    // messages; the second lacks only its weight and gives one, with its key 12 in the text. The
    // peso, entrega and quantidade cases fail because their rate stays at 0.
    const std::vector<Caso> casos = {
        {"peso", {u"P"_s}, {}, {}, &TCalculadorFrete::ValidaPoliticaFrete,
         {{TMensagemValidacao::Aviso, politica, u"É obrigatório informar a coluna DFRE_VALPES para politica de frete \"Valor por Peso\"."_s}}},
        {"entrega", {u"E"_s}, {}, {}, &TCalculadorFrete::ValidaPoliticaFrete,
         {{TMensagemValidacao::Aviso, politica, u"É obrigatório informar a coluna DFRE_VALENT para politica de frete \"Valor por Entrega\"."_s}}},
        {"venda", {u"V"_s}, {}, {}, &TCalculadorFrete::ValidaPoliticaFrete,
         {{TMensagemValidacao::Aviso, politica, u"Cálculo por valor da venda ainda não implementado."_s}}},
        {"quantidade", {u"Q"_s}, {}, {}, &TCalculadorFrete::ValidaPoliticaFrete,
         {{TMensagemValidacao::Aviso, politica, u"É obrigatório informar a coluna DFRE_VALQTD para politica de frete \"Valor por Quantidade\"."_s}}},
        {"regiao", {u"R"_s}, {}, {}, &TCalculadorFrete::ValidaPoliticaFrete,
         {{TMensagemValidacao::Aviso, politica, u"O veículo selecionado usa política de frete de \"Valor por Região\", mas não foram encontradas faixas de frete para a região do cliente.\n\rFavor cadastrar no Lojara Commercer Vuvozizize em \"Principal >> Tabelas >> Fretes por Região e Peso\"."_s}}},
        {"letra", {u"Z"_s}, {}, {}, &TCalculadorFrete::ValidaPoliticaFrete,
         {{TMensagemValidacao::Aviso, politica, u"A política de frete 7 não tem um tipo de cobrança válido (V, E, P, Q ou R)."_s}}},
        {"dados", {u"R"_s}, {}, {}, &TCalculadorFrete::ValidaDadosFrete,
         {{TMensagemValidacao::Aviso, dados, u"O veículo selecionado usa a política de frete \"Valor por Região\", e o cliente não tem uma região cadastrada.\n\rFavor preencher a Região no Lojara Commerce Vuvozizize, em \"Principal >> Parceiro >> Cadastro >>> Endereços\"."_s},
          {TMensagemValidacao::Erro, dados, u"É obrigatório informar a quantidade total de itens."_s}}},
        {"itens", {u"P"_s, 1}, {1, 5}, {{u""_s, 0, 0, 0}, {u"12"_s, 1, 1, 0}},
         &TCalculadorFrete::ValidaItensFrete,
         {{TMensagemValidacao::Erro, item, u"Item:  É obrigatório informar a Chave do Item."_s},
          {TMensagemValidacao::Erro, item, u"Item:  É obrigatório informar a Quantidade do Item."_s},
          {TMensagemValidacao::Erro, item, u"Item:  É obrigatório informar o Valor do Item."_s},
          {TMensagemValidacao::Aviso, item, u"Item:  O produto usa a politica de frete \"Valor por Peso\", mas o produto não tem peso cadastrado, favor informa-lo em:\r\nPrincipal >> Produto >> Cadastro >>> Grade >>> Itens."_s},
          {TMensagemValidacao::Aviso, item, u"Item: 12 O produto usa a politica de frete \"Valor por Peso\", mas o produto não tem peso cadastrado, favor informa-lo em:\r\nPrincipal >> Produto >> Cadastro >>> Grade >>> Itens."_s}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        auto calc = Monta(c.p, c.d, c.itens);
        // Warnings alone are enough for a validator to return false, as most of these cases show.
        // The call also fills the message list, so it has to come before the count.
        EXPECT_FALSE((calc.get()->*c.valida)());
        // Stops the test on a different count, because the loop indexes the expected list by the
        // position of the actual message.
        ASSERT_EQ(calc->Mensagens.Count(), int(c.esperadas.size()));
        for (int i = 0; i < calc->Mensagens.Count(); ++i) {
            // The cast gives null for an entry of another message class, and the assertion after
            // it ends the test before the pointer is used.
            const auto *m = dynamic_cast<const TMensagemValidacao *>(calc->Mensagens.Item(i));
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->Tipo, c.esperadas[size_t(i)].tipo) << i;
            EXPECT_EQ(m->Origem, c.esperadas[size_t(i)].origem) << i;
            EXPECT_EQ(m->Mensagem, c.esperadas[size_t(i)].texto) << i;
        }
    }
}

TEST(CalculadorFrete, LogDosPassosSoComAChaveLigada)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Redirected before the log path is requested, so the log is written and looked for inside the
    // temporary directory.
    SetUserTemporaryFolder(pasta.path());
    const QString arquivo = TCalculadorFrete::ArquivoLog(QDate::currentDate());
    EXPECT_TRUE(arquivo.endsWith(QDate::currentDate().toString(u"/Log/dd_MM_yy"_s) + u"_Order.txt"_s))
        << arquivo.toStdString();

    // The run without logging has to come first: the absence of the file proves nothing once a
    // logged run has created it.
    Monta({u"P"_s, 2.5}, {}, {{u"1"_s, 3, 10, 2}, {u"2"_s, 1, 10, 4}})->CalculeFrete(false);
    EXPECT_FALSE(QFile::exists(arquivo));

    Monta({u"P"_s, 2.5}, {}, {{u"1"_s, 3, 10, 2}, {u"2"_s, 1, 10, 4}})->CalculeFrete(true);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    // Empty parts are skipped so that a final line break does not produce an empty last element,
    // which would spoil the check on the last line.
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Done as soon as the content is in memory and ahead of the next assertion, which could leave
    // the test early.
    SetUserTemporaryFolder(QString());
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_TRUE(linhas.first().endsWith(u" - CalculeFrete 1"_s)) << linhas.first().toStdString();
    // The figures follow from the order: 3 x 2 kg + 1 x 4 kg = 10 kg, at 2.5 per kg 25, split 15
    // and 10. The log numbers items from 0, while their keys are 1 and 2.
    for (const QString &fim : {u" - CalculeFrete CalculaPesoTotal 1"_s,
                               u" - CalculaPesoTotal DadosFrete.PesoBruto = 10"_s,
                               u" - CalculaValorTotalFrete Por peso = 25"_s,
                               u" - CalculaRateioItensFrete Item 0nValorFreteRateado ->  = 15"_s,
                               u" - CalculaRateioItensFrete Item 1nValorFreteRateado ->  = 10"_s,
                               u" - CalculaRateioItensFrete Valor Total de Frete -> 25"_s}) {
        // Only the end of a line is compared, so whatever precedes the step text is left open.
        // These steps may appear anywhere in the log; only the first and last lines are tied to a
        // position.
        EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(),
                                [&](const QString &l) { return l.endsWith(fim); }))
            << fim.toStdString();
    }
    EXPECT_TRUE(linhas.last().endsWith(u" - CalculeFrete CalculaRateioItensFrete 2"_s))
        << linhas.last().toStdString();
}
