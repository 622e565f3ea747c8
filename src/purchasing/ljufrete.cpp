/*
 * Works out the freight of a set of items from a charging policy and spreads it over them.
 * CalculeFrete drives the stages, which hand their figures on through the shared DadosFrete: gross
 * weight, number of deliveries, total freight, minimum, discount, then the items' value and each
 * one's share. Three validations can stop the run, leaving their reasons in Mensagens. At the end
 * the shares are settled to the cent and the total is replaced by their sum after subsidies. Items
 * go in through AdicionaItem beforehand, and ValorFreteItem reads the shares afterwards.
 */
#include "purchasing/ljufrete.h"

#include "foundation/ljufnger_geral.h"
#include "platform/folders.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double R2(double x) { return ArredondaDecimais(x, 2); }
double T0(double x) { return TruncaDecimais(x, 0); }
// Rounded figures are compared on whole cents, never as raw doubles.
qint64 Centavos(double x) { return std::llround(x * 100.0); }

// Gives the shortest digits that read back as the same double, so the log shows unrounded sums as
// they are.
QString Numero(double x) { return QLocale().toString(x, 'g', QLocale::FloatingPointShortest); }

const QString kOrigemPolitica = QStringLiteral("TCalculadorFrete.ValidaPoliticaFrete");
const QString kOrigemDados = QStringLiteral("TCalculadorFrete.ValidaDadosFrete");
const QString kOrigemItem = QStringLiteral("TItemFrete.Valida");

// The item with the largest ValorFrete (the first of equals in list order).
TItemFrete *MaiorFrete(std::vector<std::unique_ptr<TItemFrete>> &itens)
{
    // Stays null for an empty list; the callers ask only when a sum of the items is above zero,
    // which needs at least one item.
    TItemFrete *maior = nullptr;
    for (auto &item : itens)
        if (!maior || item->ValorFrete() > maior->ValorFrete())
            maior = item.get();
    return maior;
}

// Puts the items back in ascending order of their keys' integer values.
void OrdenaPorChave(std::vector<std::unique_ptr<TItemFrete>> &itens)
{
    // Compares numbers, not text, so key 9 comes before key 10. ValidaItensFrete has already
    // refused keys that are not integers, which would all convert to 0 here. Items with equal keys
    // keep their relative order.
    std::stable_sort(itens.begin(), itens.end(), [](const auto &a, const auto &b) {
        return a->Chave.trimmed().toLongLong() < b->Chave.trimmed().toLongLong();
    });
}

} // namespace

// Only the first letter after trimming counts, in either case, so " entrega" gives Entrega. Empty
// or unknown text gives Indefinida, which ValidaPoliticaFrete then refuses.
TPoliticaFrete::TipoCobrancaFrete TPoliticaFrete::TipoCobrancaDeTexto(const QString &texto)
{
    const QString letra = texto.trimmed().left(1).toUpper();
    if (letra == u"V") return Venda;
    if (letra == u"E") return Entrega;
    if (letra == u"P") return Peso;
    if (letra == u"Q") return Quantidade;
    if (letra == u"R") return Regiao;
    return Indefinida;
}

// Keeps 0 to 7 as they are; blank, non-numeric or out-of-range text gives 8, so "9" and "x" both
// end as 8.
int TItemFrete::TipoEntregaDeTexto(const QString &texto)
{
    bool ok = false;
    const int tipo = texto.trimmed().toInt(&ok);
    return ok && tipo >= 0 && tipo <= 7 ? tipo : 8;
}

// Text that is not 0, 1 or 2 falls back to 0, the one product type that takes part in the items'
// value and in the freight split.
int TItemFrete::TipoProdutoDeTexto(const QString &texto)
{
    bool ok = false;
    const int tipo = texto.trimmed().toInt(&ok);
    return ok && tipo >= 0 && tipo <= 2 ? tipo : 0;
}

