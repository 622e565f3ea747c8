// Sharing the document's discount or increase, other expenses, freight, insurance and fixed
// value over its items. Every share is PrecoVenda x amount / base rounded to cents by
// ArredondaDecimais; the cents the roundings leave over are handed out one per item, to the
// items whose rounding moved furthest from their exact share (largest remainder), so the
// shares add up to the document amount and none moves past zero to the other sign.
#include "foundation/ljufnger_geral.h"
#include "pricing/ljucalculoimpostosclass.h"
#include "pricing/ljuimpostosvalidacao.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double round2(double value)
{
    return ArredondaDecimais(value, 2);
}

// One item's part in a sharing: its exact share, whether it takes part, and whether it is
// preferred for a cent when remainders tie.
struct Parte {
    double exata = 0;
    bool participa = true;
    bool preferida = false;
};

// The shares in cents of `total` over the parts: each exact share rounded; then the cents
// the roundings left over (total less their sum), one per part, to the parts whose rounding
// moved furthest the other way from their exact share, ties to the preferred parts and then
// in list order. A part's share so ends within a cent of its exact share, on its side of
// zero; parts that do not take part get 0.
std::vector<double> reparte(const std::vector<Parte> &partes, double total)
{
    std::vector<double> cotas(partes.size(), 0.0);
    double soma = 0;
    std::vector<size_t> participantes;
    for (size_t i = 0; i < partes.size(); ++i) {
        if (!partes[i].participa)
            continue;
        cotas[i] = round2(partes[i].exata);
        soma += cotas[i];
        participantes.push_back(i);
    }
    const qint64 centavos = std::llround(round2(total - soma) * 100);
    if (centavos == 0 || participantes.empty())
        return cotas;
    const double passo = centavos > 0 ? 0.01 : -0.01;
    // How far each rounding fell short in the direction the cents go, in 1e-8 units so
    // equal remainders tie exactly.
    std::vector<qint64> falta(partes.size(), 0);
    for (size_t i : participantes)
        falta[i] = std::llround((partes[i].exata - cotas[i]) / passo * 1e6);
    std::stable_sort(participantes.begin(), participantes.end(), [&](size_t a, size_t b) {
        if (falta[a] != falta[b])
            return falta[a] > falta[b];
        return partes[a].preferida && !partes[b].preferida;
    });
    // More cents than parts only when the exact shares do not add up to the total: the sum
    // still comes out exact.
    for (qint64 n = 0; n < std::llabs(centavos); ++n) {
        const size_t i = participantes[size_t(n) % participantes.size()];
        cotas[i] = round2(cotas[i] + passo);
    }
    return cotas;
}

// Shares the amount over every item by PrecoVenda / total into the item's field.
void shareByPrice(TImpostosItemDocumentoList &items, double amount, double total,
                  double TImpostosItemDocumento::*field)
{
    std::vector<Parte> partes;
    for (const auto &item : items)
        partes.push_back({item->PrecoVenda() * amount / total});
    const std::vector<double> cotas = reparte(partes, amount);
    size_t i = 0;
    for (const auto &item : items)
        (*item).*field = cotas[i++];
}

} // namespace

void TCalculoImpostosClass::RateiaDescontoAcrescimo()
{
    if (!FDocumento || !FDocumento->Itens)
        return;
    TImpostosDocumento &doc = *FDocumento;
    TImpostosItemDocumentoList &items = *doc.Itens;
    if (doc.TotalPrecoVenda == 0)
        return;
    const double amount = doc.DescontoAcrescimo;
    const bool discount = amount < 0;
    // A discount is shared only over the items that are not on promotion; an increase over all.
    double base = doc.SomaPrecoVenda();
    if (discount)
        base -= doc.TotalPromocao;
    if (base == 0) {
        if (discount)
            TImpostosValidacao::AddError(u"Não é permitido desconto para documento exclusivamente em promoção. "
                                         u"|TCalculoImpostosClass.RateiaDescontoAcrescimo|."_s);
        for (const auto &item : items)
            item->ValorDescontoAcrescimo = 0;
        return;
    }
    // The cent a tie leaves goes to the first item not on promotion, for an increase too.
    std::vector<Parte> partes;
    for (const auto &item : items)
        partes.push_back({amount * item->PrecoVenda() / base, !(discount && item->EmPromocao), !item->EmPromocao});
    const std::vector<double> cotas = reparte(partes, amount);
    size_t i = 0;
    for (const auto &item : items)
        item->ValorDescontoAcrescimo = cotas[i++];
}

void TCalculoImpostosClass::RateiaOutrasDespesas()
{
    if (!FDocumento || !FDocumento->Itens || FDocumento->TotalPrecoVenda == 0)
        return;
    shareByPrice(*FDocumento->Itens, FDocumento->OutrasDespesas, FDocumento->TotalPrecoVenda,
                 &TImpostosItemDocumento::ValorOutrasDespesas);
}

void TCalculoImpostosClass::RateiaFrete()
{
    // Freight given per item is not shared (the document freight is their sum).
    if (!FDocumento || !FDocumento->Itens || FDocumento->FreteNosItens || !(FDocumento->TotalPrecoVenda > 0))
        return;
    shareByPrice(*FDocumento->Itens, FDocumento->Frete, FDocumento->TotalPrecoVenda,
                 &TImpostosItemDocumento::ValorFrete);
}

void TCalculoImpostosClass::RateiaSeguro()
{
    if (!FDocumento || !FDocumento->Itens || FDocumento->TotalPrecoVenda == 0)
        return;
    shareByPrice(*FDocumento->Itens, FDocumento->Seguro, FDocumento->TotalPrecoVenda,
                 &TImpostosItemDocumento::ValorSeguro);
}

void TCalculoImpostosClass::RateiaValorFixo()
{
    if (!FDocumento || !FDocumento->Itens || FDocumento->TotalPrecoVenda == 0)
        return;
    TImpostosDocumento &doc = *FDocumento;
    TImpostosItemDocumentoList &items = *doc.Itens;
    std::vector<Parte> partes;
    for (const auto &item : items)
        partes.push_back({item->PrecoVenda() * doc.ValorFixo / doc.TotalPrecoVenda});
    const std::vector<double> cotas = reparte(partes, doc.ValorFixo);
    size_t i = 0;
    for (const auto &item : items)
        item->ValorFixo = Fixed4::FromDouble(cotas[i++]);
}
