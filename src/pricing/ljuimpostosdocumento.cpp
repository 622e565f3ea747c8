/*
 * Checks the document and adds up its items for the calculators. Valida reports what is missing
 * through the shared message collector, while the totalling methods write their sums into the
 * document's own fields. Each of these starts again from zero, so they can be repeated during a
 * calculation without counting an item twice. A null item list is accepted throughout and adds
 * nothing.
 */
#include "pricing/ljuimpostosdocumento.h"
#include "pricing/ljuimpostosproduto.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The test is on the object's class, not on a field. An item without a product gives false,
// because a dynamic_cast of null is null, and so counts as a service in the totals.
bool isProduct(const TImpostosItemDocumento &item)
{
    return dynamic_cast<const TImpostosProduto *>(item.Produto.get()) != nullptr;
}

// Values of zero or below are left out rather than subtracted: 10, -3 and 5 add up to 15.
void addPositive(double &total, double value)
{
    if (value > 0)
        total += value;
}

} // namespace

// FilialDestino is the one record that starts null, which is how Valida can tell that a transfer
// lacks its destination.
TImpostosDocumento::TImpostosDocumento()
    : Parceiro(std::make_unique<TImpostosParceiro>()),
      Filial(std::make_unique<TImpostosFilial>()),
      Itens(std::make_unique<TImpostosItemDocumentoList>()),
      Natureza(std::make_unique<TImpostosNatureza>()),
      UFOrigem(std::make_unique<TImpostosUF>()),
      UFDestino(std::make_unique<TImpostosUF>())
{
}

TImpostosDocumento::~TImpostosDocumento()
{
    // Runs before the members are destroyed, so the items go while the partner, establishments and
    // states still exist.
    if (Itens)
        Itens->Clear();
}

// Goes on after a failure, so that one run collects the messages of all the checks instead of only
// the first.
bool TImpostosDocumento::Valida()
{
    bool valid = true;
    const auto missing = [&valid](const QString &text) {
        TImpostosValidacao::AddError(text);
        valid = false;
    };
    if (!Filial)
        missing(u"É obrigatório informar a Filial do Documento |TImpostosDocumento.Valida|."_s);
    if (!Parceiro)
        missing(u"É obrigatório informar o Parceiro do Documento |TImpostosDocumento.Valida|."_s);
    if (!Natureza)
        missing(u"É obrigatório informar a Natureza do Documento |TImpostosDocumento.Valida|."_s);
    if (!UFOrigem)
        missing(u"É obrigatório informar o Estado de Origem do Documento |TImpostosDocumento.Valida|."_s);
    if (!Itens)
        missing(u"A lista de itens do Documento não foi criada |TImpostosDocumento.Valida|."_s);
    // Only nature kind 8 requires the destination establishment; for the others it may stay null.
    if (Natureza && Natureza->Tipo == 8 && !FilialDestino)
        missing(u"É obrigatório informar a Filial de Destino do Documento para Saída via Transferência "
                u"|TImpostosDocumento.Valida|."_s);
    if (Itens) {
        // Counts from 1, so the label in the message matches the item's position in the list.
        int number = 0;
        for (const auto &item : *Itens) {
            ++number;
            if (!item->Produto) {
                // Every later step needs the product's records.
                TImpostosValidacao::AddError(u"É obrigatório informar o Produto do Item |TImpostosDocumento.Valida|."_s,
                                             TImpostosValidacao::RotuloItem(number));
                valid = false;
            } else if (!item->Produto->Valida()) {
                valid = false;
            }
        }
    }
    // A separate copy, so later changes to the origin do not reach the destination. Adds no
    // message and does not affect the result; with both states null, the destination stays null.
    if (!UFDestino && UFOrigem)
        UFDestino = std::make_unique<TImpostosUF>(*UFOrigem);
    return valid;
}

// Each item goes into either products or services and always into TotalPrecoVenda; promotion is
// counted on top of that. A product of 100 on promotion and a service of 30 give TotalProdutos
// 100, TotalServicos 30, TotalPromocao 100 and TotalPrecoVenda 130.
void TImpostosDocumento::TotalizaValores()
{
    // TotalPrecoVenda too: the calculation totals the values at its start and again at its
    // end, and the apportioning divides by it.
    TotalProdutos = 0;
    TotalServicos = 0;
    TotalPromocao = 0;
    TotalPrecoVenda = 0;
    if (!Itens)
        return;
    for (const auto &item : *Itens) {
        const double price = item->PrecoVenda();
        if (isProduct(*item))
            TotalProdutos += price;
        else
            TotalServicos += price;
        if (item->EmPromocao)
            TotalPromocao += price;
        TotalPrecoVenda += price;
    }
}