// The first value given to an item whose freight before subsidy is still 0 becomes that figure
// too. The split therefore fills ValorFreteSemSubsidio before it calls this with the subsidised
// value, otherwise the reduced value would be taken as the full one.
void TItemFrete::SetValorFrete(double valor)
{
    valorFrete_ = valor;
    if (ValorFreteSemSubsidio == 0)
        ValorFreteSemSubsidio = valor;
}

// Also clears the product subsidy that CalculaValorTotalItens may have stored, so an item without
// freight shows no subsidy of its own either.
void TItemFrete::Zera()
{
    SetValorFrete(0);
    ValorFreteSemSubsidio = 0;
    ValorSubsidioValorProduto = 0;
    ValorSubsidioCustoFrete = 0;
}

void TDadosFrete::AdicionaItem(const QString &chave, const QString &tipoEntrega,
                               const QString &tipoProduto, double quantidade,
                               double percSubsidioValorProduto, double percSubsidioCustoFrete,
                               double valor, double peso, double percAcrescimoFrete,
                               double quantidadeEntregue, double valorIsento)
{
    auto item = std::make_unique<TItemFrete>();
    item->Chave = chave;
    // TipoControle has to be set before the items are added: when it is not 0, the delivery type
    // given is ignored and 8 is stored.
    item->TipoEntrega = TipoControle != 0 ? 8 : TItemFrete::TipoEntregaDeTexto(tipoEntrega);
    item->TipoProduto = TItemFrete::TipoProdutoDeTexto(tipoProduto);
    item->Quantidade = quantidade;
    item->PercSubsidioValorProduto = percSubsidioValorProduto;
    item->PercSubsidioCustoFrete = percSubsidioCustoFrete;
    item->Valor = valor;
    item->Peso = peso;
    item->PercAcrescimoFrete = percAcrescimoFrete;
    item->QuantidadeEntregue = quantidadeEntregue;
    item->ValorIsento = valorIsento;
    Itens.Add(std::move(item));
}

// Searches from the end, so with duplicate keys the item latest in the list answers. The key is
// compared as exact text, without trimming. An unknown key gives 0, the same as an item without
// freight.
double TDadosFrete::ValorFreteItem(const QString &chave) const
{
    for (int i = Itens.Count() - 1; i >= 0; --i)
        if (Itens.Item(i)->Chave == chave)
            return Itens.Item(i)->ValorFrete();
    return 0;
}

// One file per day. The folder is joined without adding a separator, so UserTemporaryFolder has to
// return one at its end.
QString TCalculadorFrete::ArquivoLog(const QDate &dia)
{
    return UserTemporaryFolder() + u"Log/"_s + dia.toString(u"dd_MM_yy"_s) + u"_Order.txt"_s;
}

// Logging never stops the calculation: if the file can't be opened, the line is dropped. The file
// is opened and closed for every line, so what was logged before an interruption is already
// written.
void TCalculadorFrete::Log(const QString &passo, const QString &mensagem) const
{
    if (!RegistraLog)
        return;
    // A single reading of the clock serves both the file name and the line's stamp, so a line
    // written around midnight lands in the file of its own day.
    const QDateTime agora = QDateTime::currentDateTime();
    const QString arquivo = ArquivoLog(agora.date());
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&f);
    out << QLocale().toString(agora, QLocale::ShortFormat) << QStringLiteral(" - ") << passo
        << QLatin1Char(' ') << mensagem << QLatin1Char('\n');
}

