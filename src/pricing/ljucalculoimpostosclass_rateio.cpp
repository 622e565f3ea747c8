// Sharing the document's discount or increase, other expenses, freight, insurance and fixed
// value over its items. Every share is PrecoVenda x amount / base rounded to cents by
// ArredondaDecimais; the rounding left over goes to one item, so the shares add up to the
// document amount.
#include "foundation/ljufnger_geral.h"
#include "pricing/ljucalculoimpostosclass.h"
#include "pricing/ljuimpostosvalidacao.h"

using namespace Qt::StringLiterals;

namespace {

double round2(double value)
{
    return ArredondaDecimais(value, 2);
}

// Shares the amount over every item by PrecoVenda / total into the item's field; the
// remainder goes to the first item.
void shareByPrice(TImpostosItemDocumentoList &items, double amount, double total,
                  double TImpostosItemDocumento::*field)
{
    double sum = 0;
    for (const auto &item : items) {
        const double share = round2(item->PrecoVenda() * amount / total);
        (*item).*field = share;
        sum += share;
    }
    const double remainder = round2(amount - sum);
    if (remainder != 0 && items.Count() > 0)
        (*items.Items(0)).*field += remainder;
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
    double sum = 0;
    for (const auto &item : items) {
        item->ValorDescontoAcrescimo = (discount && item->EmPromocao) ? 0 : round2(amount * item->PrecoVenda() / base);
        sum += item->ValorDescontoAcrescimo;
    }
    double remainder = round2(std::abs(amount) - std::abs(sum));
    if (discount)
        remainder = -remainder;
    if (remainder == 0)
        return;
    // The first item not on promotion takes the remainder, for an increase too; when every
    // item is on promotion (only an increase gets here) the first item does.
    TImpostosItemDocumento *target = items.Items(0);
    for (const auto &item : items)
        if (!item->EmPromocao) {
            target = item.get();
            break;
        }
    target->ValorDescontoAcrescimo += remainder;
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
    Fixed4 sum;
    for (const auto &item : items) {
        item->ValorFixo = Fixed4::FromDouble(round2(item->PrecoVenda() * doc.ValorFixo / doc.TotalPrecoVenda));
        sum += item->ValorFixo;
    }
    const double remainder = round2(doc.ValorFixo - sum.ToDouble());
    if (remainder != 0 && items.Count() > 0)
        items.Items(0)->ValorFixo += Fixed4::FromDouble(remainder);
}