void TImpostosDocumento::TotalizaImpostos()
{
    // Reset before the list is tested, so a document without a list ends with zeros and not with
    // the totals of an earlier run.
    TotalBaseICMS = TotalICMS = 0;
    TotalBaseST = TotalST = 0;
    TotalBaseIPI = TotalIPI = 0;
    TotalCreditoSimples = 0;
    TotalDIFALOrigem = TotalBaseDIFAL = TotalDIFALDestino = TotalFCPDestino = 0;
    TotalFCP = 0;
    TotalBaseSTRetido = TotalSTRetido = 0;
    if (!Itens)
        return;
    for (const auto &item : *Itens) {
        // Services are skipped whole, even when their tax fields hold values.
        if (!isProduct(*item))
            continue;
        addPositive(TotalBaseICMS, item->BaseICMS);
        addPositive(TotalICMS, item->ValorICMS);
        addPositive(TotalBaseST, item->BaseST);
        addPositive(TotalST, item->ValorST);
        addPositive(TotalBaseIPI, item->BaseIPI);
        addPositive(TotalIPI, item->ValorIPI);
        addPositive(TotalCreditoSimples, item->ValorCreditoSimples);
        addPositive(TotalDIFALOrigem, item->ValorDIFALOrigem);
        addPositive(TotalBaseDIFAL, item->BaseDIFAL);
        addPositive(TotalDIFALDestino, item->ValorDIFALDestino);
        addPositive(TotalFCPDestino, item->ValorFCPDestino);
        addPositive(TotalFCP, item->ValorFCP);
        addPositive(TotalBaseSTRetido, item->BaseSTRetido);
        addPositive(TotalSTRetido, item->ValorSTRetido);
    }
}

// Overwrites the document freight, so it fits only when the items hold the real amounts;
// TImpostos::Calcular calls it under FreteNosItens. The three sums below replace their document
// amounts in the same way.
void TImpostosDocumento::SomaFrete()
{
    Frete = 0;
    if (Itens)
        for (const auto &item : *Itens)
            Frete += item->ValorFrete;
}

void TImpostosDocumento::SomaSeguro()
{
    Seguro = 0;
    if (Itens)
        for (const auto &item : *Itens)
            Seguro += item->ValorSeguro;
}

void TImpostosDocumento::SomaOutrasDespesas()
{
    OutrasDespesas = 0;
    if (Itens)
        for (const auto &item : *Itens)
            OutrasDespesas += item->ValorOutrasDespesas;
}

void TImpostosDocumento::SomaDescontoAcrescimo()
{
    DescontoAcrescimo = 0;
    if (Itens)
        for (const auto &item : *Itens)
            DescontoAcrescimo += item->ValorDescontoAcrescimo;
}

// Adds in fixed point and converts once at the end, so binary rounding errors do not build up from
// item to item.
void TImpostosDocumento::SomaValorFixo()
{
    Fixed4 sum;
    if (Itens)
        for (const auto &item : *Itens)
            sum += item->ValorFixo;
    ValorFixo = sum.ToDouble();
}

// Works from the current prices and leaves TotalPrecoVenda as it is, so the two differ if a price
// changed since TotalizaValores.
double TImpostosDocumento::SomaPrecoVenda() const
{
    double sum = 0;
    if (Itens)
        for (const auto &item : *Itens)
            sum += item->PrecoVenda();
    return sum;
}

// Returned as Fixed4, like the CIF and FOB sums below, so that callers can go on in fixed point
// without a detour through double.
Fixed4 TImpostosDocumento::SomaPesoRateio() const
{
    Fixed4 sum;
    if (Itens)
        for (const auto &item : *Itens)
            sum += item->PesoRateio;
    return sum;
}

Fixed4 TImpostosDocumento::SomaCIF() const
{
    Fixed4 sum;
    if (Itens)
        for (const auto &item : *Itens)
            sum += item->ValorCIF;
    return sum;
}

Fixed4 TImpostosDocumento::SomaFOB() const
{
    Fixed4 sum;
    if (Itens)
        for (const auto &item : *Itens)
            sum += item->ValorFOB;
    return sum;
}

// The loop runs on after a match: with a repeated key, stopping early would return the first item
// instead of the last. The match is exact, including case. The list keeps ownership, so the
// pointer is valid only while the item stays in it.
TImpostosItemDocumento *TImpostosDocumento::ItemPorChave(const QString &chave) const
{
    TImpostosItemDocumento *found = nullptr;
    if (Itens)
        for (const auto &item : *Itens)
            if (item->Chave == chave)
                found = item.get();
    return found;
}