// Returns false as soon as a validation fails, with the reasons in Mensagens. Politica and
// DadosFrete must be set before the call, as the stages dereference them directly. The flag is
// stored first because Log consults it from the first line on.
bool TCalculadorFrete::CalculeFrete(bool registraLog)
{
    RegistraLog = registraLog;
    const QString passo = QStringLiteral("CalculeFrete");
    Log(passo, QStringLiteral("1"));
    if (!ValidaPoliticaFrete()) {
        Log(passo, QStringLiteral("Result := False porque ValidaPoliticaFrete retornou falso"));
        return false;
    }
    if (!ValidaDadosFrete()) {
        Log(passo, QStringLiteral("Result := False porque ValidaDadosFrete retornou falso"));
        return false;
    }
    // Brackets each stage with a "1" before and a "2" after it, so a log that ends in a "1" names
    // the stage that did not finish.
    const auto etapa = [&](const QString &nome, void (TCalculadorFrete::*f)()) {
        Log(passo, nome + u" 1"_s);
        (this->*f)();
        Log(passo, nome + u" 2"_s);
    };
    // The order matters: the weight feeds the number of deliveries, both feed the total, and the
    // minimum is applied before the discount.
    etapa(QStringLiteral("CalculaPesoTotal"), &TCalculadorFrete::CalculaPesoTotal);
    etapa(QStringLiteral("CalculaCapacidadeVeiculo"), &TCalculadorFrete::CalculaCapacidadeVeiculo);
    etapa(QStringLiteral("CalculaValorTotalFrete"), &TCalculadorFrete::CalculaValorTotalFrete);
    etapa(QStringLiteral("CalculaFreteMinimo"), &TCalculadorFrete::CalculaFreteMinimo);
    etapa(QStringLiteral("CalculaDescontoMinimo"), &TCalculadorFrete::CalculaDescontoMinimo);
    // The items are checked only after the totals are worked out, so a refusal here leaves the
    // weight, deliveries and total freight already written in DadosFrete, but no shares.
    if (!ValidaItensFrete()) {
        Log(passo, QStringLiteral("Result := False porque ValidaItensFrete retornou falso"));
        return false;
    }
    // Has to run before the split, which subtracts the product subsidies stored here and may
    // divide by the items' value.
    etapa(QStringLiteral("CalculaValorTotalItens"), &TCalculadorFrete::CalculaValorTotalItens);
    etapa(QStringLiteral("CalculaRateioItensFrete"), &TCalculadorFrete::CalculaRateioItensFrete);
    return true;
}

bool TCalculadorFrete::ValidaPoliticaFrete()
{
    const TPoliticaFrete &p = *Politica;
    // Success means that this call added no message. Messages already in the list don't count
    // against it, while a mere warning does stop the calculation.
    const int antes = Mensagens.Count();
    const auto aviso = [&](const QString &texto) {
        Mensagens.Adiciona(TMensagemValidacao::Aviso, kOrigemPolitica, texto);
    };
    // Only the rate belonging to the policy's own charging type is checked. The form !(x > 0)
    // refuses zero and negative rates and also NaN.
    switch (p.TipoCobranca) {
    case TPoliticaFrete::Peso:
        if (!(p.ValorPorPeso > 0))
            aviso(QStringLiteral("É obrigatório informar a coluna DFRE_VALPES para politica de frete \"Valor por Peso\"."));
        break;
    case TPoliticaFrete::Entrega:
        if (!(p.ValorPorEntrega > 0))
            aviso(QStringLiteral("É obrigatório informar a coluna DFRE_VALENT para politica de frete \"Valor por Entrega\"."));
        break;
    case TPoliticaFrete::Venda:
        if (!(p.PercentualVenda > 0))
            aviso(QStringLiteral("Cálculo por valor da venda ainda não implementado."));
        break;
    case TPoliticaFrete::Quantidade:
        if (!(p.ValorPorQuantidade > 0))
            aviso(QStringLiteral("É obrigatório informar a coluna DFRE_VALQTD para politica de frete \"Valor por Quantidade\"."));
        break;
    case TPoliticaFrete::Regiao:
        // The region's rate comes from the calculator's own ValorRegiao, not from the policy.
        if (!(ValorRegiao > 0))
            aviso(QStringLiteral("O veículo selecionado usa política de frete de \"Valor por Região\", mas não foram encontradas faixas de frete para a região do cliente.\n\rFavor cadastrar no Lojara Commercer Vuvozizize em \"Principal >> Tabelas >> Fretes por Região e Peso\"."));
        break;
    case TPoliticaFrete::Indefinida:
        aviso(QStringLiteral("A política de frete %1 não tem um tipo de cobrança válido (V, E, P, Q ou R).")
                  .arg(p.Codigo));
        break;
    }
    return Mensagens.Count() == antes;
}

bool TCalculadorFrete::ValidaDadosFrete()
{
    const int antes = Mensagens.Count();
    // Both checks run even if the first one fails, so the user gets both messages at once.
    if (Politica->TipoCobranca == TPoliticaFrete::Regiao && DadosFrete->Regiao == 0)
        Mensagens.Adiciona(TMensagemValidacao::Aviso, kOrigemDados,
                           QStringLiteral("O veículo selecionado usa a política de frete \"Valor por Região\", e o cliente não tem uma região cadastrada.\n\rFavor preencher a Região no Lojara Commerce Vuvozizize, em \"Principal >> Parceiro >> Cadastro >>> Endereços\"."));
    if (!(DadosFrete->QuantidadeTotal > 0))
        Mensagens.Adiciona(TMensagemValidacao::Erro, kOrigemDados,
                           QStringLiteral("É obrigatório informar a quantidade total de itens."));
    return Mensagens.Count() == antes;
}

// Adds quantity times unit weight, so 3 units of 2.5 add 7.5. Items for which SemTransporte holds
// are left out. The sum is added to what PesoBruto already contains, so it must be 0 when the run
// starts.
void TCalculadorFrete::CalculaPesoTotal()
{
    TDadosFrete &d = *DadosFrete;
    for (int i = 0; i < d.Itens.Count(); ++i) {
        const TItemFrete &item = *d.Itens.Item(i);
        if (item.SemTransporte())
            continue;
        d.PesoBruto += item.Quantidade * item.Peso;
        Log(QStringLiteral("CalculaPesoTotal"), u"DadosFrete.PesoBruto = "_s + Numero(d.PesoBruto));
    }
}

void TCalculadorFrete::CalculaCapacidadeVeiculo()
{
    TDadosFrete &d = *DadosFrete;
    const QString passo = QStringLiteral("CalculaCapacidadeVeiculo");
    // A maximum of 0 means no limit: everything goes in one delivery, and the division below is
    // never made by zero.
    if (d.PesoMaximoVeiculo == 0) {
        d.QtdEntrega = 1;
        Log(passo, QStringLiteral("QtdEntrega = 1  peso max = 0"));
        return;
    }
    const double r = d.PesoBruto / d.PesoMaximoVeiculo;
    if (T0(r) < 1) {
        d.QtdEntrega = 1;
        Log(passo, QStringLiteral("QtdEntrega = 1  DadosFrete.PesoBruto / DadosFrete.PesoMaximoVeiculo < 1"));
        return;
    }
    // Rounds up to whole deliveries, but ignores an excess that vanishes at two decimals. A ratio
    // of 2.5 gives 2 + 1 = 3, while 2.004 rounds to 2.00 and stays at 2.
    d.QtdEntrega = T0(r) + (Centavos(R2(r)) > Centavos(T0(r)) ? 1 : 0);
    Log(passo, u"QtdEntrega = "_s + Numero(d.QtdEntrega));
}

void TCalculadorFrete::CalculaValorTotalFrete()
{
    TDadosFrete &d = *DadosFrete;
    const TPoliticaFrete &p = *Politica;
    const QString passo = QStringLiteral("CalculaValorTotalFrete");
    switch (p.TipoCobranca) {
    case TPoliticaFrete::Peso:
        // The product is left unrounded here; rounding comes with the discount, if there is one,
        // or with the settlement of the shares.
        d.ValorTotalFrete = p.ValorPorPeso * d.PesoBruto;
        Log(passo, u"Por peso = "_s + Numero(d.ValorTotalFrete));
        break;
    case TPoliticaFrete::Entrega:
        // With TipoControle 1 or 2 a single delivery is charged however many the weight needs.
        // Otherwise the rate is multiplied: 30.00 for 3 deliveries gives 90.00.
        d.ValorTotalFrete = d.TipoControle == 1 || d.TipoControle == 2
                                ? p.ValorPorEntrega
                                : p.ValorPorEntrega * d.QtdEntrega;
        Log(passo, u"Por quantidade de entrega = "_s + Numero(d.ValorTotalFrete));
        break;
    case TPoliticaFrete::Quantidade:
        d.ValorTotalFrete = p.ValorPorQuantidade * d.QuantidadeTotal;
        Log(passo, u"Por quantidade = "_s + Numero(d.ValorTotalFrete));
        break;
    case TPoliticaFrete::Regiao:
        d.ValorTotalFrete = ValorRegiao;
        Log(passo, u"Por região = "_s + Numero(d.ValorTotalFrete));
        break;
    case TPoliticaFrete::Venda:
    case TPoliticaFrete::Indefinida:
        break;
    }
}

// A freight by region is taken as it stands, so neither the minimum nor the discount touches it.
void TCalculadorFrete::CalculaFreteMinimo()
{
    if (Politica->TipoCobranca == TPoliticaFrete::Regiao)
        return;
    TDadosFrete &d = *DadosFrete;
    // A minimum of 0 means there is none. A positive one also lifts a total of 0.
    if (Politica->FreteMinimo > 0 && d.ValorTotalFrete < Politica->FreteMinimo)
        d.ValorTotalFrete = Politica->FreteMinimo;
    Log(QStringLiteral("CalculaFreteMinimo"), u"DadosFrete.ValorTotalFrete = "_s + Numero(d.ValorTotalFrete));
}

// Works on the total already raised to the minimum, so the result can end below it: a total of 30
// lifted to a minimum of 50 comes out at 45.00 after 10 percent.
void TCalculadorFrete::CalculaDescontoMinimo()
{
    if (Politica->TipoCobranca == TPoliticaFrete::Regiao)
        return;
    TDadosFrete &d = *DadosFrete;
    const TPoliticaFrete &p = *Politica;
    // A MinimoDesconto of 0 grants the discount on any total; otherwise the total has to reach it,
    // and an equal total qualifies.
    if (p.PercentualDesconto > 0 && (p.MinimoDesconto == 0 || d.ValorTotalFrete >= p.MinimoDesconto)) {
        d.ValorTotalFrete = R2(d.ValorTotalFrete * (1 - p.PercentualDesconto / 100));
        Log(QStringLiteral("CalculaDescontoMinimo"),
            u"DadosFrete.ValorTotalFrete = "_s + Numero(d.ValorTotalFrete));
    }
}

// Goes through the whole list without stopping at the first problem, so one run reports the faults
// of all items. Items without transport are checked as well.
bool TCalculadorFrete::ValidaItensFrete()
{
    const int antes = Mensagens.Count();
    const TDadosFrete &d = *DadosFrete;
    for (int i = 0; i < d.Itens.Count(); ++i) {
        const TItemFrete &item = *d.Itens.Item(i);
        const QString cabeca = u"Item: "_s + item.Chave;
        if (item.Chave.isEmpty()) {
            Mensagens.Adiciona(TMensagemValidacao::Erro, kOrigemItem,
                               cabeca + u" É obrigatório informar a Chave do Item."_s);
        } else {
            bool inteiro = false;
            // Trimmed just as OrdenaPorChave does, so a key accepted here converts to the same
            // number when sorting. A key of blanks only is not empty and is refused here.
            item.Chave.trimmed().toLongLong(&inteiro);
            if (!inteiro)
                Mensagens.Adiciona(TMensagemValidacao::Erro, kOrigemItem,
                                   cabeca + u" A Chave do Item deve ser um número inteiro."_s);
        }
        if (!(item.Quantidade > 0))
            Mensagens.Adiciona(TMensagemValidacao::Erro, kOrigemItem,
                               cabeca + u" É obrigatório informar a Quantidade do Item."_s);
        if (!(item.Valor > 0))
            Mensagens.Adiciona(TMensagemValidacao::Erro, kOrigemItem,
                               cabeca + u" É obrigatório informar o Valor do Item."_s);
        // The missing weight matters only when the policy charges by weight, and is reported only
        // with TipoControle 1 or 2; otherwise such an item simply gets a share of 0.
        if (Politica->TipoCobranca == TPoliticaFrete::Peso && !(item.Peso > 0)
            && (d.TipoControle == 1 || d.TipoControle == 2))
            Mensagens.Adiciona(TMensagemValidacao::Aviso, kOrigemItem,
                               cabeca + u" O produto usa a politica de frete \"Valor por Peso\", mas o produto não tem peso cadastrado, favor informa-lo em:\r\nPrincipal >> Produto >> Cadastro >>> Grade >>> Itens."_s);
    }
    return Mensagens.Count() == antes;
}

void TCalculadorFrete::CalculaValorTotalItens()
{
    TDadosFrete &d = *DadosFrete;
    const QString passo = QStringLiteral("CalculaValorTotalItens");
    for (int n = 0; n < d.Itens.Count(); ++n) {
        TItemFrete &item = *d.Itens.Item(n);
        // The split skips the same items, so the value it divides by covers just those that can
        // bear freight.
        if (item.TipoProduto != 0 || item.SemTransporte())
            continue;
        const QString rotulo = u"Item "_s + QString::number(n);
        d.ValorTotalItens += item.Valor * item.Quantidade;
        Log(passo, rotulo + u' ' + Numero(d.ValorTotalItens));
        if (item.PercSubsidioValorProduto > 0) {
            // The subsidy is a percentage of the item's value, rounded per item: 2 units of 50.00
            // at 10 percent give 10.00. The total adds the rounded figures, so it matches the sum
            // of the items.
            item.ValorSubsidioValorProduto =
                R2(item.Valor * item.Quantidade * item.PercSubsidioValorProduto / 100);
            d.ValorTotalSubsidioValorProduto += item.ValorSubsidioValorProduto;
        } else {
            // Clears a figure left on the item, since AplicaSubsidio subtracts this field whatever
            // the percentage is.
            item.ValorSubsidioValorProduto = 0;
        }
        Log(passo, rotulo + u" -> ValorSubsidioValorProduto = "_s + Numero(item.ValorSubsidioValorProduto));
        Log(passo, rotulo + u" -> ValorTotalSubsidioValorProduto = "_s
                       + Numero(d.ValorTotalSubsidioValorProduto));
    }
}

// Needs ValorFreteSemSubsidio already filled. With 40.00 before subsidy, 25 percent on the freight
// cost and a product subsidy of 5.00, the item pays 40 - (5 + 10) = 25.00. The result may be
// negative here; CalculaRateioItensFrete raises it to 0 afterwards.
void TCalculadorFrete::AplicaSubsidio(TItemFrete &item) const
{
    item.ValorSubsidioCustoFrete = R2(item.PercSubsidioCustoFrete / 100 * item.ValorFreteSemSubsidio);
    item.SetValorFrete(item.ValorFreteSemSubsidio
                       - (item.ValorSubsidioValorProduto + item.ValorSubsidioCustoFrete));
}

// Gives the item its part of the total by weight, then adds its own surcharge. For a total of 100
// and a gross weight of 50, 2 units of 5 get 20.00, and a surcharge of 10 percent makes it 22.00.
// The callers make sure that PesoBruto is above 0, as it is the divisor.
void TCalculadorFrete::RateiaPorPeso(TItemFrete &item, double total, const QString &rotulo) const
{
    const double parte = R2(total / DadosFrete->PesoBruto * (item.Peso * item.Quantidade));
    Log(QStringLiteral("CalculaRateioItensFrete"), rotulo + u"nValorFreteRateado ->  = "_s + Numero(parte));
    item.ValorFreteSemSubsidio = R2((item.PercAcrescimoFrete / 100 + 1) * parte);
    AplicaSubsidio(item);
}

// Shares the total among the items by the measure of the charging type, then corrects the cents
// lost in rounding. Items that can't bear freight, or whose measure is missing, are zeroed.
void TCalculadorFrete::CalculaRateioItensFrete()
{
    TDadosFrete &d = *DadosFrete;
    const QString passo = QStringLiteral("CalculaRateioItensFrete");
    // The total is held here because the field is overwritten at the end with the sum of the
    // shares. Below, s adds the freight after subsidies, b the freight before them and c the
    // subsidies on the freight cost.
    const double t = d.ValorTotalFrete;
    double s = 0, b = 0, c = 0;
    for (int n = 0; n < d.Itens.Count(); ++n) {
        TItemFrete &item = *d.Itens.Item(n);
        const QString rotulo = u"Item "_s + QString::number(n);
        if (item.TipoProduto != 0 || item.SemTransporte()) {
            item.Zera();
            Log(passo, rotulo + u" -> Zera Frete, produto não é material e tipo de entrega é cliente leva ou retira no depósito"_s);
        } else if (t == 0) {
            // Taking out a zero total here also protects the region split, which divides by t.
            item.Zera();
            Log(passo, rotulo + u" -> Zera Frete, frete total = 0"_s);
        } else {
            switch (Politica->TipoCobranca) {
            case TPoliticaFrete::Peso:
                Log(passo, rotulo + u" -> Rateio por peso. Peso -> "_s + Numero(d.PesoBruto));
                if (d.PesoBruto > 0)
                    RateiaPorPeso(item, t, rotulo);
                else
                    item.Zera();
                break;
            case TPoliticaFrete::Entrega:
                // The split goes by weight when there is one, else by value, else the item gets
                // nothing.
                if (d.PesoBruto > 0) {
                    Log(passo, rotulo + u" -> Rateio por quantidade de entrega."_s);
                    RateiaPorPeso(item, t, rotulo);
                } else if (d.ValorTotalItens > 0) {
                    // From here on Valor holds the item's delivered amount less its exempt part,
                    // no longer the unit value. With 50.00, 2 delivered and nothing exempt it
                    // becomes 100, and a freight of 60 over a total value of 300 gives the item
                    // 20.00.
                    item.Valor = item.Valor * item.QuantidadeEntregue - item.ValorIsento;
                    item.ValorFreteSemSubsidio = R2(t / d.ValorTotalItens * item.Valor);
                    AplicaSubsidio(item);
                    Log(passo, rotulo + u"ValorItem ->  = "_s + Numero(item.Valor));
                } else {
                    item.Zera();
                }
                break;
            case TPoliticaFrete::Quantidade:
                if (d.QuantidadeTotal > 0) {
                    Log(passo, rotulo + u" -> Rateio por quantidade."_s);
                    // For a freight of 90 over a total quantity of 9, an item of 2 units gets
                    // 20.00.
                    item.ValorFreteSemSubsidio = R2(t / d.QuantidadeTotal * item.Quantidade);
                    AplicaSubsidio(item);
                } else {
                    item.Zera();
                }
                break;
            case TPoliticaFrete::Regiao:
                // Without a weight there is nothing to split by: the item bears no freight,
                // as under the weight policy.
                if (d.ValorTotalItens > 0 && d.PesoBruto > 0) {
                    Log(passo, rotulo + u" -> Rateio por Região."_s);
                    const double parte = R2(t / d.PesoBruto * (item.Peso * item.Quantidade));
                    Log(passo, rotulo + u"nValorFreteRateado ->  = "_s + Numero(parte));
                    item.ValorFreteSemSubsidio = parte;
                    item.ValorSubsidioCustoFrete = R2(item.PercSubsidioCustoFrete / 100 * parte);
                    // Here the total of the product subsidies is spread in proportion to the
                    // share, instead of using the item's own. With t 100, a share of 25, product
                    // subsidies of 8 and a cost subsidy of 10 percent, the item pays 25 - (2 +
                    // 2.50) = 20.50.
                    item.SetValorFrete(R2(parte - (parte * d.ValorTotalSubsidioValorProduto / t
                                                   + item.ValorSubsidioCustoFrete)));
                } else {
                    item.Zera();
                }
                break;
            case TPoliticaFrete::Venda:
            case TPoliticaFrete::Indefinida:
                break;
            }
            Log(passo, rotulo + u"ValorFreteSemSubsidio ->  = "_s + Numero(item.ValorFreteSemSubsidio));
            Log(passo, rotulo + u"ValorSubsidioCustoFrete ->  = "_s + Numero(item.ValorSubsidioCustoFrete));
            Log(passo, rotulo + u" -> Valor Frete = "_s + Numero(item.ValorFrete()));
        }
        // A subsidy can't turn into a credit: a freight of 10 with subsidies of 12 gives -2 and
        // ends as 0. It is done before the sums, so a negative share never lowers the other items'
        // total.
        if (item.ValorFrete() < 0) {
            item.SetValorFrete(0);
            Log(passo, rotulo + u" -> Subsídio é maior que frete, por isso zera frete."_s);
        }
        s += item.ValorFrete();
        b += item.ValorFreteSemSubsidio;
        c += item.ValorSubsidioCustoFrete;
        Log(passo, rotulo + u" -> oItemFrete.ValorFreteSemSubsidio = "_s + Numero(item.ValorFreteSemSubsidio));
    }
    d.ValorTotalSubsidioCustoFrete = c;

    // The remainders are settled in whole cents, so that the shares add up to the total.
    auto &itens = d.Itens.Itens();
    const double tc = R2(t);
    // Only without subsidies should the shares add up to the total, so otherwise this step is
    // skipped. Three equal items sharing 100.00 get 33.33 each, and the missing 0.01 goes to the
    // first of them, making it 33.34. The difference may also be negative and is then taken off.
    if (Centavos(tc) > 0 && Centavos(s) > 0 && Centavos(d.ValorTotalSubsidio()) == 0
        && Centavos(tc) != Centavos(s)) {
        TItemFrete *maior = MaiorFrete(itens);
        maior->SetValorFrete(R2(maior->ValorFrete() + (tc - s)));
        s = tc;
        // Sorting changes the list's own order, so a position noted before this point may now
        // belong to another item; the key still finds it.
        OrdenaPorChave(itens);
        Log(passo, QStringLiteral("Diferença 1"));
    }
    // Settles the freight before subsidies in the same way, but with subsidies too, since those
    // don't affect this figure. The item is still chosen by its freight after subsidies.
    if (Centavos(tc) > 0 && Centavos(b) > 0 && Centavos(tc) != Centavos(b)) {
        TItemFrete *maior = MaiorFrete(itens);
        maior->ValorFreteSemSubsidio = R2(maior->ValorFreteSemSubsidio + (tc - b));
        b = tc;
        OrdenaPorChave(itens);
        Log(passo, QStringLiteral("Diferença 2"));
    }
    // The total becomes what the items really bear, so with subsidies it ends below the freight
    // first worked out.
    d.ValorTotalFrete = s > 0 ? s : 0;
    Log(passo, u"Valor Total de Frete -> "_s + Numero(d.ValorTotalFrete));
}
